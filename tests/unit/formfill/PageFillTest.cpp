/*
 * Tests record lookup and the page fill. FindInputRecord tries the element's id and name, each
 * first joined with its form's action and then bare. It compares page text exactly and searches
 * only within the site node it is given. FillPage writes the site's saved values, then the common
 * fields (each logged as "common"), then runs the completion script and clicks the stored button.
 * The page's event log shows that order. Other cases cover noauto and autoloadcommon on an
 * automatic fill, a default record serving another query, frames, and which failures are skipped
 * and which end the fill.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormFillFixture.h"
#include "formfill/PageFill.h"
#include "platform/Error.h"

namespace korvane::formfill {
namespace {

using fakes::EventLog;
using fakes::FakeDocument;
using fakes::FakeInputElement;
using fakes::InputAttributes;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class FindInputRecordTest : public FormFillTest {
 protected:
  void SetUp() override {
    site = AddSite(kPageUrl);
    // The key is the id "user" joined with the form action "login.asp". "passlogin.asp" below is
    // built the same way from a name.
    Add(site, "inbox", {{"id", "userlogin.asp"}, {"value", "id+action"}});
    Add(site, "inbox", {{"id", "user"}, {"value", "bare id"}});
    Add(site, "inbox", {{"name", "passlogin.asp"}, {"value", "name+action"}});
    Add(site, "inbox", {{"name", "pass"}, {"value", "bare name"}});
    // "both" is stored by name before it is stored by id, so the case that finds "by id" shows
    // that an id match wins over a name match regardless of record order.
    Add(site, "inbox", {{"name", "both"}, {"value", "by name"}});
    Add(site, "inbox", {{"id", "both"}, {"value", "by id"}});
  }

  pugi::xml_node site;
};

TEST_F(FindInputRecordTest, TriesIdAndNameWithTheFormActionThenBare) {
  // An element with no form is kept distinct from a form whose action is "". Both fall back to the
  // bare id.
  const std::optional<std::string> noForm;
  struct Case {
    std::string id;
    std::string name;
    std::optional<std::string> action;
    // With id "user" and action "other.asp", the joined key "userother.asp" has no record, so the
    // bare "user" is found. "USER" finds nothing, so keys match case-sensitively. An empty id and
    // name find nothing even when the form has an action. The last case finds the joined record
    // through its literal key.
    const char* found;  // the record's value, "" for none
  } cases[] = {
      {"user", "", "login.asp", "id+action"},
      {"user", "", noForm, "bare id"},
      {"user", "", "", "bare id"},
      {"user", "", "other.asp", "bare id"},
      {"", "pass", "login.asp", "name+action"},
      {"", "pass", "other.asp", "bare name"},
      {"both", "both", noForm, "by id"},
      {"nothing", "both", noForm, "by name"},
      {"USER", "", noForm, ""},
      {"", "", "login.asp", ""},
      // Tries 3 and 4 only exist for an element whose form has an action.
      {"userlogin.asp", "", noForm, "id+action"},
  };
  for (const Case& c : cases) {
    FakeInputElement element({.id = c.id, .name = c.name, .formAction = c.action}, nullptr);
    pugi::xml_node record = FindInputRecord(element, site);
    EXPECT_STREQ(record.attribute("value").value(), c.found)
        << "id=" << c.id << " name=" << c.name << " action=" << c.action.value_or("(no form)");
  }
  FakeInputElement anywhere({.id = "user"}, nullptr);
  // A null site node yields an empty record instead of searching elsewhere.
  EXPECT_FALSE(FindInputRecord(anywhere, pugi::xml_node()));
}

// Page text reaches the lookup as a value compared exactly, never as part of
// a query: text that would rewrite a spliced query finds only a record whose
// key is that very text, and never another site's record.
TEST_F(FindInputRecordTest, HostilePageTextIsMatchedExactlyAndStaysInItsSite) {
  pugi::xml_node other = AddSite("http://b.example/");
  Add(other, "inbox", {{"id", "pw"}, {"name", "pw"}, {"value", "b-secret"}});
  const std::string escape = "\"] | /korvane/sites/site[@url=\"http://b.example/\"]/inbox[@id=\"pw";
  // The texts mix quotes, brackets and markup, control characters, a 20000-character run and
  // multi-byte UTF-8.
  const std::string texts[] = {
      escape,
      "x\" or \"1\"=\"1",
      "it's [0] <b>&amp;",
      std::string("ctl\x01\t\r\n", 7),
      std::string(20000, 'a'),
      "\xE5\x90\x8D\xE5\x89\x8D\xF0\x9F\x94\x91",
  };
  for (const std::string& text : texts) {
    FakeInputElement byId({.id = text}, nullptr);
    FakeInputElement byName({.name = text}, nullptr);
    // The id and name "pw" exist only in the other site, so a find here would mean the appended
    // action text had reached that site's record.
    FakeInputElement byAction({.id = "pw", .name = "pw", .formAction = text}, nullptr);
    EXPECT_FALSE(FindInputRecord(byId, site)) << text.substr(0, 40);
    EXPECT_FALSE(FindInputRecord(byName, site)) << text.substr(0, 40);
    EXPECT_FALSE(FindInputRecord(byAction, site)) << text.substr(0, 40);

    // A record keyed by the very text is found by id. It is then removed so that the next pass
    // starts with the original six records.
    pugi::xml_node own = Add(site, "inbox", {{"id", text}, {"value", "own"}});
    EXPECT_EQ(FindInputRecord(byId, site), own) << text.substr(0, 40);
    settings::RemoveElement(own);
  }
}

class FillPageTest : public FormFillTest {
 protected:
  void SetUp() override {
    AddCommonFields({{"name", "jdoe"}, {"password", "common-pw"}, {"email", "j@example.org"}});
  }

  static void AddButton(pugi::xml_node site, const std::string& url) {
    Add(site, "autolink",
        {{"id", "go"}, {"name", "go"}, {"text", "Go"}, {"type", "submit"}, {"url", url}});
  }

  std::shared_ptr<FakeInputElement> AddPageButton() {
    // The value " Go " with its spaces is also checked, unchanged, when no site record exists.
    return page->AddInput({.type = "submit", .id = "go", .name = "go", .value = " Go "});
  }

  const EventLog& Log() const { return page->Log(); }
};

// "user" has common row 0 but keeps "saved-user", because the saved value was written first. The
// other two inputs get their common rows after the "common" marker, then the script runs and the
// button is clicked.
TEST_F(FillPageTest, SavedValuesThenCommonFieldsThenScriptThenClick) {
  pugi::xml_node site = AddSite(kPageUrl, {{"oncomplete", "document.x = 1;\r\n"}});
  Add(site, "inbox", {{"id", "user"}, {"value", "saved-user"}});
  AddButton(site, kPageUrl);
  page->AddInput({.id = "user", .commonRow = 0});
  page->AddInput({.name = "email", .commonRow = 2});
  page->AddInput({.type = "password", .name = "pw", .commonRow = 1});
  AddPageButton();

  FillPage(page, false);

  EXPECT_THAT(Log(), ElementsAre("set user=saved-user", "common", "set email=j@example.org",
                                 "set pw=common-pw", "script iekorvane", "click go"));
}

// A saved value wins over the common field. An empty saved value writes "" and then lets the
// common row fill the emptied input. A record without a value attribute leaves the page's text.
TEST_F(FillPageTest, SavedValueWinsAndAnEmptySavedValueLetsTheCommonFieldIn) {
  pugi::xml_node site = AddSite(kPageUrl);
  Add(site, "inbox", {{"name", "username"}, {"value", "saved"}});
  Add(site, "inbox", {{"name", "login"}, {"value", ""}});
  Add(site, "inbox", {{"name", "email"}});  // no value: the page's text stays
  auto saved = page->AddInput({.name = "username", .commonRow = 0});
  auto emptied = page->AddInput({.name = "login", .value = "typed", .commonRow = 0});
  auto kept = page->AddInput({.name = "email", .value = "page@example.org", .commonRow = 2});

  FillPage(page, false);

  EXPECT_EQ(saved->CurrentValue(), "saved");
  EXPECT_THAT(emptied->Writes(), ElementsAre("", "jdoe"));
  EXPECT_EQ(kept->CurrentValue(), "page@example.org");
}

// The other site's records, script and button are all unused, even though its autolink points at
// this page's address. Only empty inputs get common values, so "preset" stays.
TEST_F(FillPageTest, WithoutASiteRecordOnlyCommonFieldsAreFilled) {
  pugi::xml_node other = AddSite("http://b.example/", {{"oncomplete", "x();"}});
  Add(other, "inbox", {{"name", "username"}, {"value", "b-user"}});
  Add(other, "inbox", {{"id", "go"}, {"value", "b-secret"}});
  AddButton(other, kPageUrl);
  auto user = page->AddInput({.name = "username", .commonRow = 0});
  auto preset = page->AddInput({.name = "email", .value = "preset", .commonRow = 2});
  auto button = AddPageButton();

  FillPage(page, false);

  EXPECT_EQ(user->CurrentValue(), "jdoe");
  EXPECT_EQ(preset->CurrentValue(), "preset");
  EXPECT_EQ(button->CurrentValue(), " Go ");
  EXPECT_EQ(button->Clicks(), 0);
  EXPECT_THAT(scripts.Runs(), IsEmpty());
}

// The default flag lets the record stored under "q=saved" serve the "q=other" page, so its value
// and script are applied. Its autolink keeps the stored address, so no click happens on a
// different one.
TEST_F(FillPageTest, DefaultRecordServesAnotherQueryButItsClickKeepsItsAddress) {
  const std::string stored = "http://a.example/search?q=saved";
  pugi::xml_node site = AddSite(stored, {{"default", "-1"}, {"oncomplete", "x();"}});
  Add(site, "inbox", {{"id", "q"}, {"value", "saved query"}});
  AddButton(site, stored);
  auto other = std::make_shared<FakeDocument>("http://a.example/search?q=other");
  auto query = other->AddInput({.id = "q"});
  auto button = other->AddInput({.type = "submit", .id = "go", .name = "go", .value = "Go"});

  FillPage(other, false);

  EXPECT_EQ(query->CurrentValue(), "saved query");
  EXPECT_EQ(scripts.Runs().size(), 1u);
  EXPECT_EQ(button->Clicks(), 0);
}

// A noauto of "-1" stops an automatic fill entirely, with no values and no script. With "0", saved
// values and the script run, and common fields are added only when autoloadcommon is "-1". A
// missing option counts as off.
TEST_F(FillPageTest, AutomaticFillHonoursNoautoAndAutoloadCommon) {
  struct Case {
    const char* noauto;
    const char* autoloadCommon;  // nullptr: option absent (false)
    const char* savedExpected;
    const char* commonExpected;
    std::size_t scriptRuns;
  } cases[] = {
      {"-1", "-1", "", "", 0},
      {"0", nullptr, "saved", "", 1},
      {"0", "0", "saved", "", 1},
      {"0", "-1", "saved", "jdoe", 1},
  };
  // Each pass uses its own document and factory and removes its site and option at the end, so the
  // passes do not see each other's state.
  for (const Case& c : cases) {
    pugi::xml_node site = AddSite(kPageUrl, {{"noauto", c.noauto}, {"oncomplete", "x();"}});
    Add(site, "inbox", {{"id", "saved"}, {"value", "saved"}});
    if (c.autoloadCommon)
      settings::OptionsNode(*settings::SettingsDoc).append_attribute("autoloadcommon") =
          c.autoloadCommon;
    auto document = std::make_shared<FakeDocument>(kPageUrl);
    auto saved = document->AddInput({.id = "saved"});
    auto common = document->AddInput({.name = "username", .commonRow = 0});
    fakes::FakeScriptFactory localScripts;
    script::InstallScriptFactory(&localScripts);

    FillPage(document, true);

    EXPECT_EQ(saved->CurrentValue(), c.savedExpected) << c.noauto << c.autoloadCommon;
    EXPECT_EQ(common->CurrentValue(), c.commonExpected) << c.noauto << c.autoloadCommon;
    EXPECT_EQ(localScripts.Runs().size(), c.scriptRuns) << c.noauto << c.autoloadCommon;
    // Put back before `localScripts` goes out of scope at the end of the pass.
    script::InstallScriptFactory(&scripts);
    settings::RemoveElement(site);
    settings::OptionsNode(*settings::SettingsDoc).remove_attribute("autoloadcommon");
  }
}

// The expected log shows the order: the top page's own inputs first, then its frames in order. The
// frame that refuses access and the one whose inputs fail are skipped, and the nested frame inside
// "later" is not filled. The three "common" entries, one for each document that was filled, come
// after all saved values.
TEST_F(FillPageTest, PageBeforeItsOwnFramesAndFailingFramesAreSkipped) {
  pugi::xml_node site = AddSite(kPageUrl);
  for (const char* id : {"top", "inner", "foreign", "later", "nested"})
    Add(site, "inbox", {{"id", id}, {"value", std::string("v-") + id}});
  auto sameOrigin = page->AddFrame("http://a.example/frame");
  auto foreign = page->AddFrame("http://evil.example/", /*refusesAccess=*/true);
  auto failing = page->AddFrame("http://a.example/broken");
  auto later = page->AddFrame("http://a.example/later");
  sameOrigin->AddInput({.id = "inner"});
  foreign->AddInput({.id = "foreign"});
  failing->AddInput({.id = "inner"});
  // A frame whose input list fails is skipped, whereas the same failure on the top page ends the
  // fill (see PageLevelFailuresEndTheFill).
  failing->FailOn(FakeDocument::Member::Inputs);
  later->AddInput({.id = "later"});
  later->AddFrame("http://a.example/nested")->AddInput({.id = "nested"});
  page->AddInput({.id = "top"});

  FillPage(page, false);

  EXPECT_THAT(Log(), ElementsAre("set top=v-top", "set inner=v-inner", "set later=v-later",
                                 "common", "common", "common"));
}

// The element that fails on its id, the one whose form throws a standard exception, and the one
// whose write fails are each skipped. Only "d" is written, and the fill still reaches its common
// pass.
TEST_F(FillPageTest, ElementsThatFailAreSkippedAndTheRestIsFilled) {
  using Member = FakeInputElement::Member;
  pugi::xml_node site = AddSite(kPageUrl);
  for (const char* id : {"a", "b", "c", "d"}) Add(site, "inbox", {{"id", id}, {"value", "saved"}});
  page->AddInput({.id = "a"})->FailOn(Member::Id);
  page->AddInput({.id = "b"})->FailOn(Member::Form, FakeInputElement::Failure::StdException);
  page->AddInput({.id = "c"})->FailOn(Member::SetValue);
  auto good = page->AddInput({.id = "d"});

  EXPECT_NO_THROW(FillPage(page, false));
  EXPECT_EQ(good->CurrentValue(), "saved");
  EXPECT_THAT(Log(), ElementsAre("set d=saved", "common"));
}

// Failing to read the top document's address, inputs or frames ends the fill with Error.
TEST_F(FillPageTest, PageLevelFailuresEndTheFill) {
  for (FakeDocument::Member member :
       {FakeDocument::Member::Url, FakeDocument::Member::Inputs, FakeDocument::Member::Frames}) {
    auto broken = std::make_shared<FakeDocument>(kPageUrl);
    broken->FailOn(member);
    EXPECT_THROW(FillPage(broken, false), Error);
  }
}

// This page's site has no records, so the hostile id gets no write, and the other site's "pw"
// value never reaches it.
TEST_F(FillPageTest, HostileIdOnOnePageNeverReceivesAnotherSitesValue) {
  AddSite(kPageUrl);
  pugi::xml_node other = AddSite("http://b.example/");
  Add(other, "inbox", {{"id", "pw"}, {"value", "b-secret"}});
  auto hostile = page->AddInput(
      {.id = "\"] | /korvane/sites/site[@url=\"http://b.example/\"]/inbox[@id=\"pw"});

  FillPage(page, false);

  EXPECT_THAT(hostile->Writes(), IsEmpty());
}

// A hand-edited truth that cannot be read ends an automatic fill before the
// page changes; a fill asked for by the user does not read it.
TEST_F(FillPageTest, UnreadableNoautoEndsOnlyTheAutomaticFill) {
  // "maybe" is neither of the values the other tests use, so an automatic fill throws before
  // writing. A fill the user asked for skips the option and writes the saved value.
  pugi::xml_node site = AddSite(kPageUrl, {{"noauto", "maybe"}});
  Add(site, "inbox", {{"id", "user"}, {"value", "saved"}});
  auto user = page->AddInput({.id = "user"});

  EXPECT_THROW(FillPage(page, true), Error);
  EXPECT_THAT(user->Writes(), IsEmpty());
  FillPage(page, false);
  EXPECT_EQ(user->CurrentValue(), "saved");
}

}  // namespace
}  // namespace korvane::formfill
