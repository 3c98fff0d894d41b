#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bar/BarWindow.h"
#include "bar/TDeziBar.h"
#include "platform/com/BandInterfaces.h"
#include "platform/com/ServiceProvider.h"
#include "platform/com/WebBrowser.h"

// Hand-written stand-ins for what a band meets: its window, the browser's
// site and browser object, a stream. Objects on the stack count their
// references and never free themselves, so a test can see what a band
// still holds.
namespace korvane::bar::fakes {

using namespace com;

// What happened to the bar windows one factory built.
struct WindowLog {
  int built = 0;
  int destroyed = 0;
  int activated = 0;
  int leftToThemselves = 0;
  std::vector<bool> shown;
  bool busy = false;
  bool focused = false;
  int minimumHeight = 26;
  std::u16string caption;
  // Runs inside Create(), as a box shown by the creation step would let
  // the browser call in.
  std::function<void()> duringCreate;
  bool throwInCreate = false;
  // The windows that were left to destroy themselves, for the test to end.
  std::vector<std::unique_ptr<BarWindow>> idle;
};

class FakeBarWindow : public BarWindow {
 public:
  FakeBarWindow(WindowLog& log, int number) : log_(log), number_(number) {}
  ~FakeBarWindow() override { ++log_.destroyed; }

  void Create() override {
    const bool wasBusy = log_.busy;
    log_.busy = true;  // the creation step counts as busy
    if (log_.duringCreate) log_.duringCreate();
    log_.busy = wasBusy;
    if (log_.throwInCreate) throw std::runtime_error("creation failed");
  }
  HWND Handle() override { return reinterpret_cast<HWND>(static_cast<std::intptr_t>(number_)); }
  void SetVisible(bool visible) override { log_.shown.push_back(visible); }
  void Activate() override { ++log_.activated; }
  bool HasFocus() override { return log_.focused; }
  int MinimumHeight() override { return log_.minimumHeight; }
  std::u16string Caption() override { return log_.caption; }
  bool Busy() override { return log_.busy; }
  void DestroyWhenIdle() override {
    ++log_.leftToThemselves;
    log_.idle.emplace_back(this);
  }

 private:
  WindowLog& log_;
  int number_;
};

inline BarWindowFactory FakeWindows(WindowLog& log) {
  return [&log](TDeziBar&) { return std::make_unique<FakeBarWindow>(log, ++log.built); };
}

template <class I>
class Counted : public I {
 public:
  virtual ~Counted() = default;
  ULONG AddRef() noexcept override { return ++refs; }
  ULONG Release() noexcept override { return --refs; }
  ULONG refs = 1;
};

class FakeBrowser : public Counted<IWebBrowser2> {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) noexcept override {
    *out = iid == IID_IUnknown || iid == IID_IWebBrowser2 ? this : nullptr;
    if (*out == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  HRESULT Stop() noexcept override { return S_OK; }
  HRESULT Navigate(const char*) noexcept override { return S_OK; }
  HRESULT get_LocationURL(std::string*) noexcept override { return S_OK; }
  HRESULT get_Page(QWebEnginePage**) noexcept override { return E_FAIL; }
};

// The browser's site of a band: which interfaces it answers and what its
// service gives are set per test.
class FakeSite : public Counted<IInputObjectSite>, public IServiceProvider {
 public:
  bool answersInputSite = true;
  bool answersServices = true;
  IWebBrowser2* browser = nullptr;  // given for SID_SWebBrowserApp
  bool failButWrite = false;        // a provider that fails yet writes
  int focusChanges = 0;

  IUnknown* Unknown() { return static_cast<IInputObjectSite*>(this); }

  HRESULT QueryInterface(REFIID iid, void** out) noexcept override {
    *out = nullptr;
    if (iid == IID_IUnknown || (iid == IID_IInputObjectSite && answersInputSite))
      *out = static_cast<IInputObjectSite*>(this);
    if (iid == IID_IServiceProvider && answersServices) *out = static_cast<IServiceProvider*>(this);
    if (*out == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() noexcept override { return Counted::AddRef(); }
  ULONG Release() noexcept override { return Counted::Release(); }
  HRESULT OnFocusChangeIS(IUnknown*, BOOL) noexcept override {
    ++focusChanges;
    return S_OK;
  }
  HRESULT QueryService(REFGUID service, REFIID iid, void** out) noexcept override {
    *out = nullptr;
    if (failButWrite) {
      *out = browser;
      return E_FAIL;
    }
    if (service != SID_SWebBrowserApp || iid != IID_IWebBrowser2 || browser == nullptr)
      return E_NOINTERFACE;
    browser->AddRef();
    *out = browser;
    return S_OK;
  }
};

// A stream that records every call made on it.
class FakeStream : public Counted<IStream> {
 public:
  int calls = 0;
  HRESULT QueryInterface(REFIID, void** out) noexcept override {
    ++calls;
    *out = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT Read(void*, ULONG, ULONG*) noexcept override {
    ++calls;
    return E_FAIL;
  }
  HRESULT Write(const void*, ULONG, ULONG*) noexcept override {
    ++calls;
    return E_FAIL;
  }
};

}  // namespace korvane::bar::fakes
