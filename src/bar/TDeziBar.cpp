/*
 * Implements the band object the browser hosts. It hands out its interfaces from one table and
 * learns its input site and host browser from SetSite. The bar window is built on first demand
 * through the installed factory, when GetWindow or GetBandInfo runs. CloseDW and destruction let
 * the window go, leaving a busy window to destroy itself. Persistence does nothing, since the band
 * keeps no state.
 */
#include "bar/TDeziBar.h"

#include <algorithm>
#include <string>

#include "bar/BandModule.h"
#include "platform/com/Guarded.h"
#include "platform/com/ServiceProvider.h"

namespace korvane::bar {

using namespace com;

namespace {

// The widest bar the browser may make; the height is fixed.
constexpr std::int32_t kMaxBandWidth = 2000;

}  // namespace

TDeziBar* TDeziBar::Create() {
  return new TDeziBar;
}

TDeziBar::TDeziBar() {
  // Each band counts itself in BandModule, and the destructor's ObjectDestroyed balances this.
  BandModule::ObjectCreated();
}

// A window the browser never closed goes with its band.
TDeziBar::~TDeziBar() {
  DestroyBarWindow();
  BandModule::ObjectDestroyed();
}

// QueryInterface and InterfaceSupportsErrorInfo both use this table, so they accept exactly the
// same identifiers.
void* TDeziBar::InterfaceFor(REFIID iid) {
  if (iid == IID_IUnknown || iid == IID_IDeskBand) return static_cast<IDeskBand*>(this);
  if (iid == IID_ISupportErrorInfo) return static_cast<ISupportErrorInfo*>(this);
  if (iid == IID_IInputObjectSite) return static_cast<IInputObjectSite*>(this);
  if (iid == IID_IInputObject) return static_cast<IInputObject*>(this);
  if (iid == IID_IObjectWithSite) return static_cast<IObjectWithSite*>(this);
  if (iid == IID_IPersistStreamInit) return static_cast<IPersistStreamInit*>(this);
  return nullptr;
}

HRESULT TDeziBar::QueryInterface(REFIID iid, void** out) noexcept {
  if (out == nullptr) return E_POINTER;
  *out = InterfaceFor(iid);
  if (*out == nullptr) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

ULONG TDeziBar::AddRef() noexcept {
  return refs_.Increment();
}

ULONG TDeziBar::Release() noexcept {
  const ULONG left = refs_.Decrement();
  // Deleting at zero runs the destructor, which lets go of any bar window still held.
  if (left == 0) delete this;
  return left;
}

HRESULT TDeziBar::InterfaceSupportsErrorInfo(REFIID iid) noexcept {
  return InterfaceFor(iid) != nullptr ? S_OK : S_FALSE;
}

HRESULT TDeziBar::OnFocusChangeIS(IUnknown*, BOOL) noexcept {
  return S_OK;
}

HRESULT TDeziBar::UIActivateIO(BOOL activate, MSG*) noexcept {
  Guarded([&] {
    if (activate != 0 && FBarForm) FBarForm->Activate();
    return S_OK;
  });
  // The activation outcome is dropped, so S_FALSE comes back whether or not a window took focus.
  return S_FALSE;
}

HRESULT TDeziBar::HasFocusIO() noexcept {
  return Guarded([&] { return FBarForm && FBarForm->HasFocus() ? S_OK : S_FALSE; });
}

HRESULT TDeziBar::TranslateAcceleratorIO(MSG*) noexcept {
  return S_FALSE;
}

// A site without the input-object site or the service provider answers
// E_NOINTERFACE; what was stored before the missing interface stays.
HRESULT TDeziBar::SetSite(IUnknown* site) noexcept {
  // A null site keeps the stored site and host browser; only CloseDW drops them.
  if (site == nullptr) return S_OK;
  ComPtr<IInputObjectSite> inputSite;
  HRESULT result = site->QueryInterface(IID_IInputObjectSite, inputSite.ReceiveVoid());
  if (Failed(result) || !inputSite) return Failed(result) ? result : E_NOINTERFACE;
  FSite = inputSite;
  ComPtr<IServiceProvider> services;
  result = site->QueryInterface(IID_IServiceProvider, services.ReceiveVoid());
  if (Failed(result) || !services) return Failed(result) ? result : E_NOINTERFACE;
  // The old browser goes before the new request, so a failed QueryService leaves no browser rather
  // than a stale one.
  FHostBrowser.Reset();
  IWebBrowser2* browser = nullptr;
  // A failed request leaves no browser, whatever the provider wrote.
  if (Succeeded(services->QueryService(SID_SWebBrowserApp, IID_IWebBrowser2,
                                       reinterpret_cast<void**>(&browser))))
    FHostBrowser = ComPtr<IWebBrowser2>::Adopt(browser);
  return S_OK;
}

HRESULT TDeziBar::GetSite(REFIID iid, void** out) noexcept {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (!FSite) return E_FAIL;
  return FSite->QueryInterface(iid, out);
}

HRESULT TDeziBar::GetClassID(CLSID* clsid) noexcept {
  if (clsid == nullptr) return E_POINTER;
  *clsid = CLSID_DeziBar;
  return S_OK;
}

HRESULT TDeziBar::IsDirty() noexcept {
  return S_FALSE;
}

// The band keeps no state of its own: nothing to read or write.
HRESULT TDeziBar::Load(IStream*) noexcept {
  return S_OK;
}

HRESULT TDeziBar::Save(IStream*, BOOL) noexcept {
  return S_OK;
}

HRESULT TDeziBar::GetSizeMax(ULARGE_INTEGER*) noexcept {
  return E_NOTIMPL;
}

HRESULT TDeziBar::InitNew() noexcept {
  return E_NOTIMPL;
}

BarWindow* TDeziBar::EnsureBarWindow() {
  if (FBarForm) return FBarForm.get();
  const BarWindowFactory& factory = CurrentBarWindowFactory();
  if (!factory) return nullptr;
  // The window is stored before Create runs, so a reentrant GetWindow or GetBandInfo during the
  // creation step finds it instead of building a second one.
  FBarForm = factory(*this);
  if (!FBarForm) return nullptr;
  // The creation step may show a box, and the browser may call in (even
  // release this band) meanwhile.
  ComPtr<IDeskBand> self(this);
  FBarForm->Create();
  return FBarForm.get();
}

void TDeziBar::DestroyBarWindow() noexcept {
  // Moving out clears FBarForm before any window code runs, so a reentrant call sees no window.
  std::unique_ptr<BarWindow> window = std::move(FBarForm);
  if (!window) return;
  BarWindow* busy = nullptr;
  try {
    // release hands ownership to the window itself, while an idle window is deleted when `window`
    // leaves scope.
    if (window->Busy()) busy = window.release();
  } catch (...) {
    // A window that cannot tell is taken as idle.
  }
  if (busy == nullptr) return;  // destroyed here
  try {
    busy->SetVisible(false);
    busy->DestroyWhenIdle();
  } catch (...) {
    // Never destroyed under its running command: left to itself.
  }
}

HRESULT TDeziBar::GetWindow(HWND* window) noexcept {
  if (window == nullptr) return E_POINTER;
  *window = nullptr;
  return Guarded([&] {
    // E_UNEXPECTED only when no factory is installed and no window exists; an already built window
    // is still returned after the factory is cleared.
    if (!CurrentBarWindowFactory() && !FBarForm) return E_UNEXPECTED;
    BarWindow* bar = EnsureBarWindow();
    // Covers a factory that returned null and a CloseDW during the creation step.
    if (bar == nullptr) return E_FAIL;
    *window = bar->Handle();
    return S_OK;
  });
}

HRESULT TDeziBar::ContextSensitiveHelp(BOOL) noexcept {
  return E_NOTIMPL;
}

HRESULT TDeziBar::ShowDW(BOOL show) noexcept {
  Guarded([&] {
    if (FBarForm) FBarForm->SetVisible(show != 0);
    return S_OK;
  });
  return S_OK;
}

HRESULT TDeziBar::CloseDW(DWORD) noexcept {
  // The window goes first, then the site and host browser, so HostBrowser is null afterwards.
  DestroyBarWindow();
  FSite.Reset();
  FHostBrowser.Reset();
  return S_OK;
}

HRESULT TDeziBar::ResizeBorderDW(const RECT*, IUnknown*, BOOL) noexcept {
  return E_NOTIMPL;
}

void TDeziBar::FillBandInfo(BarWindow& window, DESKBANDINFO& info) {
  const DWORD mask = info.dwMask;
  if (mask & DBIM_TITLE) {
    const std::u16string caption = window.Caption();
    // Copies at most the buffer size minus one characters and always terminates, so a longer
    // caption is cut.
    const std::size_t length = std::min(caption.size(), std::size(info.wszTitle) - 1);
    std::copy_n(caption.begin(), length, info.wszTitle);
    info.wszTitle[length] = u'\0';
  }
  if (mask & DBIM_MODEFLAGS) info.dwModeFlags = DBIMF_NORMAL;
  // Height steps of 0: the user cannot change the bar's height.
  if (mask & DBIM_INTEGRAL) info.ptIntegral.y = 0;
  const std::int32_t height = window.MinimumHeight();
  // Minimum and maximum share one height, so the band's height is fixed while its width ranges
  // from 0 to kMaxBandWidth.
  if (mask & DBIM_MINSIZE) info.ptMinSize = {0, height};
  if (mask & DBIM_MAXSIZE) info.ptMaxSize = {kMaxBandWidth, height};
}

HRESULT TDeziBar::GetBandInfo(DWORD, DWORD, DESKBANDINFO* info) noexcept {
  // Unlike GetWindow's output, `info` is not cleared: only the members named by dwMask are
  // written.
  if (info == nullptr) return E_POINTER;
  return Guarded([&] {
    if (!CurrentBarWindowFactory() && !FBarForm) return E_UNEXPECTED;
    BarWindow* bar = EnsureBarWindow();
    if (bar == nullptr) return E_FAIL;
    FillBandInfo(*bar, *info);
    return S_OK;
  });
}

}  // namespace korvane::bar
