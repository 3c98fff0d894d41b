#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <memory>
#include <string>

#include "bar/BarWindow.h"
#include "bar/commands/AutoFillGuard.h"
#include "bar/commands/BarCommandHost.h"
#include "bar/commands/BarCommandSource.h"
#include "browser_host/TEmbeddedWB.h"

class QWebEnginePage;

namespace korvane::html {
class WebEngineBrowser;
}

namespace korvane::bar {

// The window behind the bar: a hidden container of the bar's browser
// control, which the browser docks and which shows the bar page. It gives
// the page its external object, whose members are the bar's commands, and
// never shows a context menu.
class TBarForm final : public QWidget, public BarWindow {
 public:
  explicit TBarForm(TDeziBar& band);
  ~TBarForm() override;

  // BarWindow
  void Create() override { FormCreate(); }
  com::HWND Handle() override { return BarBrowser; }
  void SetVisible(bool visible) override;
  void Activate() override;
  bool HasFocus() override;
  int MinimumHeight() override { return minimumHeight(); }
  std::u16string Caption() override { return windowTitle().toStdU16String(); }
  bool Busy() override { return creating_ || runningCommands_ > 0; }
  void DestroyWhenIdle() override;

  void FormCreate();
  com::HRESULT BarBrowserGetExternal(bool& external);
  com::HRESULT BarBrowserShowContextMenu();
  com::HRESULT BarBrowserGetIDsOfNames(const std::vector<std::u16string>& names, std::int32_t* ids);
  com::HRESULT BarBrowserInvoke(std::int32_t dispid);

  browser_host::TEmbeddedWB* BarBrowser = nullptr;
  TDeziBar* FBand = nullptr;  // not counted: the band owns this window

 private:
  // What a command acts on, taken when it starts: counted references to the
  // band and the host browser, held until the command ends.
  BarCommandHost CommandHost();
  void CommandEnded();
  std::shared_ptr<html::WebEngineBrowser> PageLayerOf(QWebEnginePage* page);
  // The line at the end of the bar page; set from a world of its own, so no
  // script of whatever page the bar shows can get in the way.
  void ShowStatus(const std::string& text);
  // A page that cannot be shown leaves a line that says so, not a blank strip.
  void ShowBarPageProblem(const QString& page);
  void WatchHostPage();
  void HostPageLoaded(QWebEnginePage* page, bool ok);

  QPointer<browser_host::TEmbeddedWB> barBrowser_;
  std::shared_ptr<html::WebEngineBrowser> pageLayer_;
  QPointer<QWebEnginePage> pageLayerPage_;
  std::unique_ptr<BarCommandSource> commands_;
  QUrl barPage_;
  // A page that answers its own submit with itself (a failed sign-in) must
  // not be filled and submitted again in a loop.
  AutoFillGuard autoFillGuard_;
  int runningCommands_ = 0;
  bool creating_ = false;
  bool destroyWhenIdle_ = false;
};

// The factory the band module installs (SetBarWindowFactory).
std::unique_ptr<BarWindow> MakeBarForm(TDeziBar& band);

}  // namespace korvane::bar
