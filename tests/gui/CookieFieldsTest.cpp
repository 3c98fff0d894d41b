/*
 * Checks three parsers of cookie header text against tables of cases: splitting header text into
 * fields, decoding URL-style escapes, and turning a cookie header into name and value rows. Each
 * table row runs under SCOPED_TRACE, so a failure names the input that caused it. The split is
 * tried with decoding and quote stripping switched on and off. The decoder's cases cover what it
 * accepts and the exact error text and position it reports.
 */
#include <gtest/gtest.h>

#include "options_dialog/CookieFields.h"
#include "platform/Error.h"

namespace korvane::options_dialog {
namespace {

using Fields = std::vector<std::string>;

TEST(SplitHeaderFields, SplitsAtSeparatorsAndLineBreaksKeepingQuotedParts) {
  // One split call: the separator characters, the input, the two flags passed on, and the fields
  // expected back.
  struct Case {
    std::string separators, text;
    bool decode, stripQuotes;
    Fields fields;
  };
  // With " " as the blank set, ";;  a ;" gives only "a ": empty fields vanish and leading blanks
  // go, but the trailing blank stays. Line breaks split like separators even with ";" alone, and
  // an unclosed quote runs on only up to the next line break.
  const Case cases[] = {
      {";", "", true, false, {}},
      {";", "a=1; b=2", false, false, {"a=1", "b=2"}},
      {";", ";;  a ;", false, false, {"a "}},
      {";", "a=1\r\n b=2\rc=3\nd", false, false, {"a=1", "b=2", "c=3", "d"}},
      // A quoted part keeps its separators; quotes that open the field go.
      {";", "a=\"x;y\"; b=2", false, false, {"a=\"x;y\"", "b=2"}},
      {";", "\"x;y\"; b", false, false, {"x;y", "b"}},
      {";", "\"open;to the end", false, false, {"open;to the end"}},
      {";", "a=\"open;to\nb", false, false, {"a=\"open;to", "b"}},
      {";", "a='q'; b=\"r\"", false, true, {"a=q", "b=r"}},
      {";", "a=%20x+y; b=100%%", true, false, {"a= x y", "b=100%"}},
      {",", "a,b;c", false, false, {"a", "b;c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SplitHeaderFields(c.separators, " ", c.text, c.decode, c.stripQuotes), c.fields);
  }
}

// One field that fails to decode makes the whole call throw; no partial list comes back.
TEST(SplitHeaderFields, DecodingFailureEndsTheSplit) {
  EXPECT_THROW(SplitHeaderFields(";", " ", "a=1; b=50%", true, false), Error);
}

// "%%" is read as one literal percent before any hex check, so "%%41" stays "%41". Hex digits may
// be either case, and "%e2%82%ac" shows escapes decode to raw bytes.
TEST(UrlDecode, DecodesBlanksPercentsAndHexadecimalBytes) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"a+b", "a b"},
      {"%20", " "},
      {"%41%6a%6A", "Ajj"},
      {"100%%", "100%"},
      {"%%41", "%41"},
      {"%e2%82%ac", "\xE2\x82\xAC"},
  };
  for (const auto& [text, decoded] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(UrlDecode(text), decoded);
  }
}

// Positions count from zero and point just past the percent: in "a=%zz" the percent is at 2, so 3
// is reported. A cut-off escape and a bad hex digit give different messages.
TEST(UrlDecode, NamesTheFaultAndThePositionAfterThePercent) {
  const std::pair<std::string, std::string> cases[] = {
      {"a=%", "Error decoding URL style (%XX) encoded string at position 3"},
      {"a=%4", "Error decoding URL style (%XX) encoded string at position 3"},
      {"a=%zz", "Invalid URL encoded character (%zz) at position 3"},
      {"%4g%20", "Invalid URL encoded character (%4g) at position 1"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    try {
      UrlDecode(text);
      ADD_FAILURE() << "no error";
    } catch (const Error& error) {
      EXPECT_EQ(error.what(), message);
    }
  }
}

// Only the first "=" splits ("t=k=v=w" gives name "t"). Duplicate and differently cased names each
// keep their own row, and quotes stay in the value. A field without "=" becomes a row with an
// empty name.
TEST(CookieRows, OneRowPerCookieWithItsOwnDecodedValue) {
  using Rows = std::vector<std::pair<std::string, std::string>>;
  const std::pair<std::string, Rows> cases[] = {
      {"", {}},
      {"a=1; b=2", {{"a", "1"}, {"b", "2"}}},
      {"a=%20x+y", {{"a", " x y"}}},
      {"t=k=v=w", {{"t", "k=v=w"}}},
      {"a=1; A=2; a=3", {{"a", "1"}, {"A", "2"}, {"a", "3"}}},
      {"q=\"x;y\"; b=2", {{"q", "\"x;y\""}, {"b", "2"}}},
      // Values that cannot be decoded show as they stand, and the rest stay.
      {"a=50%; b=%41", {{"a", "50%"}, {"b", "A"}}},
      {"a=%zz; b=2", {{"a", "%zz"}, {"b", "2"}}},
      {"lonely; a=1; =v", {{"", "lonely"}, {"a", "1"}, {"", "v"}}},
      {"a=1\r\nb=2", {{"a", "1"}, {"b", "2"}}},
  };
  // Rows are reduced to plain pairs so the whole list is compared in one check.
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    Rows rows;
    for (const CookieRow& row : CookieRows(text)) rows.emplace_back(row.name, row.value);
    EXPECT_EQ(rows, expected);
  }
}

}  // namespace
}  // namespace korvane::options_dialog
