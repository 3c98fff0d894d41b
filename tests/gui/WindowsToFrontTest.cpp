/*
 * Tests WindowsToFront, an application-wide event filter. A browser window keeps the focus while
 * other windows are shown behind it, imitating a window manager that maps a window without
 * focusing it. Dialogs and plain windows must then end up active. Menus, tooltips, tool windows
 * and windows shown without activation must leave the browser active, and a window destroyed
 * before the loop turns must be ignored.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMenu>
#include <QMessageBox>
#include <functional>
#include <memory>

#include "platform/ui/WindowsToFront.h"

namespace korvane::ui {
namespace {

// Processes events in slices of up to 10 ms until `done` holds or the time runs out. It returns
// `done` checked once more, so a condition met during the last slice still counts.
bool TurnLoopUntil(const std::function<bool()>& done, int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < milliseconds)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

bool IsActive(const QWidget* window) {
  return QApplication::activeWindow() == window;
}

// The browser's window, which keeps the focus while the window manager maps
// a window of another process without giving it the focus.
struct WindowsToFrontTest : testing::Test {
  void SetUp() override {
    browser.setWindowTitle("browser");
    browser.show();
    // The browser must be active within a second, before the filter is installed, or every later
    // focus check would be meaningless; the ASSERT aborts the test otherwise.
    ASSERT_TRUE(TurnLoopUntil([this] { return IsActive(&browser); }, 1000));
    QApplication::instance()->installEventFilter(&filter);
  }
  void TearDown() override { QApplication::instance()->removeEventFilter(&filter); }

  // Shows `window`, hands the focus back to the browser as the window
  // manager may, then lets the event loop turn.
  void ShowBehindBrowser(QWidget& window) {
    window.show();
    browser.activateWindow();
    // The predicate never holds, so this just turns the loop for the full 50 ms, giving the filter
    // time to act.
    TurnLoopUntil([] { return false; }, 50);
  }

  QWidget browser;
  WindowsToFront filter;
};

TEST_F(WindowsToFrontTest, DialogsComeInFrontAndTakeTheFocus) {
  // A plain QDialog, a message box and a bare top-level QWidget must all be brought to the front
  // and take the focus.
  const std::vector<std::function<std::unique_ptr<QWidget>()>> windows = {
      [] { return std::make_unique<QDialog>(); },
      [] {
        return std::make_unique<QMessageBox>(QMessageBox::Question, "IE Korvane", "Delete?",
                                             QMessageBox::Yes | QMessageBox::No);
      },
      [] { return std::make_unique<QWidget>(); },
  };
  for (const auto& make : windows) {
    std::unique_ptr<QWidget> window = make();
    ShowBehindBrowser(*window);
    EXPECT_TRUE(IsActive(window.get())) << window->metaObject()->className();
  }
}

TEST_F(WindowsToFrontTest, MenusToolTipsAndWindowsShownWithoutFocusAreLeftAlone) {
  QMenu menu;
  menu.addAction("Save");
  QWidget tip(nullptr, Qt::ToolTip);
  QWidget tool(nullptr, Qt::Tool);
  QDialog quiet;
  quiet.setAttribute(Qt::WA_ShowWithoutActivating);
  // After each check the window is hidden so the next one starts with only the browser shown.
  for (QWidget* window :
       {static_cast<QWidget*>(&menu), &tip, &tool, static_cast<QWidget*>(&quiet)}) {
    ShowBehindBrowser(*window);
    EXPECT_EQ(QApplication::activeWindow(), &browser) << window->windowType();
    window->hide();
  }
}

TEST_F(WindowsToFrontTest, AWindowGoneBeforeItsTurnIsForgotten) {
  // The dialog is shown and then destroyed before any event is processed, so any later action on
  // it would touch a deleted widget. The browser must simply stay active.
  auto dialog = std::make_unique<QDialog>();
  dialog->show();
  dialog.reset();
  browser.activateWindow();
  TurnLoopUntil([] { return false; }, 50);
  EXPECT_TRUE(IsActive(&browser));
}

}  // namespace
}  // namespace korvane::ui
