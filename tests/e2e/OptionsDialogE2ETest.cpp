// The options dialog on real pages: capture with OK, fill back, and the
// Test button's script in the page.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <QComboBox>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QWebEnginePage>

#include "FixtureServer.h"
#include "PageDriver.h"
#include "formfill/PageFill.h"
#include "options_dialog/TfrmOptions.h"
#include "platform/html/WebEnginePage.h"
#include "platform/script/QtScriptControlFactory.h"
#include "settings/SettingsFile.h"
#include "settings/SiteLookup.h"
#include "support/SettingsFixture.h"

namespace korvane::options_dialog {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Each test owns one page driver, a browser wrapper bound to that driver's page, and the dialog
// under test. The script factory stays installed for the fixture's whole life, so the dialog's
// Test button has an engine to run scripts on.
class OptionsDialogE2ETest : public test::SettingsFixture {
 protected:
  // The script factory is installed before settings start up, and the destructor undoes the two
  // steps in reverse order.
  OptionsDialogE2ETest() {
    script::InstallScriptFactory(&scripts_);
    settings::SettingsStartup();
  }
  // The dialog and the browser are reset first, ahead of settings shutdown and the removal of the
  // factory, which is the reverse of how they were built.
  ~OptionsDialogE2ETest() override {
    dialog_.reset();
    browser_.reset();
    settings::SettingsShutdown();
    script::InstallScriptFactory(nullptr);
  }

  // The old browser is dropped before loading, because it wraps the page that is about to be
  // replaced. The URL is returned as text, the same form the navigation test later passes to
  // FindSite.
  std::string Open(const char* file) {
    browser_.reset();
    const QUrl url = FixtureServer::Instance().Url(file);
    driver_.Load(url);
    browser_ = std::make_unique<html::WebEngineBrowser>(driver_.Page());
    return url.toString().toStdString();
  }
  // Each call builds a new dialog and replaces any earlier one. FormShow comes last, after the
  // document and the mode it shows have been set.
  TfrmOptions& Dialog(std::uint8_t mode) {
    dialog_ = std::make_unique<TfrmOptions>();
    dialog_->SetDocument(browser_->CurrentDocument());
    dialog_->SetMode(mode);
    dialog_->FormShow();
    return *dialog_;
  }
  // "+" before ticked rows, then id|type|saved value|form.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    // Columns 0, 2, 3 and 5 are read. For example, a ticked row with id user, type text, value
    // alice and form login.asp reads "+user|text|alice|login.asp".
    for (int i = 0; i < dialog_->lvInputs->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* item = dialog_->lvInputs->topLevelItem(i);
      rows.push_back(((item->checkState(0) == Qt::Checked ? "+" : "") + item->text(0) + "|" +
                      item->text(2) + "|" + item->text(3) + "|" + item->text(5))
                         .toStdString());
    }
    return rows;
  }
  // The value is set through page script, so the dialog reads it as text the page holds. The
  // assignment expression returns the text that was written.
  std::string Type(const char* id, const char* text) {
    return driver_.Text(QStringLiteral("document.getElementById('%1').value = '%2'").arg(id, text))
        .toStdString();
  }

  // Members are destroyed in reverse order, so the page driver outlives the browser that wraps its
  // page.
  script::QtScriptControlFactory scripts_;
  PageDriver driver_;
  std::unique_ptr<html::WebEngineBrowser> browser_;
  std::unique_ptr<TfrmOptions> dialog_;
};

// The test types into the login page, saves with OK, then reloads and fills from the saved
// settings. Both typed values come back, and the chosen help button is clicked, which the page
// reports in its status input.
TEST_F(OptionsDialogE2ETest, CapturedInputsComeBackWithTheFill) {
  Open("login.html");
  Type("user", "alice");
  Type("pass", "s3cret");
  Dialog(kModeSaveUrl);
  // The password shows as dots; the empty search input is not proposed.
  EXPECT_THAT(Rows(), ElementsAre("+user|text|alice|login.asp",
                                  "+pass|password|\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF|login.asp",
                                  "go|submit|  Log in  |login.asp", "help|button| Help\t|login.asp",
                                  "map|image||login.asp", "q|text||", "status|hidden||"));
  // The link list opens with an empty entry, so index 2 is help: empty, go, help, map.
  ASSERT_EQ(dialog_->cbxLinks->count(), 4);  // go, help, map
  dialog_->cbxLinks->setCurrentIndex(2);
  ASSERT_TRUE(dialog_->btnOkClick());
  // The saved link holds the trimmed caption "Help", though the row showed " Help\t".
  EXPECT_THAT(ReadSettings(),
              HasSubstr("<autolink id=\"help\" name=\"help\" text=\"Help\" type=\"button\""));

  // A fresh load means the fill starts from an empty form. Flush sends the pending writes and the
  // click before the page is read back.
  Open("login.html");
  formfill::FillPage(browser_->CurrentDocument(), false);
  browser_->Flush();
  EXPECT_EQ(driver_
                .Text("['user', 'pass', 'status'].map(id => "
                      "document.getElementById(id).value).join('|')")
                .toStdString(),
            "alice|s3cret|help clicked");
}

// Today's input types are listed as text and proposed for saving; other
// types stay as the page reports them.
TEST_F(OptionsDialogE2ETest, ModernInputTypesAreProposedAsText) {
  Open("modern-form.html");
  // Every input except the date input gets "1". The rows then show which types were listed as text
  // and ticked, while born keeps its own type and stays unticked.
  driver_.Eval(
      "for (const input of document.querySelectorAll('input'))"
      " if (input.type != 'date') input.value = '1'; 1");
  Dialog(kModeSaveUrl);
  EXPECT_THAT(Rows(), ElementsAre("+mail|text|1|register.php", "+phone|text|1|register.php",
                                  "+ext|text|1|register.php", "+holder|text|1|register.php",
                                  "+ccn|text|1|register.php", "+exp|text|1|register.php",
                                  "+q|text|1|register.php", "+site|text|1|register.php",
                                  "+zip|text|1|register.php", "born|date||register.php"));
}

// The sample page's BUTTON is offered with its caption, and the fill clicks
// it once the inputs are filled.
TEST_F(OptionsDialogE2ETest, AButtonElementIsOfferedAndClickedAfterTheFill) {
  // This page comes from the source tree as a local file rather than from the fixture server, and
  // its saved address is the fully encoded URL.
  const QUrl url = QUrl::fromLocalFile(KORVANE_SOURCE_DIR "/HTML/sample-login.html");
  // Same reload as Open, for a URL that does not come from the fixture server.
  const auto open = [&] {
    browser_.reset();
    driver_.Load(url);
    browser_ = std::make_unique<html::WebEngineBrowser>(driver_.Page());
  };
  open();
  Type("user", "alice");
  Dialog(kModeSaveUrl);
  const std::string address = url.toString(QUrl::FullyEncoded).toStdString();
  const std::string signIn =
      "Text: 'Sign in'; Name: 'signin'; ID: 'signin'; URL: '" + address + "'; Type: 'submit'";
  std::vector<std::string> candidates;
  for (int i = 0; i < dialog_->cbxLinks->count(); ++i)
    candidates.push_back(dialog_->cbxLinks->itemText(i).toStdString());
  // Only the BUTTON is offered after the empty entry. Its line carries the caption, name, id, page
  // address and submit type.
  ASSERT_THAT(candidates, ElementsAre("", signIn));
  dialog_->cbxLinks->setCurrentIndex(1);
  ASSERT_TRUE(dialog_->btnOkClick());

  open();
  // Records the user input's value at each click, proving the click comes once and after the fill.
  driver_.Eval(
      "window.clicks = [];"
      "document.getElementById('signin').addEventListener('click', () =>"
      " clicks.push(document.getElementById('user').value)); 1");
  formfill::FillPage(browser_->CurrentDocument(), false);
  browser_->Flush();
  EXPECT_EQ(driver_.Text("clicks.join('|')").toStdString(), "alice");
}

// After the Test button's script took the page with it (a runaway script
// ends the page's render process), OK says the page is gone.
TEST_F(OptionsDialogE2ETest, OkAfterThePageWentAwaySaysSo) {
  // The page's render process is killed directly, and the test waits at most five seconds for Qt
  // to report that it ended before pressing OK.
  Open("login.html");
  Dialog(kModeSaveUrl);
  QWebEnginePage* page = driver_.Page();
  const qint64 pid = page->renderProcessPid();
  ASSERT_GT(pid, 0);
  // The loop quits on termination or on the timer, whichever comes first, so a missed signal
  // cannot hang the test.
  QEventLoop ended;
  QObject::connect(page, &QWebEnginePage::renderProcessTerminated, &ended, &QEventLoop::quit);
  QTimer::singleShot(5000, &ended, &QEventLoop::quit);
  ::kill(static_cast<pid_t>(pid), SIGKILL);
  ended.exec();
  EXPECT_FALSE(dialog_->btnOkClick());
  // This assertion guards back(), which is undefined on an empty list.
  ASSERT_FALSE(dialogs.Shown().empty());
  EXPECT_EQ(dialogs.Shown().back().text,
            "The page is no longer available; the changes were not saved.");
}

// The Test button runs the completion script in the page at once. A script that navigates leaves
// the dialog on a URL the page no longer shows, so OK refuses, and after cancelling no site is
// stored.
TEST_F(OptionsDialogE2ETest, TestButtonRunsInThePageAndANavigationRefusesOk) {
  const std::string url = Open("login.html");
  Dialog(kModeSaveUrl);
  dialog_->memOnCompleteScript->setPlainText("document.getElementById('user').value = 'tested';");
  dialog_->Button1Click();
  EXPECT_EQ(driver_.Text("document.getElementById('user').value").toStdString(), "tested");

  // The load count is taken before the navigating script runs, so WaitForLoad waits for exactly
  // the load it starts.
  const int loads = driver_.Loads();
  dialog_->memOnCompleteScript->setPlainText("location.href = 'register.html';");
  dialog_->Button1Click();
  ASSERT_TRUE(driver_.WaitForLoad(loads));
  EXPECT_FALSE(dialog_->btnOkClick());
  ASSERT_FALSE(dialogs.Shown().empty());
  EXPECT_THAT(dialogs.Shown().back().text, HasSubstr("site URL was changed"));
  dialog_->reject();
  // OK was refused and the dialog rejected, so nothing was stored for the original URL.
  EXPECT_FALSE(settings::FindSite(url, false, false));
}

TEST_F(OptionsDialogE2ETest, CookiesOfThePageAreListed) {
  Open("login.html");
  driver_.Eval("document.cookie = 'lang=en'; document.cookie = 'theme=dark%20blue'; 1");
  // Cookie mode lists each cookie as a name and a value, and the encoded "%20" is shown decoded as
  // a space.
  Dialog(kModeCookieInfo);
  std::vector<std::string> rows;
  for (int i = 0; i < dialog_->lvCookie->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = dialog_->lvCookie->topLevelItem(i);
    rows.push_back((item->text(0) + "=" + item->text(1)).toStdString());
  }
  EXPECT_THAT(rows, ElementsAre("lang=en", "theme=dark blue"));
  // The profile outlives the test: later tests of this origin see no cookie.
  driver_.Eval("document.cookie = 'lang=; max-age=0'; document.cookie = 'theme=; max-age=0'; 1");
}

}  // namespace
}  // namespace korvane::options_dialog
