/*
 * Checks how AttrValue turns Truth, Number and Text values into text, and how it reads text back
 * as a truth or a number, throwing Error for text that fits neither.
 */
#include <gtest/gtest.h>

#include "platform/Error.h"
#include "settings/AttrValue.h"

namespace korvane::settings {
namespace {

TEST(AttrValue, WritesTruthsAsMinusOneAndZeroAndNumbersInDecimal) {
  EXPECT_EQ(AttrValue::Truth(true).ToText(), "-1");
  EXPECT_EQ(AttrValue::Truth(false).ToText(), "0");
  EXPECT_EQ(AttrValue::Number(26).ToText(), "26");
  EXPECT_EQ(AttrValue::Number(-5).ToText(), "-5");
  EXPECT_EQ(AttrValue::Text("as is ").ToText(), "as is ");
  // A default-constructed value is none and writes as empty text.
  EXPECT_EQ(AttrValue().ToText(), "");
  EXPECT_TRUE(AttrValue().IsNone());
}

// Hand-edited files: the reading chosen for text that the system never writes.
TEST(AttrValue, ReadsHandEditedTruths) {
  struct Case {
    const char* text;
    bool truth;
  } cases[] = {{"-1", true},   {"0", false},     {"1", true},   {" -1 ", true},
               {"+0", false},  {"+5", true},     {"7", true},   {"true", true},
               {"TRUE", true}, {"False", false}, {"yes", true}, {"no", false}};
  for (const Case& c : cases) EXPECT_EQ(AttrValue::Text(c.text).ToTruth(), c.truth) << c.text;
  // Blank text, a lone or doubled sign, mixed signs, trailing letters and words outside
  // true/false/yes/no all throw instead of reading as false.
  for (const char* bad : {"", " ", "on", "-", "+", "1x", "t", "+-1", "-+1", "++1", "--1"}) {
    EXPECT_THROW(AttrValue::Text(bad).ToTruth(), Error) << bad;
  }
}

TEST(AttrValue, ReadsDecimalNumbersWithin32Bits) {
  struct Case {
    const char* text;
    std::int64_t number;
  } cases[] = {{"10", 10},
               {" 12 ", 12},
               {"+7", 7},
               {"-3", -3},
               {"0", 0},
               {"-0", 0},
               {"2147483647", 2147483647},
               {"-2147483648", -2147483648}};
  // Blanks around the digits and one leading sign are accepted, and -0 reads as 0. The two int32
  // limits are the widest values read.
  for (const Case& c : cases) EXPECT_EQ(AttrValue::Text(c.text).ToNumber(), c.number) << c.text;
  // One sign only: from_chars would read the '-' of "+-5" on its own.
  for (const char* bad : {"", "ten", "1.5", "0x10", "12abc", "2147483648", "-2147483649",
                          "99999999999999999999", "+-5", "-+5", "++5", "--5", "+ 5", "- 5"}) {
    // 2147483648 and -2147483649 each lie one past an int32 limit, so they fail just like hex,
    // fractions and trailing text.
    EXPECT_THROW(AttrValue::Text(bad).ToNumber(), Error) << bad;
  }
  for (const char* bad : {"ten", "+-5"}) {
    try {
      AttrValue::Text(bad).ToNumber();
    } catch (const Error& error) {
      // The message quotes the whole input as given, with its signs.
      EXPECT_EQ(error.what(), "'" + std::string(bad) + "' is not a valid integer value");
    }
  }
}

}  // namespace
}  // namespace korvane::settings
