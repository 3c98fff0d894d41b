// The browser window that hosts bands, as a user drives it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QToolBar>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>

#include "browser/BrowserWindow.h"
#include "platform/registry/Registry.h"
#include "support/TempEnvironment.h"

namespace korvane::browser {
namespace {

QUrl Fixture(const char* name) {
  return QUrl::fromLocalFile(QStringLiteral(KORVANE_FIXTURES_DIR "/") + name);
}

bool WaitFor(const std::function<bool()>& condition, int milliseconds = 10000) {
  QElapsedTimer timer;
  timer.start();
  while (!condition() && timer.elapsed() < milliseconds)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  return condition();
}

QString PageText(QWebEnginePage* page) {
  QString text;
  bool done = false;
  page->toPlainText([&](const QString& plain) {
    text = plain;
    done = true;
  });
  WaitFor([&] { return done; });
  return text;
}

TEST(BrowserWindow, OpensWhatIsTypedAndShowsItsOwnPageForAnAddressThatFails) {
  test::TempEnvironment env;
  BrowserWindow window;
  window.AddressField()->setText(QStringLiteral(KORVANE_FIXTURES_DIR "/login.html"));
  emit window.AddressField()->returnPressed();
  ASSERT_TRUE(WaitFor([&] { return window.View()->title() == "Sign in"; }));
  EXPECT_EQ(window.View()->url(), Fixture("login.html"));

  window.Open(Fixture("no-such-page.html"));
  ASSERT_TRUE(WaitFor([&] { return window.View()->title() == "Cannot open the page"; }))
      << window.View()->title().toStdString();
  EXPECT_TRUE(
      WaitFor([&] { return PageText(window.View()->page()).contains("no-such-page.html"); }));
  EXPECT_TRUE(window.AddressField()->text().endsWith("no-such-page.html"));
  EXPECT_TRUE(window.BarButtons()->isHidden());  // nothing registered
}

TEST(BrowserWindow, TypedTextBecomesAnAddress) {
  EXPECT_EQ(AddressFromText(" https://a.example/x?q=1 "), QUrl("https://a.example/x?q=1"));
  EXPECT_EQ(AddressFromText("a.example"), QUrl("http://a.example"));
  EXPECT_EQ(AddressFromText(QStringLiteral(KORVANE_FIXTURES_DIR "/login.html")),
            Fixture("login.html"));
}

}  // namespace
}  // namespace korvane::browser
