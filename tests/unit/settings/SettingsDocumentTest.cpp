/*
 * Checks the pugixml layer below the settings file: the default korvane/sites/options structure,
 * parsing and compact serialisation, and exact round trips of unknown content and of any attribute
 * text. It also checks the lookups of sites and input records, which must compare ids, names and
 * hosts as plain text.
 */
#include <gtest/gtest.h>

#include "settings/SettingsDocument.h"
#include "settings/SiteLookup.h"

namespace korvane::settings {
namespace {

// EXPECT_TRUE lets the test go on and show the output even when the parse fails.
std::string RoundTrip(const std::string& text) {
  pugi::xml_document doc;
  EXPECT_TRUE(ParseDocument(doc, text));
  return SerializeDocument(doc);
}

TEST(SettingsDocument, DefaultStructureSerialisesCompactWithoutDeclaration) {
  pugi::xml_document doc;
  SetDefaultStructure(doc);
  EXPECT_EQ(SerializeDocument(doc), "<korvane><sites/><options/></korvane>");
}

TEST(SettingsDocument, HandEditedFileWithDeclarationAndIndentationLoadsAsCompact) {
  // The parse drops the declaration and the blanks between elements, so the text serialises in the
  // compact form.
  EXPECT_EQ(RoundTrip("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<korvane>\n  <sites>\n    <site url=\"a\" host=\"a\"/>\n  </sites>\n"
                      "  <options pwdlenght=\"12\"/>\n</korvane>\n"),
            "<korvane><sites><site url=\"a\" host=\"a\"/></sites><options pwdlenght=\"12\"/>"
            "</korvane>");
}

TEST(SettingsDocument, UnknownElementsAndAttributesSurvive) {
  const std::string text =
      "<korvane version=\"2\"><sites><site url=\"u\" colour=\"red\"><note a=\"b\"/></site>"
      "</sites><options/><plugins><p x=\"1\"/></plugins></korvane>";
  // Unknown attributes, child elements and top-level elements come back unchanged and in their
  // order.
  EXPECT_EQ(RoundTrip(text), text);
}

// Values the user or a page may supply must come back byte for byte.
TEST(SettingsDocument, AttributeValuesRoundTripExactly) {
  // CR, LF and tab survive only if they are written as character references, because XML attribute
  // normalisation turns them into spaces. The list also covers markup characters, multibyte UTF-8,
  // control bytes, edge blanks and a 100000-character value.
  const std::string values[] = {
      "line one\r\nline two\r\n",
      "tab\there\nlf only\rcr only",
      "quotes \" and ' and <tags> & &amp; entities",
      "non-ASCII: \xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x94\x91",
      "control \x01\x02\x1f characters",
      "  leading and trailing blanks  ",
      std::string(100000, 'x'),
  };
  for (const std::string& value : values) {
    pugi::xml_document doc;
    SetDefaultStructure(doc);
    SetAttr(SitesNode(doc), "v", AttrValue::Text(value));
    pugi::xml_document reloaded;
    ASSERT_TRUE(ParseDocument(reloaded, SerializeDocument(doc)));
    EXPECT_EQ(SitesNode(reloaded).attribute("v").value(), value) << value.substr(0, 40);
  }
}

TEST(SettingsDocument, BrokenTextIsRejectedAndLeavesAnEmptyDocument) {
  pugi::xml_document doc;
  // Empty text, an unclosed element, plain text and a missing final '>' must all fail.
  for (const char* text : {"", "<korvane><sites>", "not xml", "<korvane><sites/></korvane"}) {
    EXPECT_FALSE(ParseDocument(doc, text)) << text;
    EXPECT_FALSE(SitesNode(doc)) << text;
  }
}

TEST(SettingsDocument, InputRecordLookupComparesExactly) {
  pugi::xml_document doc;
  ASSERT_TRUE(ParseDocument(doc,
                            "<korvane><sites><site url=\"a\">"
                            "<inbox id=\"user\" name=\"u1\"/><inbox id=\"User\" name=\"u2\"/>"
                            "<inbox id=\"x&quot;]|//site[@url=&quot;b\" name=\"hostile\"/>"
                            "</site><site url=\"b\"><inbox id=\"secret\" value=\"pw\"/></site>"
                            "</sites></korvane>"));
  pugi::xml_node site = SitesNode(doc).first_child();
  // Ids are compared case by case, so user, User and USER are three different ids.
  EXPECT_STREQ(InputRecordById(site, "user").attribute("name").value(), "u1");
  EXPECT_STREQ(InputRecordById(site, "User").attribute("name").value(), "u2");
  EXPECT_FALSE(InputRecordById(site, "USER"));
  // Quotes and path syntax in an id are matched as literal characters; they are not run as a
  // query.
  EXPECT_STREQ(InputRecordById(site, "x\"]|//site[@url=\"b").attribute("name").value(), "hostile");
  // The search stays within the given site, so the record of site b is not found.
  EXPECT_FALSE(InputRecordById(site, "secret"));
  EXPECT_FALSE(InputRecordByName(site, "\"] | //inbox | x[\""));
}

TEST(SettingsDocument, MarkedRecordsAndDefaultsOfHostUseTheirOwnValues) {
  pugi::xml_document doc;
  ASSERT_TRUE(ParseDocument(
      doc,
      "<korvane><sites>"
      "<site url=\"h?1\" host=\"h\" default=\"-1\"><inbox ignored=\"1\"/><inbox ignored=\"-1\"/>"
      "</site><site url=\"h?2\" host=\"h\" default=\"0\"/><site url=\"h\" host=\"h\" "
      "default=\"-1\"/>"
      "<site url=\"q\" host='a\" or \"1\"=\"1' default=\"-1\"/></sites></korvane>"));
  // Host h has two sites with default -1, and the site with default 0 is left out.
  EXPECT_EQ(DefaultSitesOfHost(doc, "h").size(), 2u);
  // A host made of quotes and "or" matches only the site with exactly that text, and the second
  // such string matches no site.
  EXPECT_EQ(DefaultSitesOfHost(doc, "a\" or \"1\"=\"1").size(), 1u);
  EXPECT_EQ(DefaultSitesOfHost(doc, "\" or \"\"=\"").size(), 0u);
  // Only the record with ignored=-1 counts, although AttrValue reads 1 as true as well.
  EXPECT_EQ(MarkedInputRecords(doc).size(), 1u);
}

}  // namespace
}  // namespace korvane::settings
