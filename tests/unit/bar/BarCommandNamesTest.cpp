/*
 * Tests the mapping between the bar's command names and numbers through BarCommandNumber,
 * BarCommandName and BarBrowserGetIDsOfNames. A name matches only with a-z case folding and
 * whole-string comparison. Lookups take exactly one name and leave the output slot untouched when
 * they fail.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bar/commands/BarCommandNames.h"

namespace korvane::bar {
namespace {

// Written into every output slot before a call, so a failing lookup can be shown not to write.
constexpr std::int32_t kUntouched = -77;

// number is nullopt when the name must find nothing.
struct NameCase {
  std::u16string name;
  std::optional<std::int32_t> number;
};

// Only a-z fold: letters that locale rules upper-case to A-Z (the long s,
// the Turkish dotless i, the dotted capital I, full-width letters) find
// nothing, and the whole name counts, blanks and a NUL included.
const std::vector<NameCase> kNames = {
    {u"SAVEURL", kSaveUrl},
    {u"saveurl", kSaveUrl},
    {u"SaveUrl", kSaveUrl},
    {u"loadURL", kLoadUrl},
    {u"options", kOptions},
    {u"DeleteUrl", kDeleteUrl},
    {u"viewsources", kViewSources},
    {u"ViewCookies", kViewCookies},
    {u"showhelp", kShowHelp},
    {u"GenPwd", kGenPwd},
    {u"", std::nullopt},
    {u" SAVEURL", std::nullopt},
    {u"SAVEURL ", std::nullopt},
    {u"SAVE", std::nullopt},
    {u"SAVEURLS", std::nullopt},
    {u"VIEWSOURCE", std::nullopt},
    {std::u16string(u"SAVEURL\0", 8), std::nullopt},
    {u"\u017Faveurl", std::nullopt},                                // long s
    {u"opt\u0131ons", std::nullopt},                                // dotless i
    {u"OPT\u0130ONS", std::nullopt},                                // capital I with dot
    {u"\uFF33\uFF21\uFF36\uFF25\uFF35\uFF32\uFF2C", std::nullopt},  // full-width SAVEURL
    {u"toJSON", std::nullopt},
    {u"then", std::nullopt},
};

// All three lookups must agree for each name: a match gives S_OK and the number, and no match
// gives E_NOTIMPL with the sentinel still in place.
TEST(BarCommandNamesTest, EachNameFindsItsNumberOrNothing) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    const NameCase& test = kNames[i];
    std::int32_t id = kUntouched;
    const com::HRESULT result = BarBrowserGetIDsOfNames(&test.name, 1, &id);
    EXPECT_EQ(BarCommandNumber(test.name), test.number) << "case " << i;
    EXPECT_EQ(result, test.number ? com::S_OK : com::E_NOTIMPL) << "case " << i;
    EXPECT_EQ(id, test.number.value_or(kUntouched)) << "case " << i;
  }
}

// Counts 0 and 2 are refused without writing either slot; a null output or a null names array
// gives E_POINTER.
TEST(BarCommandNamesTest, OnlyOneNameAtATimeIsLookedUp) {
  const std::u16string names[] = {u"SAVEURL", u"LOADURL"};
  for (std::size_t count : {0u, 2u}) {
    std::int32_t ids[] = {kUntouched, kUntouched};
    EXPECT_EQ(BarBrowserGetIDsOfNames(names, count, ids), com::E_NOTIMPL) << count;
    EXPECT_EQ(ids[0], kUntouched);
    EXPECT_EQ(ids[1], kUntouched);
  }
  std::int32_t id = kUntouched;
  EXPECT_EQ(BarBrowserGetIDsOfNames(names, 1, nullptr), com::E_POINTER);
  EXPECT_EQ(BarBrowserGetIDsOfNames(nullptr, 1, &id), com::E_POINTER);
  EXPECT_EQ(id, kUntouched);
}

TEST(BarCommandNamesTest, TheEightNumbersAreFourToElevenAndNoOthers) {
  // Checks -1 to 12: only kSaveUrl to kGenPwd have names, and each name, widened char by char,
  // maps back to its number.
  for (std::int32_t number = -1; number <= 12; ++number) {
    const char* name = BarCommandName(number);
    if (number < kSaveUrl || number > kGenPwd) {
      EXPECT_EQ(name, nullptr) << number;
      continue;
    }
    ASSERT_NE(name, nullptr) << number;
    const std::string text(name);
    EXPECT_EQ(BarCommandNumber(std::u16string(text.begin(), text.end())), number);
  }
}

}  // namespace
}  // namespace korvane::bar
