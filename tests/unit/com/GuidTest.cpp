/*
 * Tests for ParseGuid, ToString and MakeGuid: parsing accepts only the braced 8-4-4-4-12 hex form
 * in either case, ToString writes it back in upper case, and MakeGuid places each field's digits
 * as numbers.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/com/Guid.h"

namespace korvane::com {
namespace {

struct GuidText {
  std::string text;
  std::optional<std::string> canonical;  // nullopt: refused
};

TEST(GuidTest, ParsesTheBracedFormInAnyCaseAndRefusesAnythingElse) {
  // The refused rows cover missing or wrong braces, a missing hyphen, a last group one digit short
  // or long, a wrong separator, a non-hex digit, a space or plus sign inside a group, a trailing
  // space and empty text.
  const GuidText cases[] = {
      {"{A7EC4FB0-0F23-11D4-AC02-00104BF92213}", "{A7EC4FB0-0F23-11D4-AC02-00104BF92213}"},
      {"{a7ec4fb0-0f23-11d4-ac02-00104bf92213}", "{A7EC4FB0-0F23-11D4-AC02-00104BF92213}"},
      {"{00000000-0000-0000-C000-000000000046}", "{00000000-0000-0000-C000-000000000046}"},
      {"{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}", "{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}"},
      {"A7EC4FB0-0F23-11D4-AC02-00104BF92213", std::nullopt},
      {"{A7EC4FB0-0F23-11D4-AC02-00104BF92213", std::nullopt},
      {"(A7EC4FB0-0F23-11D4-AC02-00104BF92213)", std::nullopt},
      {"{A7EC4FB0-0F23-11D4-AC0200104BF92213}", std::nullopt},
      {"{A7EC4FB0-0F23-11D4-AC02-00104BF9221}", std::nullopt},
      {"{A7EC4FB0-0F23-11D4-AC02-00104BF922130}", std::nullopt},
      {"{A7EC4FB0_0F23-11D4-AC02-00104BF92213}", std::nullopt},
      {"{A7EC4FB0-0F23-11D4-AC02-00104BF9221G}", std::nullopt},
      {"{ 7EC4FB0-0F23-11D4-AC02-00104BF92213}", std::nullopt},
      {"{+7EC4FB0-0F23-11D4-AC02-00104BF92213}", std::nullopt},
      {"{A7EC4FB0-0F23-11D4-AC02-00104BF92213} ", std::nullopt},
      {"", std::nullopt},
  };
  for (const GuidText& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<GUID> guid = ParseGuid(c.text);
    // Being an ASSERT, a mismatch ends the test, so *c.canonical below is read only when a value
    // exists.
    ASSERT_EQ(guid.has_value(), c.canonical.has_value());
    if (guid) {
      EXPECT_EQ(ToString(*guid), *c.canonical);
    }
  }
}

TEST(GuidTest, FieldsKeepTheirByteOrder) {
  // data1 to data3 hold their groups as numbers, and data4 holds the last two groups byte by byte
  // in text order; changing one digit makes two values unequal.
  constexpr GUID guid = MakeGuid("{01234567-89AB-CDEF-0123-456789ABCDEF}");
  EXPECT_EQ(guid.data1, 0x01234567u);
  EXPECT_EQ(guid.data2, 0x89ABu);
  EXPECT_EQ(guid.data3, 0xCDEFu);
  EXPECT_EQ(guid.data4[0], 0x01);
  EXPECT_EQ(guid.data4[7], 0xEF);
  EXPECT_NE(guid, MakeGuid("{01234567-89AB-CDEF-0123-456789ABCDEE}"));
}

}  // namespace
}  // namespace korvane::com
