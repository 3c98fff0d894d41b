// The bar in a real browser window: registered in the registry stand-in,
// loaded from its module, its page's buttons acting on the page the window
// shows, as a user would press them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "EventLoopWaits.h"
#include "FixtureServer.h"
#include "bar/BandRegistration.h"
#include "browser/BandHost.h"
#include "browser/BrowserWindow.h"
#include "platform/registry/Registry.h"
#include "settings/SettingsFile.h"
#include "support/ScopedVariable.h"
#include "support/SettingsFixture.h"

namespace korvane::browser {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

using test::EvalIn;
using test::ScopedVariable;
using test::Settle;
using test::WaitFor;

// Plays the user of the modal dialogs a command opens: `act` gets each one
// found, from a timer, as a person's click comes from the window system.
class OnModalDialog {
 public:
  explicit OnModalDialog(std::function<void(QDialog&)> act) {
    QObject::connect(&timer_, &QTimer::timeout, [act = std::move(act)] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) act(*dialog);
    });
    timer_.start(50);
  }

 private:
  QTimer timer_;
};

const std::string kNothingToDelete = "message IE Korvane: No information stored. Nothing to delete";

std::string SettingsText(const std::vector<QUrl>& sites) {
  std::string text = "<korvane><sites>";
  for (const QUrl& site : sites) {
    const std::string url = site.toString(QUrl::FullyEncoded).toStdString();
    text += "<site url=\"" + url + "\" host=\"" + url +
            "\"><inbox id=\"user\" name=\"user\" value=\"alice\" type=\"TEXT\"/></site>";
  }
  return text + "</sites><options/></korvane>";
}

class BarInBrowserTest : public test::SettingsFixture {
 protected:
  void SetUp() override {
    RegisterInstallDir(KORVANE_SOURCE_DIR);
    bar::UpdateBandRegistration(true, {KORVANE_PROGRAM, KORVANE_BAND_MODULE});
    login = FixtureServer::Instance().Url("login.html");
  }

  // The module's store and dialogs end with its exit step, as when the
  // browser quits; the next test's module starts in that test's folders.
  // The engine frees a closed view's drawing surface from the event loop, so
  // the loop turns once more before the process may end.
  void TearDown() override {
    window.reset();
    Settle(300);
    UnloadBandModules();
  }

  // The answers the module's Yes/No boxes get, in order; before the bar is
  // first shown, when the module reads them.
  void Answer(const std::string& answers) { answers_.emplace("KORVANE_UI_ANSWERS", answers); }

  // Opens `page` with the bar shown and its page loaded.
  void OpenWithBar(const QUrl& page) {
    window = std::make_unique<BrowserWindow>();
    window->show();
    OpenPage(page);
    ASSERT_EQ(window->Bars().size(), 1u);
    ShowBar();
  }
  void OpenWithBar() { OpenWithBar(login); }

  void ShowBar() {
    window->ShowBar(0, true);
    ASSERT_TRUE(window->BandHosts()[0]->Shown());
    barView = qobject_cast<QWebEngineView*>(window->BandHosts()[0]->BandWindow());
    ASSERT_NE(barView, nullptr);
    ASSERT_TRUE(WaitFor([&] { return barView->title() == "IE Korvane"; }));
  }

  void OpenPage(const QUrl& page) {
    bool loaded = false;
    const QMetaObject::Connection done = QObject::connect(
        window->View(), &QWebEngineView::loadFinished, [&](bool ok) { loaded = ok; });
    window->Open(page);
    const bool finished = WaitFor([&] { return loaded; });
    QObject::disconnect(done);
    ASSERT_TRUE(finished) << page.toString().toStdString();
  }

  // The boxes the module showed, "kind caption: text" with " -> answer" for
  // those that ask.
  std::vector<std::string> ModuleBoxes() const {
    std::vector<std::string> boxes;
    std::istringstream lines(test::ReadTextFile(boxLog_));
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::string> fields;
      std::istringstream parts(line);
      for (std::string field; std::getline(parts, field, '\t');) fields.push_back(field);
      fields.resize(4);
      std::string box = fields[0] + " " + fields[1] + ": " + fields[2];
      if (fields[0] != "message") box += " -> " + fields[3];
      boxes.push_back(box);
    }
    return boxes;
  }
  bool WaitForBoxes(std::size_t count) {
    return WaitFor([&] { return ModuleBoxes().size() >= count; });
  }

  // Presses a button of the bar page; the page's script is not waited on.
  void Press(const char* caption) {
    barView->page()->runJavaScript(QStringLiteral("[...document.querySelectorAll('button')]"
                                                  ".find(b => b.textContent == '%1').click()")
                                       .arg(caption));
  }

  QString Value(const char* id) {
    return EvalIn(window->View()->page(),
                  QStringLiteral("document.getElementById('%1').value").arg(id))
        .toString();
  }

  QUrl login;
  std::unique_ptr<BrowserWindow> window;
  QWebEngineView* barView = nullptr;

 private:
  // Every box the module shows is logged here (the module reads the
  // variable when it starts).
  const std::string boxLog_ = env.Root() + "/boxes.log";
  ScopedVariable logVariable_{"KORVANE_UI_LOG", boxLog_};
  std::optional<ScopedVariable> answers_;
};

TEST_F(BarInBrowserTest, TheBarDocksAtItsFixedHeightAndShowsNoMenu) {
  OpenWithBar();
  EXPECT_EQ(barView->height(), 26);
  EXPECT_EQ(barView->url(), QUrl::fromLocalFile(KORVANE_SOURCE_DIR "/HTML/dororeraz.html"));
  QWidget* surface = barView->focusProxy();
  ASSERT_NE(surface, nullptr);
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent click(type, QPointF(5, 5), surface->mapToGlobal(QPointF(5, 5)), Qt::RightButton,
                      type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(surface, &click);
  }
  WaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 500);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  window->ShowBar(0, false);
  EXPECT_FALSE(window->BandHosts()[0]->Shown());
}

// Save with the dialog's OK, then Load into a fresh copy of the page.
TEST_F(BarInBrowserTest, SaveThenLoadFillsThePage) {
  // The page must come back empty for Load to show: no fill by itself.
  WriteSettings("<korvane><sites/><options Autoload=\"0\"/></korvane>");
  OpenWithBar();
  EvalIn(window->View()->page(),
         "document.getElementById('user').value = 'alice';"
         "document.getElementById('pass').value = 's3cret'; 1");
  // The dialog runs its own event loop inside the command: the user's OK
  // comes from a timer, as a person's click comes from the window system.
  QString caption;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog == nullptr) return;
    caption = dialog->windowTitle();
    dialog->findChild<QPushButton*>("btnOk")->click();
    answer.stop();
  });
  answer.start(50);
  Press("Save");
  ASSERT_TRUE(WaitFor([&] { return ReadSettings().find("alice") != std::string::npos; }));
  EXPECT_EQ(caption, "IE Korvane options");
  EXPECT_THAT(ReadSettings(), HasSubstr("value=\"alice\""));

  window->Open(login);
  ASSERT_TRUE(WaitFor([&] { return Value("user").isEmpty(); }));
  Press("Load");
  ASSERT_TRUE(WaitFor([&] { return Value("user") == "alice"; }));
  EXPECT_EQ(Value("pass"), "s3cret");
}

// No keeps the record and the file as they were; Yes removes the record and
// only it; then the page has nothing saved.
TEST_F(BarInBrowserTest, DeleteRemovesTheRecordOnlyAfterYes) {
  const QUrl neighbour = FixtureServer::Instance().Url("register.html");
  WriteSettings(SettingsText({login, neighbour}));
  Answer("No,Yes");
  OpenWithBar();
  const std::string saved = ReadSettings();
  const std::string address = login.toString(QUrl::FullyEncoded).toStdString();

  Press("Delete");
  ASSERT_TRUE(WaitForBoxes(1));
  EXPECT_EQ(ReadSettings(), saved);
  Press("Delete");
  ASSERT_TRUE(WaitForBoxes(2));
  EXPECT_THAT(ReadSettings(), Not(HasSubstr("\"" + address + "\"")));
  EXPECT_THAT(ReadSettings(), HasSubstr(neighbour.toString(QUrl::FullyEncoded).toStdString()));
  Press("Delete");
  ASSERT_TRUE(WaitForBoxes(3));

  const std::string question =
      "yesno Delete confirmation: Do you wish to delete saved information about this site?";
  EXPECT_THAT(ModuleBoxes(),
              ElementsAre(question + " -> No", question + " -> Yes", kNothingToDelete));
}

// The cookies window is the options dialog in its information mode: shown
// modally, closed by the user, destroyed before the next command runs.
TEST_F(BarInBrowserTest, CookiesShowTheInformationWindow) {
  OpenWithBar();
  QString caption;
  bool okShown = true;
  QPointer<QDialog> shown;
  OnModalDialog user([&](QDialog& dialog) {
    caption = dialog.windowTitle();
    okShown = dialog.findChild<QPushButton*>("btnOk")->isVisible();
    shown = &dialog;
    dialog.findChild<QPushButton*>("btnCancel")->click();
  });
  Press("Cookies");
  ASSERT_TRUE(WaitFor([&] { return !caption.isEmpty(); }));
  EXPECT_EQ(caption, "IE Korvane Info");
  EXPECT_FALSE(okShown);
  Press("Delete");
  ASSERT_TRUE(WaitForBoxes(1));
  EXPECT_EQ(shown, nullptr);
  EXPECT_THAT(ModuleBoxes(), ElementsAre(kNothingToDelete));
}

// Each button acts on the page the browser window shows.
TEST_F(BarInBrowserTest, ButtonsActOnTheHostPage) {
  const QUrl help = QUrl::fromLocalFile(KORVANE_SOURCE_DIR "/HTML/helpeng.html");
  QWebEnginePage* host = nullptr;
  const struct {
    const char* page;
    const char* button;
    std::function<bool()> done;
  } cases[] = {
      // Both empty password inputs get the one new password, as typed
      // input; the text inputs keep what they had.
      {"register.html", "Password",
       [&] {
         return EvalIn(host,
                       "(v => v('pw1') != '' && v('pw1') == v('pw2') && v('email') == '' &&"
                       "  v('country') == 'Norway' && heard.includes('change:pw2'))"
                       "((id) => document.getElementById(id).value)")
             .toBool();
       }},
      {"login.html", "Help",
       [&] {
         return window->View()->url() == help && window->View()->title() == "IE Korvane help";
       }},
  };
  OpenWithBar();
  host = window->View()->page();
  for (const auto& test : cases) {
    SCOPED_TRACE(test.button);
    OpenPage(FixtureServer::Instance().Url(test.page));
    Press(test.button);
    EXPECT_TRUE(WaitFor(test.done));
  }
  EXPECT_THAT(ModuleBoxes(), IsEmpty());
}

// The message names the page by its full address in the form the page
// itself gives (blanks and letters beyond ASCII encoded).
TEST_F(BarInBrowserTest, LoadWithoutARecordSaysOnlyDefaultsWereLoaded) {
  QUrl page = login;
  page.setQuery(QStringLiteral("from=jürgen k"));
  OpenWithBar(page);
  const std::string href = EvalIn(window->View()->page(), "location.href").toString().toStdString();
  ASSERT_THAT(href, HasSubstr("?from=j%C3%BCrgen%20k"));
  Press("Load");
  ASSERT_TRUE(WaitForBoxes(1));
  EXPECT_THAT(ModuleBoxes(), ElementsAre("message IE Korvane: No information stored for " + href +
                                         ". Only default values loaded"));
}

// Reading a command's member runs it once, called or not; reads that only
// look at the object run nothing. Each case ends with Delete, whose message
// (nothing is saved) marks where its commands end.
TEST_F(BarInBrowserTest, AMemberReadRunsItsCommandOnce) {
  const struct {
    const char* script;
    int loads;
  } cases[] = {
      {"void external.LOADURL", 1},
      {"external.loadUrl()", 1},
      {"typeof external.LoadURL", 1},
      {"external.LOADURL; external.LOADURL()", 2},
      {"'LOADURL' in external; Object.keys(external); JSON.stringify(external)", 0},
      {"external.LOADURLX; external.toJSON; external.then", 0},
  };
  OpenWithBar();
  const std::string loaded = "message IE Korvane: No information stored for " +
                             login.toString(QUrl::FullyEncoded).toStdString() +
                             ". Only default values loaded";
  std::vector<std::string> expected;
  for (const auto& test : cases) {
    SCOPED_TRACE(test.script);
    expected.insert(expected.end(), test.loads, loaded);
    expected.push_back(kNothingToDelete);
    barView->page()->runJavaScript(QString::fromLatin1(test.script) +
                                   QStringLiteral("; external.DELETEURL();"));
    ASSERT_TRUE(WaitForBoxes(expected.size()));
    EXPECT_EQ(ModuleBoxes(), expected);
  }
}

// A page navigated into the bar's view finds the external object but runs
// nothing through it; the bar page, once back, runs its commands again.
TEST_F(BarInBrowserTest, AForeignPageInTheBarRunsNothing) {
  OpenWithBar();
  const QUrl barPage = barView->url();
  barView->load(FixtureServer::Instance().Url("external.html", true));
  ASSERT_TRUE(WaitFor([&] { return barView->title() == "Bar"; }));
  barView->page()->runJavaScript("external.LOADURL(); void external.DELETEURL;");
  // Time for the page's reads to reach the view, as they would from the bar
  // page.
  Settle(1000);
  EXPECT_THAT(ModuleBoxes(), IsEmpty());

  barView->load(barPage);
  ASSERT_TRUE(WaitFor([&] { return barView->title() == "IE Korvane"; }));
  Press("Delete");
  ASSERT_TRUE(WaitForBoxes(1));
  Settle(300);
  EXPECT_THAT(ModuleBoxes(), ElementsAre(kNothingToDelete));
}

// Closing the bar while a command's dialog is open hides the bar at once;
// its window goes when the dialog is closed, and the bar opens again.
TEST_F(BarInBrowserTest, ClosingTheBarDuringACommandWaitsForTheCommand) {
  OpenWithBar();
  QPointer<QWebEngineView> closedBar = barView;
  bool hiddenUnderTheDialog = false;
  QPointer<QDialog> shown;
  OnModalDialog user([&](QDialog& dialog) {
    if (shown == nullptr) {
      shown = &dialog;
      window->ShowBar(0, false);
      hiddenUnderTheDialog =
          !window->BandHosts()[0]->Shown() && closedBar != nullptr && !closedBar->isVisible();
      return;
    }
    dialog.findChild<QPushButton*>("btnCancel")->click();
  });
  Press("Cookies");
  // The dialog runs inside the command: the wait ends once both are gone.
  ASSERT_TRUE(WaitFor([&] { return hiddenUnderTheDialog && shown == nullptr && !closedBar; }));

  ShowBar();
  Press("Delete");
  ASSERT_TRUE(WaitForBoxes(1));
  EXPECT_THAT(ModuleBoxes(), ElementsAre(kNothingToDelete));
}

// Once the host page has loaded, the bar fills in what was saved for it, by
// itself and without a word; not where the option is off or the site says
// no. A page that answers its own submit with itself, under the same query
// or a new one (a failed sign-in: login.html?attempt=2), is not filled again
// at once, though its default record matches every query.
TEST_F(BarInBrowserTest, AutoloadFillsASavedPageWhenItHasLoaded) {
  const QUrl noauto = FixtureServer::Instance().Url("noauto/login.html");
  std::string text = SettingsText({login, noauto});
  const auto mark = [&text](const QUrl& site, const std::string& attributes) {
    const std::string url = site.toString(QUrl::FullyEncoded).toStdString();
    text.replace(text.find("url=\"" + url + "\""), 0, attributes + " ");
  };
  mark(login, "default=\"-1\"");
  mark(noauto, "noauto=\"1\"");
  WriteSettings(text);
  OpenWithBar(FixtureServer::Instance().Url("register.html"));

  const auto attempt = [this](const char* query) {
    QUrl page = login;
    if (*query != '\0') page.setQuery(QString::fromLatin1(query));
    return page;
  };
  OpenPage(attempt("attempt=1"));
  EXPECT_TRUE(WaitFor([&] { return Value("user") == "alice"; }));
  for (const char* query : {"attempt=2", "", "attempt=3"}) {
    OpenPage(attempt(query));
    Settle(500);
    EXPECT_EQ(Value("user"), "") << query;
  }
  OpenPage(noauto);
  Settle(500);
  EXPECT_EQ(Value("user"), "");
  EXPECT_THAT(ModuleBoxes(), IsEmpty());

  const QUrl off = FixtureServer::Instance().Url("off/login.html");
  std::string optionOff = SettingsText({off});
  optionOff.replace(optionOff.find("<options/>"), 10, "<options Autoload=\"0\"/>");
  WriteSettings(optionOff);
  OpenPage(off);
  Settle(500);
  EXPECT_EQ(Value("user"), "");
  EXPECT_THAT(ModuleBoxes(), IsEmpty());
}

// The browser's page for an address it could not open is no site: Save,
// Load, Delete, Password and Options say so; Cookies shows an empty list.
TEST_F(BarInBrowserTest, TheErrorPageIsNoSite) {
  OpenWithBar();
  window->Open(QUrl("http://127.0.0.1:9/no-such-page.html"));
  ASSERT_TRUE(WaitFor([&] { return window->View()->title() == "Cannot open the page"; }));
  const std::string before = ReadSettings();
  const char* buttons[] = {"Save", "Load", "Delete", "Password", "Options"};
  for (std::size_t i = 0; i < std::size(buttons); ++i) {
    Press(buttons[i]);
    ASSERT_TRUE(WaitForBoxes(i + 1)) << buttons[i];
  }
  const std::string said =
      "message IE Korvane: This page could not be opened, so there is nothing to save or fill.";
  EXPECT_THAT(ModuleBoxes(), ElementsAre(said, said, said, said, said));
  EXPECT_EQ(ReadSettings(), before);

  int cookies = -1;
  OnModalDialog user([&](QDialog& dialog) {
    cookies = dialog.findChild<QTreeWidget*>("lvCookie")->topLevelItemCount();
    dialog.findChild<QPushButton*>("btnCancel")->click();
  });
  Press("Cookies");
  EXPECT_TRUE(WaitFor([&] { return cookies >= 0; }));
  EXPECT_EQ(cookies, 0);
}

// Commands that show no box say in the bar's line what they did.
TEST_F(BarInBrowserTest, TheBarsLineSaysWhatPasswordDid) {
  OpenWithBar(FixtureServer::Instance().Url("register.html"));
  Press("Password");
  const auto line = [&] {
    return EvalIn(barView->page(), "document.getElementById('status').textContent").toString();
  };
  EXPECT_TRUE(WaitFor([&] { return line().startsWith("A new password is in 2 inputs"); }))
      << line().toStdString();
  EXPECT_THAT(ModuleBoxes(), IsEmpty());
}

// A bar whose page is missing says so in its strip.
TEST_F(BarInBrowserTest, AMissingBarPageLeavesALineThatSaysSo) {
  RegisterInstallDir(env.Root());
  window = std::make_unique<BrowserWindow>();
  window->show();
  OpenPage(login);
  window->ShowBar(0, true);
  barView = qobject_cast<QWebEngineView*>(window->BandHosts()[0]->BandWindow());
  ASSERT_NE(barView, nullptr);
  EXPECT_TRUE(WaitFor(
      [&] { return test::PageText(barView->page()).contains("cannot show its bar page"); }));
}

}  // namespace
}  // namespace korvane::browser
