#pragma once

#include <QMainWindow>
#include <QUrl>
#include <vector>

#include "browser/BarRegistry.h"

class QLineEdit;
class QToolBar;
class QWebEngineView;

namespace korvane::browser {

// A small browser window: address field, back, forward, reload and stop, a
// page of its own for an address that cannot be loaded, and a button for
// each bar the registry offers.
class BrowserWindow : public QMainWindow {
 public:
  explicit BrowserWindow(QWidget* parent = nullptr);
  ~BrowserWindow() override;

  void Open(const QUrl& address);
  QWebEngineView* View() const { return view_; }
  QLineEdit* AddressField() const { return address_; }
  // The toolbar that the bar buttons sit on.
  QToolBar* BarButtons() const { return barButtons_; }
  const std::vector<RegisteredBar>& Bars() const { return bars_; }

 private:
  void BuildNavigation();
  void BuildBarButtons();
  void ShowLoadError(const QUrl& address);
  void OpenTyped();

  QWebEngineView* view_ = nullptr;
  QLineEdit* address_ = nullptr;
  QToolBar* barButtons_ = nullptr;
  std::vector<RegisteredBar> bars_;
};

// What the address field makes of typed text: a full address as it stands,
// an existing file's path as a file address, anything else as a web address.
QUrl AddressFromText(const QString& text);

}  // namespace korvane::browser
