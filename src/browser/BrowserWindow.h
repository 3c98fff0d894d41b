#pragma once

#include <QMainWindow>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <vector>

#include "browser/BandHost.h"
#include "browser/BarRegistry.h"

class QAction;
class QLineEdit;
class QWebEngineLoadingInfo;
class QToolBar;
class QWebEngineView;

namespace korvane::browser {

class BrowserView;

// A small browser window: address field, back, forward, reload and stop
// with the usual keys, a page of its own for an address that cannot be
// loaded, a new window for a page that asks for one, and a toggle button
// for each bar the registry offers.
class BrowserWindow : public QMainWindow {
 public:
  explicit BrowserWindow(QWidget* parent = nullptr);
  ~BrowserWindow() override;

  void Open(const QUrl& address);
  QWebEngineView* View() const;
  QLineEdit* AddressField() const { return address_; }
  // The toolbar: navigation, the address field, then a toggle per bar.
  QToolBar* Navigation() const { return navigation_; }
  // The bars' toggle buttons, in the order of Bars().
  const std::vector<QAction*>& BarToggles() const { return buttons_; }
  const std::vector<RegisteredBar>& Bars() const { return bars_; }
  // Why registry files were not read (others may change them); empty when
  // all were.
  const std::vector<std::string>& RefusedRegistry() const { return refusedRegistry_; }
  // The bars' hosts, in the order of their buttons.
  const std::vector<std::unique_ptr<BandHost>>& BandHosts() const { return hosts_; }
  // Shows or closes bar `index`, as its button does; a bar that cannot be
  // shown says why in a box and its button goes up again.
  void ShowBar(std::size_t index, bool show);
  // Shows every bar, as a window does when it opens.
  void ShowBars();

  // A new window of the same kind for a page that asks for one; it deletes
  // itself when closed.
  BrowserWindow* OpenNewWindow();

 private:
  void BuildNavigation();
  void BuildKeys();
  void BuildBarButtons();
  void LoadingChanged(const QWebEngineLoadingInfo& loading);
  void CheckFailedLoad(const QUrl& address, int loadsBefore);
  void ShowLoadError(const QUrl& address);
  void ShowErrorPageAgain();
  void OpenTyped();

  BrowserView* view_ = nullptr;
  QLineEdit* address_ = nullptr;
  QToolBar* navigation_ = nullptr;
  std::vector<RegisteredBar> bars_;
  std::vector<std::string> refusedRegistry_;
  std::vector<std::unique_ptr<BandHost>> hosts_;
  std::vector<QAction*> buttons_;
  QUrl failedAddress_;   // the address whose load failed last, until another starts
  QUrl abortedAddress_;  // a load the engine called aborted (stopped or replaced)
  int loadsStarted_ = 0;
  bool stoppedByUser_ = false;
  QTimer errorTimer_;
  int errorTries_ = 0;
};

// What the address field makes of typed text: a full address as it stands,
// an existing file's path as a file address, anything else as a web address.
QUrl AddressFromText(const QString& text);

// The page a window opens without an address: the sample sign-in page of
// the installation folder that the registry names, else about:blank.
QUrl StartPage();

// Deletes every browser window still open (before the bars' modules end).
void CloseAllWindows();

}  // namespace korvane::browser
