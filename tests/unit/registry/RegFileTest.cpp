#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/registry/RegFile.h"

namespace korvane::registry {
namespace {

using ::testing::ElementsAre;

constexpr const char* kHive = "HKEY_LOCAL_MACHINE";

struct RawCase {
  const char* label;
  std::string text;  // the hive file, with the raw value "b" in key K
  std::string data;  // what the parse keeps of it
};

void PrintTo(const RawCase& c, std::ostream* out) {
  *out << c.label;
}

class RegFileRawRoundTrip : public ::testing::TestWithParam<RawCase> {};

// A change rewrites the whole hive: what was written must read back as
// exactly what the first read made of the file, or every change of the hive
// would alter values it never touched.
TEST_P(RegFileRawRoundTrip, RewrittenFileReadsBackTheSame) {
  const RawCase& c = GetParam();
  const RegFile file = RegFile::Parse("[HKEY_LOCAL_MACHINE\\K]\n" + c.text, kHive);
  ASSERT_NE(file.Find("K"), nullptr);
  ASSERT_NE(file.Find("K")->FindValue("b"), nullptr);
  EXPECT_EQ(file.Find("K")->FindValue("b")->text, c.data);
  const std::string written = file.ToText(kHive);
  EXPECT_EQ(RegFile::Parse(written, kHive).ToText(kHive), written);
}

INSTANTIATE_TEST_SUITE_P(
    RegFile, RegFileRawRoundTrip,
    ::testing::Values(
        RawCase{"continued", "\"b\"=hex:01,\\\n  02\n\n", "hex:01,\\\n  02"},
        RawCase{"continuationMarkEndsTheFile", "\"b\"=hex:01,\\", "hex:01,"},
        RawCase{"continuationMarkAfterCrEndsTheFile", "\"b\"=hex:01,\r\\", "hex:01,"},
        RawCase{"continuedIntoTheLastLine", "\"b\"=hex:01,\\\n  02,\\", "hex:01,\\\n  02,"},
        RawCase{"strayCrsBeforeLineBreaks", "\"b\"=hex:01,\\\r\r\n  02,\\\r\r\n  03\r\r\n",
                "hex:01,\\\n  02,\\\n  03"}),
    [](const auto& param) { return std::string(param.param.label); });

std::string PathOf(int depth, std::size_t nameLength) {
  std::string path;
  for (int level = 0; level < depth; ++level) path += "\\" + std::string(nameLength, 'k');
  return path;
}

TEST(RegFile, PathsBeyondTheRegistryLimitsAreRefused) {
  std::string out;
  EXPECT_TRUE(NormalizePath(PathOf(512, 255), out));
  EXPECT_FALSE(NormalizePath(PathOf(513, 1), out));
  EXPECT_FALSE(NormalizePath(PathOf(1, 256), out));
  std::string wide;  // the name limit counts characters, not bytes
  for (int i = 0; i < 255; ++i) wide += "\xC3\xA9";
  EXPECT_TRUE(NormalizePath(wide, out));
  EXPECT_FALSE(NormalizePath(wide + "e", out));
}

// Building the tree of a key thousands of levels deep would overflow the
// stack: such a section is skipped with its values, like any other line the
// parser cannot use, and the rest of the file is kept.
TEST(RegFile, FarTooDeepSectionIsSkipped) {
  const RegFile file =
      RegFile::Parse("[HKEY_LOCAL_MACHINE" + PathOf(200000, 1) +
                         "]\n\"v\"=\"deep\"\n[HKEY_LOCAL_MACHINE\\K]\n\"v\"=\"kept\"\n",
                     kHive);
  EXPECT_THAT(file.SubkeyNames(""), ElementsAre("K"));
  ASSERT_NE(file.Find("K"), nullptr);
  EXPECT_EQ(file.Find("K")->FindValue("v")->text, "kept");
}

}  // namespace
}  // namespace korvane::registry
