#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/com/HResult.h"

// The bar page's commands by name and number: the numbers are what the
// page's external object hands out for its members.
namespace korvane::bar {

inline constexpr std::int32_t kSaveUrl = 4;
inline constexpr std::int32_t kLoadUrl = 5;
inline constexpr std::int32_t kOptions = 6;
inline constexpr std::int32_t kDeleteUrl = 7;
inline constexpr std::int32_t kViewSources = 8;
inline constexpr std::int32_t kViewCookies = 9;
inline constexpr std::int32_t kShowHelp = 10;
inline constexpr std::int32_t kGenPwd = 11;

// The command's number for `name`: a-z count as A-Z, nothing else is folded
// (locale rules would turn the long s into S or a dotless i into I), and the
// whole name must match. nullopt for any other name.
std::optional<std::int32_t> BarCommandNumber(std::u16string_view name);
// The command's name in upper case; nullptr for a number that is none.
const char* BarCommandName(std::int32_t number);

// The page's name lookup: exactly one name, whose number goes to ids[0].
// E_NOTIMPL, with nothing written, for any other count and for an unknown
// name; E_POINTER for a missing array.
com::HRESULT BarBrowserGetIDsOfNames(const std::u16string* names, std::size_t count,
                                     std::int32_t* ids);

}  // namespace korvane::bar
