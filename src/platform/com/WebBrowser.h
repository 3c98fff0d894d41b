#pragma once

#include <string>

#include "platform/com/IUnknown.h"

namespace korvane::com {

// The service of a band's site that gives the browser window hosting it.
inline constexpr GUID SID_SWebBrowserApp = MakeGuid("{0002DF05-0000-0000-C000-000000000046}");
inline constexpr IID IID_IWebBrowser2 = MakeGuid("{D30C1661-CDAF-11D0-8A3E-00C04FC9E26E}");

// The browser window that hosts a band, as far as the bar's commands use it.
// Every method answers E_FAIL once the window's view is gone.
class IWebBrowser2 : public IUnknown {
 public:
  static constexpr const IID& kIid = IID_IWebBrowser2;
  // Stops loading the current page.
  virtual HRESULT Stop() noexcept = 0;
  // Opens `url` (UTF-8, an absolute address) in the window.
  virtual HRESULT Navigate(const char* url) noexcept = 0;
  // The address the window shows, fully encoded.
  virtual HRESULT get_LocationURL(std::string* url) noexcept = 0;
  // The web page the window shows, for the band's own page layer to wrap.
  // Not counted: it stays valid while the window's view lives, which the
  // reference to this object does not guarantee; ask again for each use.
  virtual HRESULT get_Page(QWebEnginePage** page) noexcept = 0;

 protected:
  ~IWebBrowser2() = default;
};

}  // namespace korvane::com
