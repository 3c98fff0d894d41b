/*
 * Tests how a site's completion script is run. The script is wrapped unchanged in a named function
 * and run in a new JScript engine. That engine gets the page as "document", has a ten-second limit
 * and is released afterwards, including when a step fails. The fill tests then place the script
 * inside FillPage: it runs after the saved values are written and before the stored button is
 * clicked. A script failure or overrun ends the fill with an Error and no click. The fixture's
 * fake factory writes "script <procedure>" into the page's event log, so its order against "set"
 * and "click" entries can be checked.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FormFillFixture.h"
#include "formfill/CompletionScript.h"
#include "formfill/PageFill.h"
#include "platform/Error.h"

namespace korvane::formfill {
namespace {

using fakes::FakeScriptFactory;
using fakes::ScriptRun;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using namespace std::chrono_literals;

TEST(CompletionProgram, WrapsTheScriptUnchangedInTheFunctionThatIsRun) {
  // The script holds CRLF line ends and a quoted closing brace. The expected text shows that
  // neither is escaped or trimmed: only the leading " function iekorvane() { " and the trailing "
  // }" are added.
  const std::string script = "if (a) {\r\n  return \"}\";\r\n}\r\n";
  EXPECT_EQ(CompletionProgramText(script), " function iekorvane() { " + script + " }");
  EXPECT_STREQ(kCompletionProcedure, "iekorvane");
}

class CompletionScriptTest : public FormFillTest {};

TEST_F(CompletionScriptTest, RunsInAFreshJScriptEngineWithTheDocumentAndATimeOut) {
  RunCompletionScript(page, "a();");
  RunCompletionScript(page, "b();");

  ASSERT_EQ(scripts.Runs().size(), 2u);
  const ScriptRun& run = *scripts.Runs()[0];
  // The timeout is set first, before the language, the "document" object and the code, and the run
  // call comes last.
  EXPECT_THAT(run.calls, ElementsAre("timeout", "language", "object", "code", "run"));
  EXPECT_EQ(run.language, "JScript");
  ASSERT_EQ(run.objects.size(), 1u);
  EXPECT_EQ(run.objects[0].name, "document");
  EXPECT_EQ(run.objects[0].document, page);
  EXPECT_TRUE(run.objects[0].addMembers);
  EXPECT_EQ(run.code, " function iekorvane() { a(); }");
  EXPECT_EQ(run.procedure, "iekorvane");
  EXPECT_EQ(run.timeout, 10s);
  // The engine is released after a run that succeeded, not only after a failure.
  EXPECT_TRUE(run.destroyed);
  // The second call gets its own engine record holding only its own code, so nothing carries over
  // from the first run.
  EXPECT_EQ(scripts.Runs()[1]->code, " function iekorvane() { b(); }");
}

TEST_F(CompletionScriptTest, EmptyScriptCreatesNoEngine) {
  // Any attempt to create an engine would throw here, so the missing throw and the empty run list
  // prove that an empty script returns before creating one.
  scripts.FailAt(FakeScriptFactory::Step::Create, "no engine");
  EXPECT_NO_THROW(RunCompletionScript(page, ""));
  EXPECT_THAT(scripts.Runs(), IsEmpty());
}

TEST_F(CompletionScriptTest, EngineIsReleasedWhenAStepFails) {
  // The run is still recorded when adding the code fails, and it is marked destroyed, so the
  // engine is released on the error path too.
  scripts.FailAt(FakeScriptFactory::Step::AddCode, "Syntax error");
  EXPECT_THROW(RunCompletionScript(page, "}{"), Error);
  ASSERT_EQ(scripts.Runs().size(), 1u);
  EXPECT_TRUE(scripts.Runs()[0]->destroyed);
}

class ScriptInFillTest : public FormFillTest {
 protected:
  void SetUp() override {
    // The site record carries an oncomplete script, a saved value for "user", and an autolink for
    // the button "go" at the page's own address.
    pugi::xml_node site = AddSite(kPageUrl, {{"oncomplete", "document.all.go.value = 'Go';"}});
    Add(site, "inbox", {{"id", "user"}, {"value", "saved"}});
    Add(site, "autolink",
        {{"id", "go"}, {"name", ""}, {"text", "Go"}, {"type", "button"}, {"url", kPageUrl}});
    user = page->AddInput({.id = "user"});
    // The button starts as "Wait", and only the script below turns it into "Go", the text the
    // autolink stores.
    button = page->AddInput({.type = "button", .id = "go", .value = "Wait"});
    // What the stored script does to the page.
    scripts.OnRun([this](ScriptRun&) { button->SetValue("Go"); });
  }

  std::shared_ptr<fakes::FakeInputElement> user;
  std::shared_ptr<fakes::FakeInputElement> button;
};

TEST_F(ScriptInFillTest, TheClickSeesThePageAsTheScriptLeftIt) {
  // The click comes after the script entry in the log, so the button is looked up on the page as
  // the script changed it.
  FillPage(page, false);
  EXPECT_THAT(page->Log(),
              ElementsAre("set user=saved", "set go=Go", "script iekorvane", "click go"));
}

TEST_F(ScriptInFillTest, AFailingOrOverlongScriptEndsTheFillWithoutAClick) {
  struct Case {
    const char* label;
    std::function<void(FakeScriptFactory&)> arrange;
    const char* message;
  } cases[] = {
      {"run-time error",
       [](FakeScriptFactory& f) { f.FailAt(FakeScriptFactory::Step::Run, "x is undefined"); },
       "x is undefined"},
      {"syntax error",
       [](FakeScriptFactory& f) { f.FailAt(FakeScriptFactory::Step::AddCode, "Syntax error"); },
       "Syntax error"},
      {"no engine",
       [](FakeScriptFactory& f) { f.FailAt(FakeScriptFactory::Step::Create, "No script engine"); },
       "No script engine"},
      {"runs 11 s", [](FakeScriptFactory& f) { f.SetRunTime(11s); }, "too long"},
  };
  // Each pass installs a fresh failing factory, empties "user" and expects an Error carrying the
  // case's message. After the error, the saved value must be written and no click must have
  // happened.
  for (const Case& c : cases) {
    FakeScriptFactory failing;
    c.arrange(failing);
    script::InstallScriptFactory(&failing);
    // Emptying the input each pass shows that "saved" is written again within this fill, not left
    // over from an earlier pass.
    user->SetValue("");

    try {
      FillPage(page, false);
      ADD_FAILURE() << c.label << ": the fill ended without an error";
    } catch (const Error& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.message)) << c.label;
    }
    EXPECT_EQ(user->CurrentValue(), "saved") << c.label;
    EXPECT_EQ(button->Clicks(), 0) << c.label;
    // The fixture's factory is put back because `failing` goes out of scope at the end of each
    // pass.
    script::InstallScriptFactory(&scripts);
  }
}

// Page calls may run the event loop, where another command may reload the
// settings; the fill goes on with what it read at its start.
TEST_F(ScriptInFillTest, ASettingsReloadDuringTheFillDoesNotDisturbIt) {
  scripts.OnRun([this](ScriptRun&) {
    button->SetValue("Go");
    // Parses the default structure (the one the fixture started from, before the site was added)
    // into the shared settings document while the script is running.
    settings::ParseDocument(*settings::SettingsDoc, settings::kDefaultStructure);
  });
  FillPage(page, false);
  EXPECT_EQ(button->Clicks(), 1);
}

TEST_F(ScriptInFillTest, AScriptWithinTheTimeOutRunsToItsEnd) {
  // Nine seconds is under the ten-second timeout the engine is given, so the fill reaches its
  // click. Eleven seconds, in the table above, ends the fill.
  scripts.SetRunTime(9s);
  FillPage(page, false);
  EXPECT_EQ(button->Clicks(), 1);
}

}  // namespace
}  // namespace korvane::formfill
