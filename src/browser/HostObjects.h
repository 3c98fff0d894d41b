#pragma once

#include <QPointer>
#include <QWebEngineView>

#include "platform/com/BandInterfaces.h"
#include "platform/com/RefCount.h"
#include "platform/com/ServiceProvider.h"
#include "platform/com/WebBrowser.h"

// The objects the browser window hands a band: the window itself, as the
// band's commands see it, and the band's site, which gives that window.
namespace korvane::browser {

// The browser window's view, for a band. Every call fails with E_FAIL once
// the view is gone.
class HostWebBrowser final : public com::IWebBrowser2 {
 public:
  static HostWebBrowser* Create(QWebEngineView* view);

  com::HRESULT QueryInterface(com::REFIID iid, void** out) noexcept override;
  com::ULONG AddRef() noexcept override { return refs_.Increment(); }
  com::ULONG Release() noexcept override;
  com::HRESULT Stop() noexcept override;
  com::HRESULT Navigate(const char* url) noexcept override;
  com::HRESULT get_LocationURL(std::string* url) noexcept override;
  com::HRESULT get_Page(QWebEnginePage** page) noexcept override;

 private:
  explicit HostWebBrowser(QWebEngineView* view) : view_(view) {}
  ~HostWebBrowser() = default;

  com::RefCount refs_;
  QPointer<QWebEngineView> view_;
};

// A band's site: told when the band gains or loses the focus, and asked for
// the browser window that hosts the band.
class BandSite final : public com::IInputObjectSite, public com::IServiceProvider {
 public:
  static BandSite* Create(QWebEngineView* view);

  com::HRESULT QueryInterface(com::REFIID iid, void** out) noexcept override;
  com::ULONG AddRef() noexcept override { return refs_.Increment(); }
  com::ULONG Release() noexcept override;
  com::HRESULT OnFocusChangeIS(com::IUnknown* object, com::BOOL setFocus) noexcept override;
  com::HRESULT QueryService(com::REFGUID service, com::REFIID iid, void** out) noexcept override;

 private:
  explicit BandSite(QWebEngineView* view) : view_(view) {}
  ~BandSite() = default;

  com::RefCount refs_;
  QPointer<QWebEngineView> view_;
};

}  // namespace korvane::browser
