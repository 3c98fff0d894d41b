// The bar's commands against the in-memory page and a real settings file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bar/commands/BarCommandNames.h"
#include "bar/commands/BarCommandSource.h"
#include "bar/commands/BarCommands.h"
#include "fakes/FakeDocument.h"
#include "fakes/FakeScriptFactory.h"
#include "fakes/FakeWebBrowser.h"
#include "options_dialog/TfrmOptions.h"
#include "platform/shell/Clipboard.h"
#include "platform/ui/CommandQueue.h"
#include "settings/SettingsFile.h"
#include "settings/SiteLookup.h"
#include "support/SettingsFixture.h"

namespace korvane::bar {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The page the host browser shows: a query with an encoded non-ASCII letter
// and blank, as the browser gives addresses.
constexpr const char* kPage = "http://a.example/login?from=j%C3%BCrgen%20k";
constexpr const char* kPageNoQuery = "http://a.example/login";
constexpr const char* kElsewhere = "http://b.example/";
const std::string kNoRecordMessage =
    std::string("box No information stored for ") + kPage + ". Only default values loaded";

std::string SettingsText(const std::string& sites) {
  return "<korvane><sites>" + sites + "</sites><options/></korvane>";
}

std::string Site(const std::string& url, const std::string& inner = "",
                 const std::string& extra = "") {
  const std::string head =
      "<site url=\"" + url + "\" host=\"" + url.substr(0, url.find('?')) + "\"" + extra;
  return inner.empty() ? head + "/>" : head + ">" + inner + "</site>";
}

std::string UserRecord(const std::string& value) {
  return "<inbox id=\"user\" name=\"user\" value=\"" + value + "\" type=\"TEXT\"/>";
}

// Boxes are recorded and noted in the page's event log, so that their order
// against the page's writes and flushes shows. The confirmation is answered
// as told, after `meanwhile` ran: what another program does while the user
// reads the question.
class PageLoggingDialogs : public ui::ScriptedDialogs {
 public:
  explicit PageLoggingDialogs(std::shared_ptr<fakes::EventLog> log) : log_(std::move(log)) {}
  void Message(const std::string& caption, const std::string& text, ui::Icon icon) override {
    log_->push_back("box " + text);
    ScriptedDialogs::Message(caption, text, icon);
  }
  bool AskYesNo(const std::string& caption, const std::string& text, ui::Icon icon) override {
    log_->push_back("ask " + text);
    if (meanwhile) meanwhile();
    QueueAnswers({answer});
    return ScriptedDialogs::AskYesNo(caption, text, icon);
  }
  std::string answer = "No";
  std::function<void()> meanwhile;

 private:
  std::shared_ptr<fakes::EventLog> log_;
};

// The options dialog as the commands opened it.
struct OpenedDialog {
  QWidget* owner = nullptr;
  std::shared_ptr<html::Document> document;
  std::uint8_t mode = 0;
  int stopsBefore = 0;
  bool sawOtherProgramsSite = false;
};

class BarCommandsTest : public test::SettingsFixture {
 protected:
  BarCommandsTest() {
    ui::InstallDialogs(&boxes);
    script::InstallScriptFactory(&scripts);
    shell::InstallClipboard(&clipboard);
    scripts.SetLog(page->SharedLog());
    page->LogFlushes();
  }
  ~BarCommandsTest() override {
    settings::SettingsShutdown();
    script::InstallScriptFactory(nullptr);
    shell::InstallClipboard(nullptr);
  }

  void Start(const std::string& sites) {
    WriteSettings(SettingsText(sites));
    settings::SettingsStartup();
  }

  BarCommandHost Host() {
    BarCommandHost host;
    host.browser = &browser;
    host.owner = &owner;
    host.openOptions = [this](QWidget* dialogOwner, std::shared_ptr<html::Document> document,
                              std::uint8_t mode) {
      opened.push_back({dialogOwner, std::move(document), mode, browser.Stops(),
                        static_cast<bool>(settings::FindSite(kElsewhere, false, false))});
      return dialogSaves;
    };
    host.showStatus = [this](const std::string& text) {
      if (!text.empty()) statuses.push_back(text);
    };
    return host;
  }

  void Run(std::int32_t number) {
    BarCommandHost host = Host();
    RunBarCommand(number, host);
  }

  const fakes::EventLog& Log() const { return page->Log(); }
  // "caption: text" of each box shown.
  std::vector<std::string> Shown() const {
    std::vector<std::string> texts;
    for (const ui::ShownBox& box : boxes.Shown()) texts.push_back(box.caption + ": " + box.text);
    return texts;
  }

  std::shared_ptr<fakes::FakeDocument> page = std::make_shared<fakes::FakeDocument>(kPage);
  fakes::FakeWebBrowser browser{page};
  PageLoggingDialogs boxes{page->SharedLog()};
  fakes::FakeScriptFactory scripts;
  shell::RecordingClipboard clipboard;
  QWidget owner;
  std::vector<OpenedDialog> opened;
  bool dialogSaves = false;           // what the user does in the options dialog
  std::vector<std::string> statuses;  // the bar's lines, "" left out
};

// SAVEURL and OPTIONS read what another program saved before they open;
// VIEWCOOKIES does not. Each stops the page's loading first.
TEST_F(BarCommandsTest, DialogCommandsOpenTheirModeOnTheStoppedPage) {
  struct Case {
    std::int32_t number;
    std::uint8_t mode;
    bool ageCheck;
  };
  for (const Case& test : {Case{kSaveUrl, options_dialog::kModeSaveUrl, true},
                           Case{kOptions, options_dialog::kModeAll, true},
                           Case{kViewCookies, options_dialog::kModeCookieInfo, false}}) {
    SCOPED_TRACE(test.number);
    Start(Site(kPage));
    WriteSettings(SettingsText(Site(kPage) + Site(kElsewhere)));
    opened.clear();
    const int stops = browser.Stops();
    Run(test.number);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].mode, test.mode);
    EXPECT_EQ(opened[0].owner, &owner);
    EXPECT_EQ(opened[0].document, page);
    EXPECT_EQ(opened[0].stopsBefore, stops + 1);
    EXPECT_EQ(opened[0].sawOtherProgramsSite, test.ageCheck);
    EXPECT_THAT(boxes.Shown(), IsEmpty());
    settings::SettingsShutdown();
  }
}

// The real opener shows the dialog modally, owned by the bar, and nothing
// of it is left once it is closed.
TEST_F(BarCommandsTest, TheRealDialogIsModalAndDestroyedWhenClosed) {
  Start(Site(kPage));
  std::uint8_t modeShown = 0;
  QWidget* parentShown = nullptr;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    auto* dialog = dynamic_cast<options_dialog::TfrmOptions*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    modeShown = dialog->Mode();
    parentShown = dialog->parentWidget();
    dialog->reject();
  });
  closer.start(10);
  BarCommandHost host = Host();
  host.openOptions = ModalOptionsDialog();
  RunBarCommand(kOptions, host);
  EXPECT_EQ(modeShown, options_dialog::kModeAll);
  EXPECT_EQ(parentShown, &owner);
  EXPECT_THAT(owner.findChildren<QDialog*>(), IsEmpty());
}

// The page is filled and every write has reached it before the message,
// which names the address read before the fill, query and all: the site's
// script may take the page elsewhere (here to a page with a record of its
// own), and the message still tells of the page that was filled.
TEST_F(BarCommandsTest, LoadUrlFillsThenTellsOfAPageWithoutItsOwnRecord) {
  page->AddInput({.type = "text", .id = "user", .name = "user"});
  struct Case {
    std::string sites;
    std::vector<std::string> log;
  };
  const std::string script = " oncomplete=\"go()\"";
  const std::vector<Case> cases = {
      {Site(kPage, UserRecord("own")), {"set user=own", "flush"}},
      {Site(kPageNoQuery, UserRecord("default"), " default=\"-1\"" + script) +
           Site(kElsewhere, UserRecord("elsewhere")),
       {"set user=default", "script iekorvane", "flush", kNoRecordMessage}},
  };
  scripts.OnRun([this](fakes::ScriptRun&) { page->SetUrl(kElsewhere); });
  for (const Case& test : cases) {
    SCOPED_TRACE(test.sites);
    Start(test.sites);
    page->SetUrl(kPage);
    page->Elements()[0]->SetValue("");
    page->SharedLog()->clear();
    Run(kLoadUrl);
    EXPECT_THAT(Log(), ElementsAreArray(test.log));
    settings::SettingsShutdown();
  }
}

// Asked twice over a wait for the user: once before the question, once
// after, under the lock, with another program's changes read first.
TEST_F(BarCommandsTest, DeleteUrlAsksAndRemovesTheRecordStillThere) {
  const std::string other = Site(kElsewhere);
  const std::string ours = Site(kPage);
  const std::string defaultOnly = Site(kPageNoQuery, "", " default=\"-1\"");
  const std::string ask = std::string("ask ") + kDeleteQuestion;
  const std::string nothing = std::string("box ") + kNothingToDelete;
  struct Case {
    const char* what;
    std::string sites;
    std::string answer;
    std::string meanwhile;  // the file another program saves during the question
    std::vector<std::string> log;
    std::string file;
  };
  const std::vector<Case> cases = {
      {"default record only", defaultOnly + other, "Yes", "", {nothing}, defaultOnly + other},
      {"No", ours + other, "No", "", {ask}, ours + other},
      {"Yes", other + ours, "Yes", "", {ask}, other},
      {"gone meanwhile", ours + other, "Yes", other, {ask, nothing}, other},
      {"added meanwhile", ours, "Yes", ours + other + defaultOnly, {ask}, other + defaultOnly},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    Start(test.sites);
    page->SharedLog()->clear();
    boxes.ClearShown();
    boxes.answer = test.answer;
    boxes.meanwhile = [&] {
      if (!test.meanwhile.empty()) WriteSettings(SettingsText(test.meanwhile));
    };
    Run(kDeleteUrl);
    EXPECT_THAT(Log(), ElementsAreArray(test.log));
    EXPECT_EQ(ReadSettings(), SettingsText(test.file));
    settings::SettingsShutdown();
  }
  // The question's own form.
  boxes.ClearShown();
  Start(ours);
  Run(kDeleteUrl);
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].kind, "yesno");
  EXPECT_EQ(boxes.Shown()[0].caption, kDeleteCaption);
  EXPECT_EQ(boxes.Shown()[0].icon, ui::Icon::None);
}

// The file cannot be written: memory goes back to what the file holds and
// the save's error ends the command.
TEST_F(BarCommandsTest, DeleteUrlWhoseSaveFailsKeepsTheRecord) {
  Start(Site(kPage));
  const std::string before = ReadSettings();
  boxes.answer = "Yes";
  const std::filesystem::path folder = std::filesystem::path(env.SettingsFile()).parent_path();
  std::filesystem::permissions(
      folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  EXPECT_THROW(Run(kDeleteUrl), std::exception);
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
  EXPECT_EQ(ReadSettings(), before);
  EXPECT_TRUE(settings::FindSite(kPage, false, false));
}

// The help page is a file of the installation folder, whatever its name
// holds; the host browser goes there, the page is not read.
TEST_F(BarCommandsTest, ShowHelpNavigatesTheHostToTheHelpPage) {
  Start("");
  for (const auto& [folder, address] :
       {std::pair{"/opt/IE Korvane #2?%",
                  "file:///opt/IE%20Korvane%20%232%3F%25/HTML/helpeng.html"},
        std::pair{"/opt/korvane/", "file:///opt/korvane/HTML/helpeng.html"},
        std::pair{"", "file:///HTML/helpeng.html"}}) {
    settings::InstallDir = folder;
    Run(kShowHelp);
    EXPECT_EQ(browser.Navigations().back(), address);
  }
  EXPECT_EQ(browser.DocumentReads(), 0);
  EXPECT_THAT(Log(), IsEmpty());
}

TEST_F(BarCommandsTest, GenPwdFillsTheEmptyPasswordInputs) {
  Start("");
  page->AddInput({.type = "password", .id = "new"});
  page->AddInput({.type = "password", .id = "old", .value = "kept"});
  page->AddInput({.type = "password", .id = "again"});
  Run(kGenPwd);
  const std::string password = page->Elements()[0]->CurrentValue();
  EXPECT_EQ(password.size(), 10u);
  EXPECT_THAT(Log(), ElementsAre("set new=" + password, "set again=" + password, "flush"));
  EXPECT_EQ(page->Elements()[1]->CurrentValue(), "kept");
  EXPECT_EQ(clipboard.Text(), password);
  EXPECT_THAT(statuses, ElementsAre("A new password is in 2 inputs and on the clipboard. It is "
                                    "taken off the clipboard in 30 seconds."));
}

TEST(PasswordStatusText, SaysWhereTheNewPasswordWent) {
  const struct {
    formfill::GeneratedPasswordResult result;
    const char* text;
  } cases[] = {
      {{1, true},
       "A new password is in 1 input and on the clipboard. It is taken off the clipboard in 30 "
       "seconds."},
      {{3, false}, "A new password is in 3 inputs."},
      {{0, true},
       "No empty password input here; the new password is on the clipboard. It is taken off the "
       "clipboard in 30 seconds."},
      {{0, false}, "No empty password input here, so no new password."},
  };
  for (const auto& c : cases) EXPECT_EQ(PasswordStatusText(c.result), c.text);
}

// Save and Delete say in the bar what they did, and only when they did it;
// the line of the last command goes when the next starts.
TEST_F(BarCommandsTest, SaveLoadAndDeleteSayWhatTheyDidInTheBar) {
  Start(Site(kPage, UserRecord("alice")));
  Run(kSaveUrl);  // the user cancels
  dialogSaves = true;
  Run(kSaveUrl);
  Run(kLoadUrl);
  boxes.answer = "No";
  Run(kDeleteUrl);
  boxes.answer = "Yes";
  Run(kDeleteUrl);
  EXPECT_THAT(statuses, ElementsAre(kSavedStatus, kLoadedStatus, kDeletedStatus));
}

// The browser's own page for an address it could not open is no site's:
// the commands that save, fill or delete say so and touch nothing; Cookies
// and Help still work there.
TEST_F(BarCommandsTest, TheErrorPageIsNoSite) {
  Start(Site(kPage));
  const std::string before = ReadSettings();
  boxes.answer = "Yes";
  for (const char* address : {"data:text/html;charset=UTF-8,%3Chtml%3E%3Ctitle%3ECannot%20open",
                              "chrome-error://chromewebdata/"}) {
    SCOPED_TRACE(address);
    auto errorPage = std::make_shared<fakes::FakeDocument>(address);
    errorPage->AddInput({.type = "password", .id = "pw"});
    browser.Show(errorPage);
    boxes.ClearShown();
    opened.clear();
    for (std::int32_t number : {kSaveUrl, kLoadUrl, kDeleteUrl, kGenPwd, kOptions}) Run(number);
    EXPECT_THAT(boxes.Shown().size(), 5u);
    for (const ui::ShownBox& box : boxes.Shown()) EXPECT_EQ(box.text, kPageNotOpened);
    EXPECT_THAT(opened, IsEmpty());
    EXPECT_EQ(errorPage->Elements()[0]->CurrentValue(), "");
    Run(kViewCookies);
    EXPECT_EQ(opened.size(), 1u);
  }
  EXPECT_EQ(ReadSettings(), before);
  EXPECT_THAT(statuses, IsEmpty());
}

// The fill that starts by itself runs only with the "Autoload" option on (a
// hand-edited value that is no truth is off), and never says a word: not on
// the error page either. The address it starts on is a site's page, and
// not the help page.
TEST_F(BarCommandsTest, TheAutomaticFillRunsOnlyWithItsOptionOn) {
  page->AddInput({.type = "text", .id = "user", .name = "user"});
  struct Case {
    std::string options;
    bool on;
  };
  for (const Case& test :
       {Case{"<options/>", true}, Case{"<options Autoload=\"-1\"/>", true},
        Case{"<options Autoload=\"0\"/>", false}, Case{"<options Autoload=\"maybe\"/>", false}}) {
    SCOPED_TRACE(test.options);
    WriteSettings("<korvane><sites>" + Site(kPage, UserRecord("own")) + "</sites>" + test.options +
                  "</korvane>");
    settings::SettingsStartup();
    page->Elements()[0]->SetValue("");
    EXPECT_EQ(AutoloadOn(), test.on);
    BarCommandHost host = Host();
    RunAutomaticFill(host);
    EXPECT_EQ(page->Elements()[0]->CurrentValue(), test.on ? "own" : "");
    page->SetUrl("chrome-error://chromewebdata/");
    page->Elements()[0]->SetValue("");
    RunAutomaticFill(host);
    EXPECT_EQ(page->Elements()[0]->CurrentValue(), "");
    page->SetUrl(kPage);
    settings::SettingsShutdown();
  }
  EXPECT_THAT(Shown(), IsEmpty());
  EXPECT_THAT(statuses, IsEmpty());

  EXPECT_TRUE(StartsAutomaticFill(QUrl(kPage)));
  EXPECT_TRUE(StartsAutomaticFill(QUrl("file:///home/u/form.html")));
  EXPECT_FALSE(StartsAutomaticFill(QUrl("about:blank")));
  EXPECT_FALSE(StartsAutomaticFill(QUrl("chrome-extension://x/popup.html")));
  EXPECT_FALSE(StartsAutomaticFill(QUrl(QString::fromStdString(HelpPageAddress()))));
}

// A site that gave no browser: the commands say so and touch nothing, and
// VIEWSOURCES stays silent, with or without a browser.
TEST_F(BarCommandsTest, WithoutABrowserTheCommandsSaySoAndTouchNothing) {
  Start(Site(kPage));
  const std::string before = ReadSettings();
  boxes.answer = "Yes";
  for (std::int32_t number = kSaveUrl; number <= kGenPwd; ++number) {
    boxes.ClearShown();
    BarCommandHost host = Host();
    host.browser = nullptr;
    RunBarCommand(number, host);
    if (number == kViewSources) {
      EXPECT_THAT(boxes.Shown(), IsEmpty());
    } else {
      ASSERT_EQ(boxes.Shown().size(), 1u) << number;
      EXPECT_EQ(boxes.Shown()[0].text, kNoBrowser);
      EXPECT_EQ(boxes.Shown()[0].caption, ui::kAppTitle);
    }
  }
  EXPECT_THAT(opened, IsEmpty());
  EXPECT_EQ(ReadSettings(), before);
  EXPECT_EQ(clipboard.Writes(), 0);

  boxes.ClearShown();
  Run(kViewSources);
  EXPECT_EQ(browser.DocumentReads() + browser.Stops(), 0);
  EXPECT_THAT(boxes.Shown(), IsEmpty());
}

// Turns the top-level event loop until the process's queue is empty.
void RunQueuedCommands() {
  ui::CommandQueue& queue = ui::ProcessCommandQueue();
  QDeadlineTimer deadline(5000);
  while ((queue.Running() || queue.Waiting() > 0) && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_EQ(queue.Waiting(), 0u);
}

// The page's call only asks: every command starts after it has returned,
// in the order asked, with its host taken when it starts.
TEST_F(BarCommandsTest, InvokeAnswersAtOnceAndTheCommandsRunAfterwardsInOrder) {
  Start("");
  settings::InstallDir = "/opt/korvane";
  std::vector<std::int32_t> started;
  BarCommandSource source([&] {
    BarCommandHost host = Host();
    started.push_back(static_cast<std::int32_t>(browser.Navigations().size()));
    return host;
  });
  for (std::int32_t number : {-1, 0, 3, 12, 0x7FFFFFFF})
    EXPECT_EQ(BarBrowserInvoke(number, source), com::E_NOTIMPL) << number;
  for (std::int32_t number : {kShowHelp, kViewSources, kShowHelp})
    EXPECT_EQ(BarBrowserInvoke(number, source), com::S_OK) << number;
  EXPECT_THAT(started, IsEmpty());
  EXPECT_THAT(browser.Navigations(), IsEmpty());
  RunQueuedCommands();
  // Each host was taken when its command started, after the ones before ran.
  EXPECT_THAT(started, ElementsAre(0, 1, 1));
  EXPECT_EQ(browser.Navigations().size(), 2u);
}

// The bar window goes: what it asked for and what has not started never
// runs, and later calls are answered without running anything.
TEST_F(BarCommandsTest, CommandsOfAGoneWindowNeverStart) {
  Start("");
  int hosts = 0;
  {
    BarCommandSource source([&] {
      ++hosts;
      return Host();
    });
    EXPECT_EQ(BarBrowserInvoke(kShowHelp, source), com::S_OK);
    source.Cancel();
    EXPECT_EQ(BarBrowserInvoke(kShowHelp, source), com::S_OK);
    BarCommandSource second([&] {
      ++hosts;
      return Host();
    });
    EXPECT_EQ(BarBrowserInvoke(kGenPwd, second), com::S_OK);
  }
  RunQueuedCommands();
  EXPECT_EQ(hosts, 0);
  EXPECT_THAT(browser.Navigations(), IsEmpty());
  EXPECT_EQ(clipboard.Writes(), 0);
}

// A command's error never reaches the page's call: the queue shows it. Writes
// that never reached the page are such an error, told instead of the
// command's message.
TEST_F(BarCommandsTest, ACommandsErrorIsShownNotAnsweredToThePage) {
  Start(Site(kPageNoQuery, UserRecord("default"), " default=\"-1\""));
  page->AddInput({.type = "text", .id = "user", .name = "user"});
  page->FailOn(fakes::FakeDocument::Member::Flush);
  fakes::FakeWebBrowser blank;
  int hosts = 0;
  BarCommandSource source([&] {
    BarCommandHost host = Host();
    if (hosts++ == 0) host.browser = &blank;
    return host;
  });
  EXPECT_EQ(BarBrowserInvoke(kSaveUrl, source), com::S_OK);
  EXPECT_EQ(BarBrowserInvoke(kLoadUrl, source), com::S_OK);
  RunQueuedCommands();
  EXPECT_THAT(Shown(), ElementsAre("Error: The browser shows no page.",
                                   "Error: The values did not reach the page."));
  EXPECT_THAT(opened, IsEmpty());
}

}  // namespace
}  // namespace korvane::bar
