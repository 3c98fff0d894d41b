/*
 * Tests for FindSite, the lookup from a page address to a site record, run against the global
 * SettingsDoc with no file behind it. Each test parses its records with Load and then asks
 * FindSite for exact matches, for fallback to a default record, and for creation of new records.
 * They also check that the lookup follows edits, removals and reparses of the records, and that
 * handles find a record again or throw. SetUp and TearDown give each test a fresh document and end
 * the shared settings state.
 */
#include <gtest/gtest.h>

#include "platform/Error.h"
#include "settings/RecordHandle.h"
#include "settings/SettingsDocument.h"
#include "settings/SettingsFile.h"
#include "settings/SiteLookup.h"

namespace korvane::settings {
namespace {

// Lookups on an in-memory document; no file behind it.
class SiteLookupTest : public ::testing::Test {
 protected:
  // The global document is replaced before each test, so records from one test never reach the
  // next; TearDown's SettingsShutdown runs after each test.
  void SetUp() override { SettingsDoc = std::make_unique<pugi::xml_document>(); }
  void TearDown() override { SettingsShutdown(); }
  // Each call reparses the same SettingsDoc and replaces every record, which is how later tests
  // stand in for a reload.
  void Load(const std::string& sites) {
    ASSERT_TRUE(
        ParseDocument(*SettingsDoc, "<korvane><sites>" + sites + "</sites><options/></korvane>"));
  }
  // A null node's attribute yields an empty value, so a miss compares equal to "".
  static std::string Tag(pugi::xml_node site) { return site.attribute("tag").value(); }
};

TEST_F(SiteLookupTest, ExactLookupAndDefaultFallback) {
  Load(
      "<site url=\"http://h/p\" host=\"http://h/p\" default=\"-1\" tag=\"P\"/>"
      "<site url=\"http://h/q?x\" host=\"http://h/q\" default=\"0\" tag=\"Q0\"/>"
      "<site url=\"http://h/r?x\" host=\"http://h/r\" tag=\"R\"/>");
  struct Case {
    const char* address;
    bool tryDefault;
    const char* tag;  // "" for none
  } cases[] = {
      {"http://h/p", false, "P"},
      {"http://h/p?a=1", true, "P"},  // the default record of the address before "?"
      {"http://h/p?a=1", false, ""},
      {"http://h/p#frag", true, ""},  // no "?": no fallback
      {"http://h/P", true, ""},       // case counts
      {"http://h/p/", true, ""},      // so does a trailing slash
      {"http://h/q?y", true, ""},     // default "0" never serves
      {"http://h/r?y", true, ""},     // nor an absent default
      {"http://h/q?x", true, "Q0"},
  };
  // The streamed text names the case that failed.
  for (const Case& c : cases) {
    EXPECT_EQ(Tag(FindSite(c.address, false, c.tryDefault)), c.tag)
        << c.address << " tryDefault=" << c.tryDefault;
  }
}

TEST_F(SiteLookupTest, CreationAppendsOneRecordWithUrlAndHostOnly) {
  Load("<site url=\"a\"/>");
  // A miss with create true appends a record whose url is the whole address and whose host is the
  // text before "?".
  pugi::xml_node created = FindSite("http://h/login?next=1", true, false);
  EXPECT_EQ(SerializeDocument(*SettingsDoc),
            "<korvane><sites><site url=\"a\"/>"
            "<site url=\"http://h/login?next=1\" host=\"http://h/login\"/></sites><options/>"
            "</korvane>");
  // The second lookup finds the appended record instead of adding another one.
  EXPECT_EQ(FindSite("http://h/login?next=1", true, false), created);
  // With no "?" in the address, host is the whole address.
  EXPECT_EQ(FindSite("plain", true, false).attribute("host").value(), std::string("plain"));
}

// Both the exact path and the default path return the earlier record in document order.
TEST_F(SiteLookupTest, FirstOfTwoRecordsWithTheSameUrlWins) {
  Load(
      "<site url=\"u\" host=\"u\" default=\"-1\" tag=\"1\"/>"
      "<site url=\"u\" host=\"u\" default=\"-1\" tag=\"2\"/>");
  EXPECT_EQ(Tag(FindSite("u", false, false)), "1");
  EXPECT_EQ(Tag(FindSite("u?x", false, true)), "1");
}

// Addresses are page text: quotes and brackets are matched like any text and
// can never select another record.
TEST_F(SiteLookupTest, HostileAddressesMatchOnlyThemselves) {
  // The second url holds a double quote, so that record is written with single-quoted attributes.
  Load(
      "<site url=\"secret\" host=\"secret\" default=\"-1\" tag=\"secret\"/>"
      "<site url='a\"b' host='a\"b' default=\"-1\" tag=\"quote\"/>");
  EXPECT_EQ(Tag(FindSite("a\"b", false, false)), "quote");
  EXPECT_EQ(Tag(FindSite("a\"b?q", false, true)), "quote");
  // Each string is tried as an exact url and then by its text before any "?", and none of them may
  // match the "secret" record.
  for (const char* hostile : {"\"] | //site[@url=\"secret", "x' or '1'='1", "\" or \"\"=\"",
                              "x\"]/../site[@url=\"secret?"}) {
    EXPECT_FALSE(FindSite(hostile, false, true)) << hostile;
  }
  // Creation stores the address exactly as given.
  pugi::xml_node created = FindSite("\"] | //site[@url=\"secret", true, false);
  EXPECT_EQ(created.attribute("url").value(), std::string("\"] | //site[@url=\"secret"));
}

// The lookup index follows every change of the site records.
TEST_F(SiteLookupTest, LookupFollowsChangesOfTheRecords) {
  Load("<site url=\"a\" host=\"a\" tag=\"A1\"/><site url=\"a\" host=\"a\" tag=\"A2\"/>");
  pugi::xml_node first = FindSite("a", false, false);
  RemoveElement(first);
  EXPECT_EQ(Tag(FindSite("a", false, false)), "A2");

  pugi::xml_node second = FindSite("a", false, false);
  // Changing url through SetAttr moves the record in the lookup, so the old url misses at once.
  SetAttr(second, "url", AttrValue::Text("b"));
  EXPECT_FALSE(FindSite("a", false, false));
  EXPECT_EQ(Tag(FindSite("b", false, false)), "A2");

  // Fallback needs both a true default (stored as "-1") and a host equal to the text before "?".
  EXPECT_FALSE(FindSite("b?q", false, true));
  SetAttr(second, "default", AttrValue::Truth(true));
  SetAttr(second, "host", AttrValue::Text("b"));
  EXPECT_EQ(Tag(FindSite("b?q", false, true)), "A2");
  RemoveAttr(second, "default");
  EXPECT_FALSE(FindSite("b?q", false, true));

  // After a reparse only the new document's records are found, even without an options element.
  ASSERT_TRUE(ParseDocument(*SettingsDoc, "<korvane><sites><site url=\"c\"/></sites></korvane>"));
  EXPECT_FALSE(FindSite("b", false, false));
  EXPECT_TRUE(FindSite("c", false, false));
}

TEST_F(SiteLookupTest, GetAttrSetAttrRemoveAttr) {
  Load("<site url=\"u\" empty=\"\"/>");
  pugi::xml_node site = FindSite("u", false, false);
  // An attribute that exists but is empty is returned as it is; the fallback is used only when the
  // attribute or the node is absent.
  EXPECT_EQ(GetAttr(site, "empty", AttrValue::Text("fallback")), AttrValue::Text(""));
  EXPECT_EQ(GetAttr(site, "missing", AttrValue::Truth(false)), AttrValue::Truth(false));
  EXPECT_EQ(GetAttr(pugi::xml_node(), "url", AttrValue::Number(3)), AttrValue::Number(3));

  SetAttr(site, "noauto", AttrValue::Truth(true));
  SetAttr(site, "n", AttrValue::Number(26));
  SetAttr(site, "empty", AttrValue::Text("now set"));
  // Truth(true) is written as "-1", and Number as decimal text.
  EXPECT_STREQ(site.attribute("noauto").value(), "-1");
  EXPECT_STREQ(site.attribute("n").value(), "26");
  EXPECT_STREQ(site.attribute("empty").value(), "now set");

  RemoveAttr(site, "n");
  // Removing an attribute that is absent does nothing.
  RemoveAttr(site, "never there");
  EXPECT_FALSE(site.attribute("n"));
  SetAttr(pugi::xml_node(), "x", AttrValue::Text("ignored"));  // no node: nothing happens
}

// Removing the root frees every site record: the index must not hand one out.
TEST_F(SiteLookupTest, IndexForgetsRecordsThatWereRemovedWithTheirParent) {
  Load("<site url=\"a\" host=\"a\"/>");
  ASSERT_TRUE(FindSite("a", false, false));
  // Removing the root takes every site record with it.
  RemoveElement(RootNode(*SettingsDoc));
  EXPECT_FALSE(FindSite("a", false, false));
}

TEST_F(SiteLookupTest, SiteHandleFindsTheRecordAgainAfterAReloadOrFailsLoudly) {
  Load("<site url=\"a\" host=\"a\" tag=\"first\"/><site url=\"b\" host=\"b\"/>");
  const SiteHandle a(FindSite("a", false, false));
  const SiteHandle b(FindSite("b", false, false));
  // NodeHandle keeps the node itself, while SiteHandle finds its record again by url.
  const NodeHandle held(FindSite("a", false, false));
  Load("<site url=\"a\" host=\"a\" tag=\"reloaded\"/>");
  // After the reparse a url "a" still exists, so handle a finds the new record; b's url is gone,
  // and the held node belongs to the old document.
  EXPECT_EQ(Tag(a.Get()), "reloaded");
  EXPECT_THROW(b.Get(), Error);
  EXPECT_THROW(held.Get(), Error);
  RemoveElement(FindSite("a", false, false));
  EXPECT_THROW(a.Get(), Error);
}

}  // namespace
}  // namespace korvane::settings
