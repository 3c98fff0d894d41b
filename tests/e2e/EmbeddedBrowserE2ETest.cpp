// The view that hosts the bar's page: its answers to the browser control's
// questions, and the page's external object in a real page.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>

#include "EventLoopWaits.h"
#include "browser_host/TEmbeddedWB.h"

namespace korvane::browser_host {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using test::FixtureFile;

class EmbeddedBrowserTest : public ::testing::Test {
 protected:
  EmbeddedBrowserTest() {
    view.resize(400, 60);
    view.OnGetExternal = [](bool& external) {
      external = true;
      return com::S_OK;
    };
    view.OnGetIDsOfNames = [this](const std::vector<std::u16string>& names, std::int32_t* ids) {
      lookups.push_back(QString::fromStdU16String(names.at(0)).toStdString());
      if (names.size() != 1 || names[0] != u"SAVEURL") return com::E_NOTIMPL;
      ids[0] = 4;
      return com::S_OK;
    };
    view.OnInvoke = [this](DISPID dispid, std::uint16_t) {
      invoked.push_back(dispid);
      return com::S_OK;
    };
    view.SetExternalMembers({"SAVEURL"});
  }

  void Load(const QUrl& url) {
    QEventLoop loop;
    QObject::connect(&view, &QWebEngineView::loadFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    view.Navigate(url);
    loop.exec();
  }

  QVariant Eval(const QString& script) { return test::EvalIn(view.page(), script); }

  TEmbeddedWB view;
  std::vector<std::string> lookups;
  std::vector<DISPID> invoked;
};

TEST_F(EmbeddedBrowserTest, AnswersWithoutHandlers) {
  TEmbeddedWB bare;
  bare.SetDownloadOptions(kBarDownloadOptions);
  bare.SetUserInterfaceOptions(kBarUserInterfaceOptions);
  DocHostUIInfo info;
  EXPECT_EQ(bare.GetHostInfo(&info), com::S_OK);
  EXPECT_EQ(info.cbSize, 20u);
  EXPECT_EQ(info.dwFlags, 0x8Eu);
  EXPECT_EQ(info.dwDoubleClick, 0u);
  bool external = true;
  EXPECT_EQ(bare.GetExternal(&external), com::S_FALSE);
  EXPECT_FALSE(external);
  EXPECT_EQ(bare.ShowContextMenu(0, {}), com::S_FALSE);
  unsigned count = 7;
  EXPECT_EQ(bare.GetTypeInfoCount(&count), com::E_NOTIMPL);
  EXPECT_EQ(count, 0u);
  std::int32_t id = -1;
  EXPECT_EQ(bare.GetIDsOfNames({u"SAVEURL"}, &id), com::E_NOTIMPL);
  EXPECT_EQ(bare.Invoke(-5, DISPATCH_PROPERTYGET, &id), com::DISP_E_MEMBERNOTFOUND);
}

// The download-control ambient property is the control's own answer, even
// with a handler for every other call.
TEST_F(EmbeddedBrowserTest, DownloadControlIsAnsweredByTheControlItself) {
  view.SetDownloadOptions(kBarDownloadOptions);
  std::int32_t value = 0;
  EXPECT_EQ(view.Invoke(DISPID_AMBIENT_DLCONTROL, DISPATCH_PROPERTYGET, &value), com::S_OK);
  EXPECT_EQ(value, 0x70);
  EXPECT_THAT(invoked, IsEmpty());
  EXPECT_EQ(view.Invoke(-5513, DISPATCH_PROPERTYGET, &value), com::S_OK);
  EXPECT_THAT(invoked, ElementsAre(-5513));
}

// Each read of a known member calls once, whether the page calls it or only
// reads it; nothing else the page does with the object calls anything.
TEST_F(EmbeddedBrowserTest, OnlyReadsOfKnownMembersReachTheHandlers) {
  view.SetExternalAddress(FixtureFile("external.html"));
  Load(FixtureFile("external.html"));
  Eval(
      "external.SAVEURL; external.saveurl(); external['\u017Faveurl']; external.toJSON;"
      "external.then; 'SAVEURL' in external; Object.keys(external); JSON.stringify(external);"
      "external[Symbol.iterator]; external.nothing; 1");
  test::Settle(300);
  EXPECT_THAT(lookups, ElementsAre("SAVEURL", "saveurl"));
  EXPECT_THAT(invoked, ElementsAre(4));  // "saveurl" is found by the bar's own table only
  EXPECT_EQ(Eval("typeof external.SAVEURL").toString(), "function");
  EXPECT_EQ(Eval("typeof external.OTHER").toString(), "undefined");
  EXPECT_EQ(Eval("Object.defineProperty(window, 'external', {value: 1}) && 0").toInt(), 0);
}

TEST_F(EmbeddedBrowserTest, AForeignPageInTheViewReachesNothing) {
  view.SetExternalAddress(FixtureFile("external.html"));
  Load(FixtureFile("login.html"));
  Eval("external.SAVEURL(); 1");
  test::Settle(300);
  EXPECT_THAT(invoked, IsEmpty());
  Eval("window.opened = window.open('about:blank'); 1");
  test::Settle(200);
  EXPECT_TRUE(Eval("window.opened === null || window.opened.closed").toBool());
}

TEST_F(EmbeddedBrowserTest, TheContextMenuHandlerDecides) {
  int asked = 0;
  view.OnShowContextMenu = [&](std::uint32_t, QPoint) {
    ++asked;
    return com::S_OK;
  };
  view.show();
  Load(FixtureFile("external.html"));
  // A right click as the user makes it: the engine asks for the menu.
  QWidget* surface = view.focusProxy();
  ASSERT_NE(surface, nullptr);
  const QPointF at(20, 20);
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent click(type, at, surface->mapToGlobal(at), Qt::RightButton,
                      type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(surface, &click);
  }
  // Waited for in full: a view destroyed while the engine still has the
  // request in flight is a fault of the test, not of the view.
  EXPECT_TRUE(test::WaitFor([&] { return asked > 0; }));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

}  // namespace
}  // namespace korvane::browser_host
