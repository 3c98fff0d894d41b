/*
 * Maps the bar page's command names to their numbers and back through one fixed table, and answers
 * the page's name lookup with it. Names match ignoring case for ASCII letters only, and a number
 * maps back to the table's upper-case spelling.
 */
#include "bar/commands/BarCommandNames.h"

#include <array>
#include <utility>

namespace korvane::bar {
namespace {

constexpr std::array<std::pair<std::string_view, std::int32_t>, 8> kCommands{{
    {"SAVEURL", kSaveUrl},
    {"LOADURL", kLoadUrl},
    {"OPTIONS", kOptions},
    {"DELETEURL", kDeleteUrl},
    {"VIEWSOURCES", kViewSources},
    {"VIEWCOOKIES", kViewCookies},
    {"SHOWHELP", kShowHelp},
    {"GENPWD", kGenPwd},
}};

constexpr char16_t AsciiUpper(char16_t c) {
  return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

bool SameName(std::u16string_view name, std::string_view command) {
  if (name.size() != command.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Table names are upper-case ASCII, so only the input is folded: "saveUrl" matches SAVEURL,
    // and a non-ASCII unit equals no table char.
    if (AsciiUpper(name[i]) != static_cast<char16_t>(command[i])) return false;
  }
  return true;
}

}  // namespace

std::optional<std::int32_t> BarCommandNumber(std::u16string_view name) {
  for (const auto& [command, number] : kCommands) {
    if (SameName(name, command)) return number;
  }
  return std::nullopt;
}

const char* BarCommandName(std::int32_t number) {
  for (const auto& [command, commandNumber] : kCommands) {
    if (commandNumber == number) return command.data();
  }
  return nullptr;
}

com::HRESULT BarBrowserGetIDsOfNames(const std::u16string* names, std::size_t count,
                                     std::int32_t* ids) {
  // The count is checked before the pointers: a null array with count 2 yields E_NOTIMPL, not
  // E_POINTER.
  if (count != 1) return com::E_NOTIMPL;
  if (names == nullptr || ids == nullptr) return com::E_POINTER;
  const std::optional<std::int32_t> number = BarCommandNumber(names[0]);
  if (!number) return com::E_NOTIMPL;
  ids[0] = *number;
  return com::S_OK;
}

}  // namespace korvane::bar
