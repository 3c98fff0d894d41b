#pragma once

#include <QObject>

class QApplication;
class QWidget;

namespace korvane::ui {

// Brings each window of the process to the front and gives it the focus as
// it is shown: dialogs, message boxes, input boxes and file dialogs, not
// menus, drop-down lists or tool tips. For a process whose windows answer a
// click in another program's window (the native host, started by the
// browser whose popup had the focus): a window manager may otherwise leave a
// new window of a process in the background behind the browser.
class WindowsToFront : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// Whether a shown widget is a window of the kinds brought to the front.
bool BroughtToFront(const QWidget& widget);

// Filters the application's events for its whole life.
void BringWindowsToFront(QApplication& app);

}  // namespace korvane::ui
