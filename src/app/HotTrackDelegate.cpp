#include "app/HotTrackDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QStyle>

namespace korvane::app {

HotTrackDelegate::HotTrackDelegate(QAbstractItemView* view)
    : QStyledItemDelegate(view), view_(view) {
  view->setItemDelegate(this);
  view->setMouseTracking(true);
  view->viewport()->installEventFilter(this);
  rest_.setSingleShot(true);
  rest_.setInterval(HoverTime());
  connect(view, &QAbstractItemView::entered, this, &HotTrackDelegate::Enter);
  connect(&rest_, &QTimer::timeout, this, &HotTrackDelegate::SelectHovered);
}

// The time before a tool tip wakes up is the platform's measure of a mouse
// that rests on something.
int HotTrackDelegate::HoverTime() {
  return QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay);
}

void HotTrackDelegate::initStyleOption(QStyleOptionViewItem* option,
                                       const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  if (index.isValid() && index == hovered_) option->font.setUnderline(true);
}

// Watches the viewport only. The base class's filter is for editors (it
// would take the viewport for one), so it is not asked.
bool HotTrackDelegate::eventFilter(QObject* watched, QEvent* event) {
  (void)watched;
  if (event->type() == QEvent::Leave) Leave();
  if (event->type() == QEvent::MouseMove &&
      !view_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).isValid()) {
    Leave();  // off the items, onto the view's empty space
  }
  return false;
}

void HotTrackDelegate::Enter(const QModelIndex& index) {
  hovered_ = index;
  rest_.start();
  view_->viewport()->update();
}

void HotTrackDelegate::Leave() {
  rest_.stop();
  if (!hovered_.isValid()) return;
  hovered_ = QPersistentModelIndex();
  view_->viewport()->update();
}

void HotTrackDelegate::SelectHovered() {
  if (!hovered_.isValid()) return;
  view_->selectionModel()->setCurrentIndex(
      hovered_, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

}  // namespace korvane::app
