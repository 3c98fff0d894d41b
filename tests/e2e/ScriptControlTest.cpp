/*
 * Tests the script control that runs completion scripts, once against a loaded page and once with
 * no page behind it. ScriptRunner builds a fresh control per run, adds the document, wraps the
 * body in a function and turns each failure into a prefixed message, so tests compare plain
 * strings. ScriptFixture loads the login page and keeps its document; the parameterized suite
 * opens the page only for the page engine and leaves the document null otherwise. The page-only
 * suite checks what the page and the script see of each other, and what happens after a navigation
 * or a runaway script.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QWebEnginePage>

#include "FixtureServer.h"
#include "PageDriver.h"
#include "platform/Error.h"
#include "platform/html/WebEnginePage.h"
#include "platform/script/QtScriptControlFactory.h"

using korvane::Error;
using korvane::html::Document;
using korvane::html::WebEngineBrowser;
using korvane::script::QtScriptControlFactory;
using namespace std::chrono_literals;

namespace {

// Page runs scripts with a loaded document, and Plain runs them with a null document.
enum class Engine { Page, Plain };

// Runs scripts the way the completion script runner does: a fresh control
// per script, the document with its members, the body wrapped in a function.
class ScriptRunner {
 public:
  // Empty when the script ran; else where it failed and the message.
  std::string Run(std::shared_ptr<Document> document, const std::string& body,
                  std::chrono::milliseconds timeout = 10s) {
    // A new control per call, so nothing one run defines can reach the next run through a shared
    // control.
    auto control = factory_.Create();
    control->SetLanguage("JScript");
    control->SetTimeout(timeout);
    control->AddObject("document", std::move(document), true);
    try {
      // The body becomes the inside of a named function, which Run then calls by name. For
      // example, "return;" becomes " function iekorvane() { return; }".
      control->AddCode(" function iekorvane() { " + body + " }");
    } catch (const Error& error) {
      // Compile errors come back prefixed "AddCode: " and run errors prefixed "Run: ". An empty
      // string means the script succeeded.
      return std::string("AddCode: ") + error.what();
    }
    try {
      control->Run("iekorvane");
    } catch (const Error& error) {
      return std::string("Run: ") + error.what();
    }
    return "";
  }

 private:
  QtScriptControlFactory factory_;
};

class ScriptFixture {
 protected:
  void OpenPage() {
    driver_.Load(FixtureServer::Instance().Url("login.html"));
    browser_ = std::make_unique<WebEngineBrowser>(driver_.Page());
    document_ = browser_->CurrentDocument();
  }

  std::string RunScript(const std::string& body, std::chrono::milliseconds timeout = 10s) {
    return runner_.Run(document_, body, timeout);
  }

  PageDriver driver_;
  std::unique_ptr<WebEngineBrowser> browser_;
  std::shared_ptr<Document> document_;  // null for the engine without a page
  ScriptRunner runner_;
};

class ScriptControlTest : public ::testing::TestWithParam<Engine>, protected ScriptFixture {
 protected:
  void SetUp() override {
    // For Plain the fixture never loads a page, so document_ stays null.
    if (GetParam() == Engine::Page) OpenPage();
  }
};

TEST_P(ScriptControlTest, ReturnEndsTheScriptEarly) {
  // The throw after return must not run, so an empty result proves the script ended at the return.
  EXPECT_EQ(RunScript("return; throw new Error('ran on after return');"), "");
}

TEST_P(ScriptControlTest, ErrorsCarryTheEngineMessage) {
  const struct {
    const char* body;
    const char* expected;
  } cases[] = {
      {"if (", "AddCode: SyntaxError"},
      {"return }", "AddCode: SyntaxError"},
      {"nosuch();", "Run: ReferenceError: nosuch is not defined"},
      {"throw new Error('boom');", "Run: Error: boom"},
      {"throw 'plain words';", "Run: plain words"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const std::string failure = RunScript(c.body);
    // rfind at position 0 tests only the prefix, so any text the engine puts after the expected
    // start is accepted.
    EXPECT_EQ(failure.rfind(c.expected, 0), 0u) << failure;
  }
}

TEST_P(ScriptControlTest, NothingOneRunDefinesIsSeenByTheNext) {
  // Three ways to define a name are tried: an implicit global, a property of this, and a var that
  // is local to the wrapping function.
  ASSERT_EQ(RunScript("leftover = 1; this.other = 2; var local = 3;"), "");
  EXPECT_EQ(RunScript("if (typeof leftover != 'undefined' || typeof other != 'undefined')"
                      "  throw new Error('left over');"),
            "");
}

TEST_P(ScriptControlTest, ARunawayScriptIsStoppedAtTheTimeout) {
  QElapsedTimer clock;
  clock.start();
  // A 300 ms timeout reads as "0.3 seconds" in the message. The clock checks that the stop comes
  // well before five seconds.
  EXPECT_EQ(RunScript("while (true) {}", 300ms), "Run: Script timed out after 0.3 seconds");
  EXPECT_LT(clock.elapsed(), 5000);
}

TEST_P(ScriptControlTest, RefusesOtherLanguagesAndNamesThatAreNoIdentifiers) {
  // This control is never run. Language names are matched without regard to case, so "jscript" is
  // accepted, while "a-b" and "f(); alert" are refused as names.
  auto control = QtScriptControlFactory().Create();
  EXPECT_THROW(control->SetLanguage("VBScript"), Error);
  control->SetLanguage("jscript");
  control->AddObject("document", document_, true);
  EXPECT_THROW(control->AddObject("a-b", document_, true), Error);
  control->AddCode("function f() {}");
  EXPECT_THROW(control->Run("f(); alert"), Error);
}

INSTANTIATE_TEST_SUITE_P(Engines, ScriptControlTest, ::testing::Values(Engine::Page, Engine::Plain),
                         [](const auto& engine) {
                           // These give the two instances their test-name suffixes.
                           return engine.param == Engine::Page ? "InThePage" : "WithoutAPage";
                         });

class PageScriptTest : public ::testing::Test, protected ScriptFixture {
 protected:
  void SetUp() override { OpenPage(); }

  QString PageValue(const char* id) {
    return driver_.Text(QStringLiteral("document.getElementById('%1').value").arg(id));
  }
};

TEST_F(PageScriptTest, DocumentAndItsMembersAreGlobalNames) {
  // Names such as getElementById, forms, location and title resolve without "document.", and
  // document itself is also available. The title read both ways gives the same text.
  ASSERT_EQ(RunScript("getElementById('user').value = [forms[0].getAttribute('action'),"
                      " location.pathname, document.title, title].join('|');"),
            "");
  EXPECT_EQ(PageValue("user"), "login.asp|/login.html|Sign in|Sign in");
}

TEST_F(PageScriptTest, TheScriptSeesTheFilledPageAndReadsAfterItSeeItsChanges) {
  // A value set through the collection before the run is visible to the script, and the collection
  // read before the run sees the script's write.
  auto inputs = document_->Inputs();
  inputs->Item(0)->SetValue("alice");
  ASSERT_EQ(RunScript("getElementById('pass').value = getElementById('user').value + '!';"), "");
  EXPECT_EQ(PageValue("pass"), "alice!");
  EXPECT_EQ(inputs->Item(1)->Value(), "alice!");
}

TEST_F(PageScriptTest, ThePageSeesNothingOfTheScript) {
  // Neither a window property nor an implicit global reaches the world the page's own script runs
  // in.
  ASSERT_EQ(RunScript("window.fromScript = 1; leaked = 2;"), "");
  EXPECT_EQ(driver_.Text("typeof window.fromScript + typeof window.leaked"), "undefinedundefined");
}

TEST_F(PageScriptTest, AScriptThatNavigatesAwayEndsAndTheOldDocumentIsGone) {
  const int loads = driver_.Loads();
  QElapsedTimer clock;
  clock.start();
  // The run returns quickly although the page is leaving. Its result string is not checked.
  RunScript("location.href = '/register.html';");
  EXPECT_LT(clock.elapsed(), 5000);
  ASSERT_TRUE(driver_.WaitForLoad(loads));
  // The document bound to the old page throws. A fresh document reads register.html, whose first
  // input is email.
  EXPECT_THROW(document_->Inputs(), Error);
  EXPECT_EQ(browser_->CurrentDocument()->Inputs()->Item(0)->Id(), "email");
}

TEST_F(PageScriptTest, AfterARunawayScriptThePageIsDeadUntilReloaded) {
  // Stopping the runaway ends the page, so every later call fails within a second instead of
  // waiting on the dead renderer.
  ASSERT_EQ(RunScript("for (;;) {}", 300ms), "Run: Script timed out after 0.3 seconds");
  QElapsedTimer clock;
  clock.start();
  EXPECT_THROW(browser_->CurrentDocument(), Error);
  EXPECT_THROW(document_->Inputs(), Error);
  EXPECT_LT(clock.elapsed(), 1000);

  // A new load through the same driver makes the same browser object readable again.
  driver_.Load(FixtureServer::Instance().Url("login.html"));
  EXPECT_EQ(browser_->CurrentDocument()->Inputs()->Item(0)->Id(), "user");
}

// Chromium may put pages of one site into one render process: stopping a
// runaway script must not end the other page.
TEST_F(PageScriptTest, ARunawayScriptEndsOnlyItsOwnPage) {
  // A second page on the same origin. After the runaway script is stopped, it still has a render
  // process and keeps the value typed into it.
  PageDriver other;
  other.Load(FixtureServer::Instance().Url("login.html"));
  other.Eval("document.getElementById('user').value = 'typed by hand'");
  ASSERT_EQ(RunScript("for (;;) {}", 300ms), "Run: Script timed out after 0.3 seconds");
  EXPECT_NE(other.Page()->renderProcessPid(), 0);
  EXPECT_EQ(other.Text("document.getElementById('user').value"), "typed by hand");
}

// A document that no script engine can reach.
class OtherDocument : public Document {
 public:
  std::string Url() override { return "about:blank"; }
  std::shared_ptr<korvane::html::InputCollection> Inputs() override { return nullptr; }
  std::shared_ptr<korvane::html::InputCollection> Buttons() override { return nullptr; }
  std::shared_ptr<korvane::html::FrameCollection> Frames() override { return nullptr; }
  void FillCommonFields(const std::vector<std::string>&) override {}
  std::string Cookie() override { return ""; }
  void Flush() override {}
};

// A null document, and a document that is not page-backed, both run in the plain engine, where
// document is null. Touching a member of it then fails with TypeError.
TEST(ScriptFactoryTest, WithoutAPageDocumentTheScriptRunsWithoutAPageAndDocumentIsNull) {
  const std::string body =
      "if (typeof window != 'undefined') throw new Error('ran in a page');"
      "if (document !== null) throw new Error('document is not null');";
  ScriptRunner runner;
  EXPECT_EQ(runner.Run(nullptr, body), "");
  EXPECT_EQ(runner.Run(std::make_shared<OtherDocument>(), body), "");
  EXPECT_EQ(runner.Run(nullptr, "document.forms;").rfind("Run: TypeError", 0), 0u);
}

}  // namespace
