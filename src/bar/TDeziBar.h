#pragma once

#include <memory>

#include "bar/BandRegistration.h"
#include "bar/BarWindow.h"
#include "platform/com/BandInterfaces.h"
#include "platform/com/ComPtr.h"
#include "platform/com/RefCount.h"
#include "platform/com/WebBrowser.h"

namespace korvane::bar {

inline constexpr com::CLSID CLSID_DeziBar = com::MakeGuid(kBandClsid);

// The band object that the browser creates when the user opens the bar: a
// horizontal explorer bar whose user interface is the bar window. It gets
// the browser window hosting it from its site, for the bar's commands.
//
// QueryInterface answers IUnknown, ISupportErrorInfo, IInputObjectSite,
// IInputObject, IObjectWithSite, IPersistStreamInit and IDeskBand, and
// nothing else: IOleWindow, IDockingWindow, IPersist and IPersistStream are
// refused by their own identifiers, though their methods are reachable as
// the base part of IDeskBand and IPersistStreamInit.
class TDeziBar final : public com::IDeskBand,
                       public com::IInputObject,
                       public com::IObjectWithSite,
                       public com::IPersistStreamInit,
                       public com::IInputObjectSite,
                       public com::ISupportErrorInfo {
 public:
  // A new band with one reference, the caller's.
  static TDeziBar* Create();

  // The browser window hosting the bar; null when the site gave none, and
  // after CloseDW.
  com::ComPtr<com::IWebBrowser2> HostBrowser() const { return FHostBrowser; }

  // IUnknown
  com::HRESULT QueryInterface(com::REFIID iid, void** out) noexcept override;
  com::ULONG AddRef() noexcept override;
  com::ULONG Release() noexcept override;

  // ISupportErrorInfo
  com::HRESULT InterfaceSupportsErrorInfo(com::REFIID iid) noexcept override;

  // IInputObjectSite
  com::HRESULT OnFocusChangeIS(com::IUnknown* object, com::BOOL setFocus) noexcept override;

  // IInputObject
  com::HRESULT UIActivateIO(com::BOOL activate, com::MSG* message) noexcept override;
  com::HRESULT HasFocusIO() noexcept override;
  com::HRESULT TranslateAcceleratorIO(com::MSG* message) noexcept override;

  // IObjectWithSite
  com::HRESULT SetSite(com::IUnknown* site) noexcept override;
  com::HRESULT GetSite(com::REFIID iid, void** out) noexcept override;

  // IPersistStreamInit
  com::HRESULT GetClassID(com::CLSID* clsid) noexcept override;
  com::HRESULT IsDirty() noexcept override;
  com::HRESULT Load(com::IStream* stream) noexcept override;
  com::HRESULT Save(com::IStream* stream, com::BOOL clearDirty) noexcept override;
  com::HRESULT GetSizeMax(com::ULARGE_INTEGER* size) noexcept override;
  com::HRESULT InitNew() noexcept override;

  // IDeskBand with its IOleWindow and IDockingWindow parts
  com::HRESULT GetWindow(com::HWND* window) noexcept override;
  com::HRESULT ContextSensitiveHelp(com::BOOL enterMode) noexcept override;
  com::HRESULT ShowDW(com::BOOL show) noexcept override;
  com::HRESULT CloseDW(com::DWORD reserved) noexcept override;
  com::HRESULT ResizeBorderDW(const com::RECT* border, com::IUnknown* toolbarSite,
                              com::BOOL reserved) noexcept override;
  com::HRESULT GetBandInfo(com::DWORD bandId, com::DWORD viewMode,
                           com::DESKBANDINFO* info) noexcept override;

 private:
  TDeziBar();
  ~TDeziBar();

  // The pointer QueryInterface hands out for `iid`, or null.
  void* InterfaceFor(com::REFIID iid);
  // The bar window, built when there is none; null when building failed or
  // a CloseDW ran during its creation step. Throws what the factory throws.
  BarWindow* EnsureBarWindow();
  // Destroys the window now, or hides it and lets it go when a command runs.
  void DestroyBarWindow() noexcept;
  void FillBandInfo(BarWindow& window, com::DESKBANDINFO& info);

  com::RefCount refs_;
  com::ComPtr<com::IInputObjectSite> FSite;
  std::unique_ptr<BarWindow> FBarForm;
  com::ComPtr<com::IWebBrowser2> FHostBrowser;
};

}  // namespace korvane::bar
