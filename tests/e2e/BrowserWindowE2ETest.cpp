// The browser window that hosts bands, as a user drives it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QTest>
#include <QToolBar>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <filesystem>
#include <functional>

#include "EventLoopWaits.h"
#include "browser/BrowserWindow.h"
#include "browser/HostObjects.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComPtr.h"
#include "platform/registry/Registry.h"
#include "support/TempEnvironment.h"

namespace korvane::browser {
namespace {

using test::FixtureFile;
using test::PageText;
using test::WaitFor;

TEST(BrowserWindow, OpensWhatIsTypedAndShowsItsOwnPageForAnAddressThatFails) {
  test::TempEnvironment env;
  BrowserWindow window;
  window.AddressField()->setText(QStringLiteral(KORVANE_FIXTURES_DIR "/login.html"));
  emit window.AddressField()->returnPressed();
  ASSERT_TRUE(WaitFor([&] { return window.View()->title() == "Sign in"; }));
  EXPECT_EQ(window.View()->url(), FixtureFile("login.html"));

  // A port the engine refuses: a load that fails at once, without a network.
  window.Open(QUrl("http://127.0.0.1:9/no-such-page.html"));
  ASSERT_TRUE(WaitFor([&] { return window.View()->title() == "Cannot open the page"; }))
      << window.View()->title().toStdString();
  EXPECT_TRUE(
      WaitFor([&] { return PageText(window.View()->page()).contains("no-such-page.html"); }));
  EXPECT_TRUE(window.AddressField()->text().endsWith("no-such-page.html"));
  EXPECT_TRUE(window.BarToggles().empty());  // nothing registered
}

// What every browser does: the address field takes the row's width, the
// usual keys work wherever the focus is, and a page that asks for a window
// gets one of ours, which deletes itself when closed.
TEST(BrowserWindow, BehavesLikeABrowser) {
  test::TempEnvironment env;
  BrowserWindow window;
  window.resize(900, 600);
  window.show();
  QApplication::setActiveWindow(&window);
  window.Open(FixtureFile("login.html"));
  ASSERT_TRUE(WaitFor([&] { return window.View()->title() == "Sign in"; }));
  EXPECT_GT(window.AddressField()->width(), window.width() / 2);

  window.View()->setFocus();
  QTest::keyClick(window.View()->focusProxy(), Qt::Key_L, Qt::ControlModifier);
  EXPECT_TRUE(WaitFor([&] { return window.AddressField()->hasFocus(); }));
  EXPECT_EQ(window.AddressField()->selectedText(), window.AddressField()->text());

  const auto windows = [] {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
      count += dynamic_cast<BrowserWindow*>(widget) != nullptr && widget->isVisible();
    return count;
  };
  window.View()->page()->runJavaScript(
      QStringLiteral("window.open('%1')").arg(FixtureFile("register.html").toString()));
  ASSERT_TRUE(WaitFor([&] { return windows() == 2; }));
  BrowserWindow* opened = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* other = dynamic_cast<BrowserWindow*>(widget); other && other != &window)
      opened = other;
  ASSERT_NE(opened, nullptr);
  EXPECT_TRUE(WaitFor([&] { return opened->View()->url() == FixtureFile("register.html"); }));
  QPointer<BrowserWindow> watched(opened);
  opened->close();
  EXPECT_TRUE(WaitFor([&] { return watched.isNull(); }));

  // The page's source, in a window of its own.
  QApplication::setActiveWindow(&window);
  window.View()->setFocus();
  QTest::keyClick(window.View()->focusProxy(), Qt::Key_U, Qt::ControlModifier);
  ASSERT_TRUE(WaitFor([&] { return windows() == 2; }));
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* other = dynamic_cast<BrowserWindow*>(widget); other && other != &window)
      opened = other;
  EXPECT_TRUE(WaitFor([&] { return opened->View()->url().scheme() == "view-source"; }))
      << opened->View()->url().toString().toStdString();
  delete opened;
}

TEST(BrowserWindow, StartsOnTheSamplePageOfTheRecordedInstallationFolder) {
  test::TempEnvironment env;
  EXPECT_EQ(StartPage(), QUrl("about:blank"));  // nothing recorded
  registry::Key key;
  ASSERT_EQ(
      registry::CreateKey(registry::Hive::LocalMachine, "Software\\Olmarine\\IE Korvane", key),
      registry::Status::Ok);
  ASSERT_EQ(key.SetString("KorvaneDirectory", KORVANE_SOURCE_DIR), registry::Status::Ok);
  EXPECT_EQ(StartPage(), QUrl::fromLocalFile(KORVANE_SOURCE_DIR "/HTML/sample-login.html"));
}

TEST(BrowserWindow, TypedTextBecomesAnAddress) {
  EXPECT_EQ(AddressFromText(" https://a.example/x?q=1 "), QUrl("https://a.example/x?q=1"));
  EXPECT_EQ(AddressFromText("a.example"), QUrl("http://a.example"));
  EXPECT_EQ(AddressFromText(QStringLiteral(KORVANE_FIXTURES_DIR "/login.html")),
            FixtureFile("login.html"));
}

}  // namespace
}  // namespace korvane::browser

namespace korvane::browser {
namespace {

// What the band gets of the window: the view's page and address while the
// view lives, E_FAIL once it is gone, and no interface it does not have.
TEST(HostObjects, TheBrowserObjectFailsCleanlyOnceItsViewIsGone) {
  auto* view = new QWebEngineView;
  const auto site = com::ComPtr<BandSite>::Adopt(BandSite::Create(view));
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(site->QueryService(com::IID_IClassFactory, com::IID_IWebBrowser2, &out),
            com::E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  ASSERT_EQ(site->QueryService(com::SID_SWebBrowserApp, com::IID_IWebBrowser2, &out), com::S_OK);
  const auto browser = com::ComPtr<com::IWebBrowser2>::Adopt(static_cast<com::IWebBrowser2*>(out));
  QWebEnginePage* page = nullptr;
  EXPECT_EQ(browser->get_Page(&page), com::S_OK);
  EXPECT_EQ(page, view->page());
  EXPECT_EQ(browser->Navigate("relative/page.html"), com::E_INVALIDARG);
  EXPECT_EQ(browser->get_Page(nullptr), com::E_POINTER);

  delete view;
  std::string address = "kept";
  EXPECT_EQ(browser->get_LocationURL(&address), com::E_FAIL);
  EXPECT_EQ(browser->get_Page(&page), com::E_FAIL);
  EXPECT_EQ(page, nullptr);
  EXPECT_EQ(browser->Stop(), com::E_FAIL);
  EXPECT_EQ(browser->Navigate("https://a.example/"), com::E_FAIL);
  EXPECT_EQ(site->QueryService(com::SID_SWebBrowserApp, com::IID_IWebBrowser2, &out), com::E_FAIL);
}

}  // namespace
}  // namespace korvane::browser

namespace korvane::browser {
namespace {

// A hand-edited registry decides what the browser loads: only an absolute
// path to a file that is a bar module is ever run.
TEST(BandHost, RefusesModulesThatAreNoAbsoluteBarModule) {
  test::TempEnvironment env;
  // A real module, in a folder anyone may write: someone could swap it.
  const std::string open = env.Root() + "/open/libkorvane_band.so";
  std::filesystem::create_directories(env.Root() + "/open");
  std::filesystem::copy_file(KORVANE_BAND_MODULE, open);
  ::chmod((env.Root() + "/open").c_str(), 0777);
  QMainWindow window;
  QWebEngineView view;
  const struct {
    const char* path;
    const char* says;
  } cases[] = {
      {"", "no absolute path"},
      {"libkorvane_band.so", "no absolute path"},
      {"/nonexistent/libkorvane_band.so", "could not be loaded"},
      {open.c_str(), "may be changed by other users (mode 0777)"},
  };
  for (const auto& c : cases) {
    BandHost host(&window, &view,
                  {"{F6130222-0FF7-11D4-AC04-00104BF92213}", "IE Korvane",
                   "{A7EC4FB0-0F23-11D4-AC02-00104BF92213}", c.path});
    try {
      host.Show();
      ADD_FAILURE() << "loaded " << c.path;
    } catch (const std::runtime_error& error) {
      EXPECT_THAT(error.what(), ::testing::HasSubstr(c.says)) << c.path;
    }
    EXPECT_FALSE(host.Shown());
  }
}

}  // namespace
}  // namespace korvane::browser
