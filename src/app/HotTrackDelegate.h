#pragma once

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <QTimer>

class QAbstractItemView;

namespace korvane::app {

// Hot tracking for an item view, which Qt's views lack: the item under the
// mouse is drawn underlined, and once the mouse has rested on it for the
// system's hover time it becomes the selected item. Installs itself as the
// view's delegate.
class HotTrackDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit HotTrackDelegate(QAbstractItemView* view);

  const QPersistentModelIndex& Hovered() const { return hovered_; }
  // How long the mouse rests on an item before it is selected.
  static int HoverTime();

  // Public for tests: the font of the hovered item is underlined.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Enter(const QModelIndex& index);
  void Leave();
  void SelectHovered();

  QAbstractItemView* view_;
  QPersistentModelIndex hovered_;
  QTimer rest_;
};

}  // namespace korvane::app
