#include "platform/ui/WindowsToFront.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace korvane::ui {

bool BroughtToFront(const QWidget& widget) {
  const Qt::WindowType type = widget.windowType();
  return widget.isWindow() && (type == Qt::Window || type == Qt::Dialog) &&
         !widget.testAttribute(Qt::WA_ShowWithoutActivating);
}

bool WindowsToFront::eventFilter(QObject* watched, QEvent* event) {
  // Our own show(), not the window system's (a window brought back from an
  // icon); a widget's Show comes before its window is mapped, and a window
  // manager stacks a new window itself, so the raise waits for a turn of
  // the event loop.
  if (event->type() == QEvent::Show && !event->spontaneous() && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    if (BroughtToFront(*widget)) {
      QTimer::singleShot(0, widget, [widget] {
        widget->raise();
        widget->activateWindow();
      });
    }
  }
  return QObject::eventFilter(watched, event);
}

void BringWindowsToFront(QApplication& app) {
  app.installEventFilter(new WindowsToFront(&app));
}

}  // namespace korvane::ui
