// The bar's commands on real pages, asked for as the bar page asks: through
// the dispatch, run from the event loop once the call has returned.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QWebEnginePage>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FixtureServer.h"
#include "PageDriver.h"
#include "bar/commands/BarCommandNames.h"
#include "bar/commands/BarCommandSource.h"
#include "bar/commands/BarCommands.h"
#include "options_dialog/TfrmOptions.h"
#include "platform/html/WebEnginePage.h"
#include "platform/script/QtScriptControlFactory.h"
#include "platform/ui/CommandQueue.h"
#include "settings/SettingsFile.h"
#include "settings/SiteLookup.h"
#include "support/SettingsFixture.h"

namespace korvane::bar {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class BarCommandsE2ETest : public test::SettingsFixture {
 protected:
  BarCommandsE2ETest() {
    script::InstallScriptFactory(&scripts_);
    settings::SettingsStartup();
  }
  ~BarCommandsE2ETest() override {
    source_.Cancel();
    browser_.reset();
    settings::SettingsShutdown();
    script::InstallScriptFactory(nullptr);
  }

  void Open(const QUrl& url) {
    driver_.Load(url);
    if (!browser_) browser_ = std::make_unique<html::WebEngineBrowser>(driver_.Page());
  }

  // Asks for the commands as the bar page does, then lets them run.
  void Ask(std::initializer_list<std::int32_t> numbers) {
    for (std::int32_t number : numbers) ASSERT_EQ(BarBrowserInvoke(number, source_), com::S_OK);
    ui::CommandQueue& queue = ui::ProcessCommandQueue();
    QDeadlineTimer deadline(20000);
    while ((queue.Running() || queue.Waiting() > 0) && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }

  std::string Eval(const QString& expression) { return driver_.Text(expression).toStdString(); }

  // The real dialog, driven without its modal loop: `answer` plays the
  // user, then it is destroyed.
  void OpenDialog(QWidget* owner, std::shared_ptr<html::Document> document, std::uint8_t mode) {
    options_dialog::TfrmOptions dialog(owner);
    dialog.SetDocument(std::move(document));
    dialog.SetMode(mode);
    dialog.FormShow();
    modes_.push_back(mode);
    if (answer_) answer_(dialog);
  }

  script::QtScriptControlFactory scripts_;
  PageDriver driver_;
  std::unique_ptr<html::WebEngineBrowser> browser_;
  std::vector<std::uint8_t> modes_;
  std::function<void(options_dialog::TfrmOptions&)> answer_;
  BarCommandSource source_{[this] {
    BarCommandHost host;
    host.browser = browser_.get();
    host.openOptions = [this](QWidget* owner, std::shared_ptr<html::Document> document,
                              std::uint8_t mode) {
      OpenDialog(owner, std::move(document), mode);
      return false;
    };
    return host;
  }};
};

// The browser's address, the document's and the page's own location.href
// agree, blanks and letters beyond ASCII percent-encoded alike, in the path
// (moved there by the page's script), the query and the fragment.
TEST_F(BarCommandsE2ETest, TheAddressHasOneFormEverywhere) {
  for (const char* moveTo : {"", "/a päge/ü x.html", "?q=a+b%2Fc d&ü=ß", "#Teil Zwö"}) {
    SCOPED_TRACE(moveTo);
    Open(FixtureServer::Instance().Url(QStringLiteral("login.html")));
    Eval(QStringLiteral("history.replaceState(null, '', %1)")
             .arg(QString::fromUtf8(QJsonDocument(QJsonArray{QString::fromUtf8(moveTo)})
                                        .toJson(QJsonDocument::Compact))
                      .mid(1)
                      .chopped(1)));
    QDeadlineTimer deadline(5000);
    while (*moveTo != 0 && driver_.Page()->url().path() == QStringLiteral("/login.html") &&
           driver_.Page()->url().query().isEmpty() && !driver_.Page()->url().hasFragment() &&
           !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const std::string href = Eval(QStringLiteral("location.href"));
    EXPECT_EQ(browser_->Address(), href);
    EXPECT_EQ(browser_->CurrentDocument()->Url(), href);
    EXPECT_EQ(href.find(' '), std::string::npos);
    if (*moveTo != 0) {
      EXPECT_NE(href.find("%C3%"), std::string::npos) << href;
    }
  }
}

// An address with blanks and letters beyond ASCII in its query: saved under
// the form location.href gives, and found again by LOADURL after a reload.
TEST_F(BarCommandsE2ETest, SavedThroughTheBarAndLoadedBackAfterAReload) {
  const QUrl url = FixtureServer::Instance().Url(QStringLiteral("login.html?who=Jürgen Ølund&n=1"));
  Open(url);
  const std::string href = Eval(QStringLiteral("location.href"));
  EXPECT_EQ(browser_->Address(), href);
  EXPECT_EQ(browser_->CurrentDocument()->Url(), href);
  EXPECT_NE(href.find("J%C3%BCrgen%20%C3%98lund"), std::string::npos) << href;

  Eval(QStringLiteral("user.value = 'alice'; pass.value = 's3cret'"));
  std::string address;
  answer_ = [&](options_dialog::TfrmOptions& dialog) {
    address = dialog.memURL->toPlainText().toStdString();
    EXPECT_TRUE(dialog.btnOkClick());
  };
  Ask({kSaveUrl});
  EXPECT_THAT(modes_, ElementsAre(options_dialog::kModeSaveUrl));
  EXPECT_EQ(address, href);
  EXPECT_TRUE(settings::FindSite(href, false, false));

  Open(url);
  EXPECT_EQ(Eval(QStringLiteral("user.value + '|' + pass.value")), "|");
  Ask({kLoadUrl});
  EXPECT_EQ(Eval(QStringLiteral("user.value + '|' + pass.value")), "alice|s3cret");
  EXPECT_THAT(Boxes(), IsEmpty());

  // Another query is another page: filled by no record of its own, and told
  // so with its whole address.
  Open(FixtureServer::Instance().Url(QStringLiteral("login.html?who=Zoë")));
  Ask({kLoadUrl});
  EXPECT_THAT(Boxes(),
              ElementsAre("IE Korvane: No information stored for " +
                          Eval(QStringLiteral("location.href")) + ". Only default values loaded"));
}

TEST_F(BarCommandsE2ETest, GenPwdFillsTheEmptyPasswordInputs) {
  Open(FixtureServer::Instance().Url(QStringLiteral("register.html")));
  Ask({kGenPwd});
  const std::string password = Eval(QStringLiteral("pw1.value"));
  EXPECT_EQ(password.size(), 10u);
  EXPECT_EQ(Eval(QStringLiteral("pw2.value")), password);
  EXPECT_THAT(Boxes(), IsEmpty());
}

// The help page of an installation folder whose name holds a blank and "#".
TEST_F(BarCommandsE2ETest, ShowHelpNavigatesTheHostToTheInstalledHelpPage) {
  Open(FixtureServer::Instance().Url(QStringLiteral("login.html")));
  const std::string folder = env.Root() + "/IE Korvane #1";
  std::filesystem::create_directories(folder + "/HTML");
  std::filesystem::copy_file(KORVANE_FIXTURES_DIR "/../../HTML/helpeng.html",
                             folder + "/HTML/helpeng.html");
  settings::InstallDir = folder;
  const int loads = driver_.Loads();
  Ask({kShowHelp});
  ASSERT_TRUE(driver_.WaitForLoad(loads));
  EXPECT_EQ(driver_.Page()->url(), QUrl::fromLocalFile(QString::fromStdString(folder) +
                                                       QStringLiteral("/HTML/helpeng.html")));
  EXPECT_EQ(Eval(QStringLiteral("document.querySelector('h1').textContent")), "IE Korvane");
}

// The bar page: eight controls in one row within the bar's 26 pixels, each
// calling its command on the external object without waiting.
TEST_F(BarCommandsE2ETest, TheBarPageCallsEachCommandFromItsOwnControl) {
  driver_.Load(
      QUrl::fromLocalFile(QStringLiteral(KORVANE_FIXTURES_DIR "/../../HTML/dororeraz.html")));
  Eval(QStringLiteral(
      "window.calls = [];"
      "window.external = new Proxy({}, {get: (t, name) => () => calls.push(name)});"
      "document.querySelectorAll('button').forEach((b) => b.click()); calls.join()"));
  EXPECT_EQ(Eval(QStringLiteral("calls.sort().join()")),
            "DELETEURL,GENPWD,LOADURL,OPTIONS,SAVEURL,SHOWHELP,VIEWCOOKIES,VIEWSOURCES");
  EXPECT_EQ(Eval(QStringLiteral("String(Math.max(...[...document.querySelectorAll('button')]"
                                ".map((b) => b.getBoundingClientRect().bottom)) <= 26)")),
            "true");
  EXPECT_EQ(Eval(QStringLiteral("[...document.querySelectorAll('button')]"
                                ".filter((b) => !b.title || !b.textContent.trim()).length")),
            "0");
}

}  // namespace
}  // namespace korvane::bar
