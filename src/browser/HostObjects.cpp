/*
 * Gives a band two reference-counted objects: a site that answers focus changes and, asked for the
 * SID_SWebBrowserApp service, hands out a browser object that drives the window's view. Both hold
 * the view through a QPointer, so once the view is destroyed their calls return E_FAIL instead of
 * touching it. The band reaches the browser object only through the site's QueryService.
 */
#include "browser/HostObjects.h"

#include <QUrl>
#include <QWebEnginePage>

namespace korvane::browser {

HostWebBrowser* HostWebBrowser::Create(QWebEngineView* view) {
  return new HostWebBrowser(view);
}

com::HRESULT HostWebBrowser::QueryInterface(com::REFIID iid, void** out) noexcept {
  if (out == nullptr) return com::E_POINTER;
  *out = nullptr;
  // Only IUnknown and IWebBrowser2 are answered; on refusal *out stays null.
  if (iid != com::IID_IUnknown && iid != com::IID_IWebBrowser2) return com::E_NOINTERFACE;
  *out = static_cast<com::IWebBrowser2*>(this);
  AddRef();
  return com::S_OK;
}

com::ULONG HostWebBrowser::Release() noexcept {
  const com::ULONG left = refs_.Decrement();
  // left is read before delete, so the return never touches freed members.
  if (left == 0) delete this;
  return left;
}

com::HRESULT HostWebBrowser::Stop() noexcept {
  if (!view_) return com::E_FAIL;
  view_->stop();
  return com::S_OK;
}

com::HRESULT HostWebBrowser::Navigate(const char* url) noexcept {
  if (url == nullptr) return com::E_POINTER;
  if (!view_) return com::E_FAIL;
  const QUrl address(QString::fromUtf8(url));
  if (!address.isValid() || address.isRelative()) return com::E_INVALIDARG;
  view_->load(address);
  return com::S_OK;
}

com::HRESULT HostWebBrowser::get_LocationURL(std::string* url) noexcept {
  if (url == nullptr) return com::E_POINTER;
  if (!view_) return com::E_FAIL;
  *url = view_->url().toString(QUrl::FullyEncoded).toStdString();
  return com::S_OK;
}

com::HRESULT HostWebBrowser::get_Page(QWebEnginePage** page) noexcept {
  if (page == nullptr) return com::E_POINTER;
  *page = nullptr;
  if (!view_) return com::E_FAIL;
  *page = view_->page();
  return com::S_OK;
}

BandSite* BandSite::Create(QWebEngineView* view) {
  return new BandSite(view);
}

com::HRESULT BandSite::QueryInterface(com::REFIID iid, void** out) noexcept {
  if (out == nullptr) return com::E_POINTER;
  *out = nullptr;
  if (iid == com::IID_IUnknown || iid == com::IID_IInputObjectSite) {
    *out = static_cast<com::IInputObjectSite*>(this);
  } else if (iid == com::IID_IServiceProvider) {
    *out = static_cast<com::IServiceProvider*>(this);
  } else {
    return com::E_NOINTERFACE;
  }
  AddRef();
  return com::S_OK;
}

com::ULONG BandSite::Release() noexcept {
  const com::ULONG left = refs_.Decrement();
  if (left == 0) delete this;
  return left;
}

com::HRESULT BandSite::OnFocusChangeIS(com::IUnknown*, com::BOOL) noexcept {
  return com::S_OK;
}

com::HRESULT BandSite::QueryService(com::REFGUID service, com::REFIID iid, void** out) noexcept {
  if (out == nullptr) return com::E_POINTER;
  *out = nullptr;
  if (service != com::SID_SWebBrowserApp) return com::E_NOINTERFACE;
  if (!view_) return com::E_FAIL;
  // A new object for each request; QueryInterface picks the interface asked for and counts the
  // reference it puts in out, and on E_NOINTERFACE out stays null.
  HostWebBrowser* browser = HostWebBrowser::Create(view_);
  const com::HRESULT result = browser->QueryInterface(iid, out);
  browser->Release();
  return result;
}

}  // namespace korvane::browser
