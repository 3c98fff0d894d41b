// The bar in a real browser window: registered in the registry stand-in,
// loaded from its module, its page's buttons acting on the page the window
// shows, as a user would press them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>

#include "FixtureServer.h"
#include "bar/BandRegistration.h"
#include "browser/BrowserWindow.h"
#include "platform/registry/Registry.h"
#include "settings/SettingsFile.h"
#include "support/SettingsFixture.h"

namespace korvane::browser {
namespace {

using ::testing::HasSubstr;

bool WaitFor(const std::function<bool()>& condition, int milliseconds = 15000) {
  QElapsedTimer timer;
  timer.start();
  while (!condition() && timer.elapsed() < milliseconds)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  return condition();
}

QVariant Eval(QWebEnginePage* page, const QString& script) {
  QVariant answer;
  bool done = false;
  page->runJavaScript(script, [&](const QVariant& value) {
    answer = value;
    done = true;
  });
  WaitFor([&] { return done; });
  return answer;
}

class BarInBrowserTest : public test::SettingsFixture {
 protected:
  void SetUp() override {
    RegisterInstallDir(KORVANE_SOURCE_DIR);
    bar::UpdateBandRegistration(true, {KORVANE_PROGRAM, KORVANE_BAND_MODULE});
    login = FixtureServer::Instance().Url("login.html");
  }

  // Opens the login page with the bar shown and its page loaded.
  void OpenWithBar() {
    window = std::make_unique<BrowserWindow>();
    window->show();
    window->Open(login);
    ASSERT_TRUE(WaitFor([&] { return window->View()->title() == "Sign in"; }));
    ASSERT_EQ(window->Bars().size(), 1u);
    window->ShowBar(0, true);
    ASSERT_TRUE(window->BandHosts()[0]->Shown());
    barView = qobject_cast<QWebEngineView*>(window->BandHosts()[0]->BandWindow());
    ASSERT_NE(barView, nullptr);
    ASSERT_TRUE(WaitFor([&] { return barView->title() == "IE Korvane"; }));
  }

  // Presses a button of the bar page; the page's script is not waited on.
  void Press(const char* caption) {
    barView->page()->runJavaScript(QStringLiteral("[...document.querySelectorAll('button')]"
                                                  ".find(b => b.textContent == '%1').click()")
                                       .arg(caption));
  }

  QString Value(const char* id) {
    return Eval(window->View()->page(),
                QStringLiteral("document.getElementById('%1').value").arg(id))
        .toString();
  }

  QUrl login;
  std::unique_ptr<BrowserWindow> window;
  QWebEngineView* barView = nullptr;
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
  OpenWithBar();
  Eval(window->View()->page(),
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

}  // namespace
}  // namespace korvane::browser
