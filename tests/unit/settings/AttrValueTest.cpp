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
  EXPECT_EQ(AttrValue().ToText(), "");
  EXPECT_TRUE(AttrValue().IsNone());
}

// Hand-edited files: the reading chosen for text that the system never writes.
TEST(AttrValue, ReadsHandEditedTruths) {
  struct Case {
    const char* text;
    bool truth;
  } cases[] = {{"-1", true},     {"0", false},  {"1", true},    {" -1 ", true},
               {"+0", false},    {"7", true},   {"true", true}, {"TRUE", true},
               {"False", false}, {"yes", true}, {"no", false}};
  for (const Case& c : cases) EXPECT_EQ(AttrValue::Text(c.text).ToTruth(), c.truth) << c.text;
  for (const char* bad : {"", " ", "on", "-", "1x", "t"}) {
    EXPECT_THROW(AttrValue::Text(bad).ToTruth(), Error) << bad;
  }
}

TEST(AttrValue, ReadsDecimalNumbersWithin32Bits) {
  struct Case {
    const char* text;
    std::int64_t number;
  } cases[] = {{"10", 10}, {" 12 ", 12}, {"+7", 7},
               {"-3", -3}, {"0", 0},     {"2147483647", 2147483647}};
  for (const Case& c : cases) EXPECT_EQ(AttrValue::Text(c.text).ToNumber(), c.number) << c.text;
  for (const char* bad :
       {"", "ten", "1.5", "0x10", "12abc", "2147483648", "99999999999999999999"}) {
    EXPECT_THROW(AttrValue::Text(bad).ToNumber(), Error) << bad;
  }
  try {
    AttrValue::Text("ten").ToNumber();
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "'ten' is not a valid integer value");
  }
}

}  // namespace
}  // namespace korvane::settings
