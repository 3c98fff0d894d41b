#pragma once

#include <QWebEngineView>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "browser_host/HostOptions.h"
#include "platform/com/HResult.h"

class QWebChannel;

namespace korvane::browser_host {

class ExternalBridge;

// A web view that answers the questions a browser control asks its host:
// what to download and run, how to look, which context menu to show, and
// which external object the page's script gets. Most answers come from the
// owner's handlers, with fixed answers where none is assigned.
//
// The page's `window.external` is an object of ours: reading one of its
// members asks OnGetIDsOfNames for the member's number and, when it has one,
// calls OnInvoke with it once, after the page's call has returned (a page
// call must never wait inside the engine's own callbacks). Reading gives a
// function that does nothing, so `external.NAME` and `external.NAME()` both
// call once. Only a page at the address given by SetExternalAddress reaches
// the handlers; any other page that the view shows reaches nothing.
class TEmbeddedWB : public QWebEngineView {
 public:
  using GetExternalHandler = std::function<com::HRESULT(bool& external)>;
  using GetIDsOfNamesHandler =
      std::function<com::HRESULT(const std::vector<std::u16string>& names, std::int32_t* ids)>;
  using InvokeHandler = std::function<com::HRESULT(DISPID dispid, std::uint16_t kind)>;
  using ShowContextMenuHandler = std::function<com::HRESULT(std::uint32_t kind, QPoint at)>;

  explicit TEmbeddedWB(QWidget* parent = nullptr);
  ~TEmbeddedWB() override;

  // The option sets as sums of their members' values; setting one applies
  // it to the engine's settings where the engine has one.
  void SetDownloadOptions(std::uint32_t options);
  void SetUserInterfaceOptions(std::uint32_t options);
  std::uint32_t DownloadOptions() const { return downloadOptions_; }
  std::uint32_t UserInterfaceOptions() const { return userInterfaceOptions_; }

  GetExternalHandler OnGetExternal;
  GetIDsOfNamesHandler OnGetIDsOfNames;
  InvokeHandler OnInvoke;
  ShowContextMenuHandler OnShowContextMenu;

  // The host callbacks, with the answers the browser gets.
  com::HRESULT GetHostInfo(DocHostUIInfo* info);
  com::HRESULT ShowContextMenu(std::uint32_t kind, QPoint at);
  // `external` is set when the page gets the control's own automation
  // interface as its external object.
  com::HRESULT GetExternal(bool* external);
  com::HRESULT GetTypeInfoCount(unsigned* count);
  com::HRESULT GetIDsOfNames(const std::vector<std::u16string>& names, std::int32_t* ids);
  // A property read of the download-control ambient property with a place
  // for the result is answered here; every other call goes to OnInvoke.
  com::HRESULT Invoke(DISPID dispid, std::uint16_t kind, std::int32_t* result);

  // Navigates to `address` (a local file's path or an address); the page's
  // external object is set up afresh for it.
  void Navigate(const QUrl& address);
  // The only address whose page reaches the external object's handlers.
  void SetExternalAddress(const QUrl& address) { externalAddress_ = address; }
  // The members the page's script finds on the external object (upper case;
  // the page's names are compared with a-z folded to A-Z). Reading any other
  // gives undefined.
  void SetExternalMembers(const QStringList& names);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  friend class ExternalBridge;
  void MemberRead(const QString& name);
  bool ShowsExternalAddress() const;
  void InstallExternalScript(bool install);

  std::uint32_t downloadOptions_ = 0;
  std::uint32_t userInterfaceOptions_ = 0;
  QUrl externalAddress_;
  QStringList externalMembers_;
  QWebChannel* channel_ = nullptr;
  ExternalBridge* bridge_ = nullptr;
};

}  // namespace korvane::browser_host
