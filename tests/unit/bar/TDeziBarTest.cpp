/*
 * Unit tests for TDeziBar, the desk band object, with the bar window factory swapped for
 * FakeWindows so that every window the band builds, shows, activates, focuses or destroys is
 * recorded in the fixture's WindowLog. The tests check which interfaces the band answers and that
 * they share one identity, the fixed result of each method, and how the band holds and drops its
 * site and host browser. They also check how GetBandInfo and GetWindow share one window that is
 * built only on request, what CloseDW and a final Release do to that window, and that failures in
 * window creation come back as HRESULTs.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bar/TDeziBar.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComPtr.h"
#include "unit/bar/BandFakes.h"

namespace korvane::bar {
namespace {

using namespace com;
using namespace fakes;

class TDeziBarTest : public ::testing::Test {
 protected:
  // The band member is created before this body runs; that order only works because the band
  // builds no window until it is asked, as windows.built staying 0 in the tests below shows.
  TDeziBarTest() { SetBarWindowFactory(FakeWindows(windows)); }
  // The band goes first so that the destruction or hand-off of its window is logged while the
  // fakes still live; clearing the idle list then ends any window left to end itself, and the
  // factory is cleared for the next test.
  ~TDeziBarTest() override {
    band.Reset();
    windows.idle.clear();
    SetBarWindowFactory(nullptr);
  }

  // A failing GetWindow marks the test failed but still returns, giving nullptr. The fake hands
  // out handles 1, 2, … in build order.
  HWND Window() {
    HWND handle = nullptr;
    EXPECT_EQ(band->GetWindow(&handle), S_OK);
    return handle;
  }

  WindowLog windows;
  // Adopt takes the reference Create returns without adding one, so the fixture holds exactly one;
  // the AddRef check at the end of the interface test depends on this.
  ComPtr<TDeziBar> band = ComPtr<TDeziBar>::Adopt(TDeziBar::Create());
};

// answered selects both expected results: S_OK from QueryInterface and InterfaceSupportsErrorInfo,
// or E_NOINTERFACE and S_FALSE.
struct InterfaceCase {
  const char* name;
  IID iid;
  bool answered;
};

// Exactly the band's own interfaces; the bases of IDeskBand and
// IPersistStreamInit are refused by their own identifiers.
TEST_F(TDeziBarTest, AnswersExactlyItsInterfacesWithOneIdentity) {
  const InterfaceCase cases[] = {
      {"IUnknown", IID_IUnknown, true},
      {"ISupportErrorInfo", IID_ISupportErrorInfo, true},
      {"IInputObjectSite", IID_IInputObjectSite, true},
      {"IInputObject", IID_IInputObject, true},
      {"IObjectWithSite", IID_IObjectWithSite, true},
      {"IPersistStreamInit", IID_IPersistStreamInit, true},
      {"IDeskBand", IID_IDeskBand, true},
      {"IOleWindow", IID_IOleWindow, false},
      {"IDockingWindow", IID_IDockingWindow, false},
      {"IPersist", IID_IPersist, false},
      {"IPersistStream", IID_IPersistStream, false},
      {"IClassFactory", IID_IClassFactory, false},
      {"IServiceProvider", IID_IServiceProvider, false},
      {"IWebBrowser2", IID_IWebBrowser2, false},
      {"other", MakeGuid("{A7EC4FB0-0F23-11D4-AC02-00104BF92214}"), false},
  };
  ComPtr<IUnknown> identity;
  ASSERT_EQ(band.As(identity), S_OK);
  for (const InterfaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // out starts non-null so a refusal must be seen writing nullptr, not merely leaving the old
    // value.
    void* out = &identity;
    const HRESULT result = band->QueryInterface(c.iid, &out);
    EXPECT_EQ(result, c.answered ? S_OK : E_NOINTERFACE);
    EXPECT_EQ(band->InterfaceSupportsErrorInfo(c.iid), c.answered ? S_OK : S_FALSE);
    if (!c.answered) {
      EXPECT_EQ(out, nullptr);
      continue;
    }
    // Every interface leads back to the same IUnknown, and holds a count.
    auto answered = ComPtr<IUnknown>::Adopt(static_cast<IUnknown*>(out));
    ComPtr<IUnknown> back;
    ASSERT_EQ(answered.As(back), S_OK);
    EXPECT_EQ(back.Get(), identity.Get());
  }
  // With identity gone only the fixture's reference is left: AddRef gives 2 and Release brings it
  // back to 1, proving that no answered query kept a count.
  identity.Reset();
  EXPECT_EQ(band->AddRef(), 2u);
  EXPECT_EQ(band->Release(), 1u);
}

struct AnswerCase {
  const char* name;
  std::function<HRESULT(TDeziBar&)> call;
  HRESULT expected;
};

// The fixed answers, none of which builds a window or touches the stream.
TEST_F(TDeziBarTest, ServesOrRefusesEachMethodAsItsTableSays) {
  // The stream and site count calls and references. Once every case has run, the stream must show
  // no calls and both must be back at one reference. That proves Load and Save answer S_OK without
  // touching the stream, and that no method keeps the site it was given.
  FakeStream stream;
  RECT border;
  FakeSite site;
  const AnswerCase cases[] = {
      {"OnFocusChangeIS", [&](TDeziBar& b) { return b.OnFocusChangeIS(site.Unknown(), 1); }, S_OK},
      {"UIActivateIO without window", [](TDeziBar& b) { return b.UIActivateIO(1, nullptr); },
       S_FALSE},
      {"HasFocusIO without window", [](TDeziBar& b) { return b.HasFocusIO(); }, S_FALSE},
      {"TranslateAcceleratorIO", [](TDeziBar& b) { return b.TranslateAcceleratorIO(nullptr); },
       S_FALSE},
      {"IsDirty", [](TDeziBar& b) { return b.IsDirty(); }, S_FALSE},
      {"Load", [&](TDeziBar& b) { return b.Load(&stream); }, S_OK},
      {"Save", [&](TDeziBar& b) { return b.Save(&stream, 1); }, S_OK},
      {"GetSizeMax",
       [](TDeziBar& b) {
         ULARGE_INTEGER size = 7;
         return b.GetSizeMax(&size);
       },
       E_NOTIMPL},
      {"InitNew", [](TDeziBar& b) { return b.InitNew(); }, E_NOTIMPL},
      {"ContextSensitiveHelp", [](TDeziBar& b) { return b.ContextSensitiveHelp(1); }, E_NOTIMPL},
      {"ShowDW without window", [](TDeziBar& b) { return b.ShowDW(1); }, S_OK},
      {"ResizeBorderDW", [&](TDeziBar& b) { return b.ResizeBorderDW(&border, site.Unknown(), 0); },
       E_NOTIMPL},
      {"CloseDW without window", [](TDeziBar& b) { return b.CloseDW(0); }, S_OK},
  };
  // All cases run in table order on the same band; since none builds a window, every "without
  // window" row holds throughout.
  for (const AnswerCase& c : cases) EXPECT_EQ(c.call(*band), c.expected) << c.name;
  EXPECT_EQ(windows.built, 0);
  EXPECT_EQ(stream.calls, 0);
  EXPECT_EQ(stream.refs, 1u);
  EXPECT_EQ(site.refs, 1u);

  // GetClassID gives the same identifier that BarRegistryTest registers as its band.
  CLSID clsid{};
  EXPECT_EQ(band->GetClassID(&clsid), S_OK);
  EXPECT_EQ(ToString(clsid), "{A7EC4FB0-0F23-11D4-AC02-00104BF92213}");
}

// Each null out-pointer is refused before any work, so neither GetWindow nor GetBandInfo builds a
// window.
TEST_F(TDeziBarTest, NullOutPointersAnswerEPointerAndBuildNothing) {
  EXPECT_EQ(band->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
  EXPECT_EQ(band->GetSite(IID_IUnknown, nullptr), E_POINTER);
  EXPECT_EQ(band->GetClassID(nullptr), E_POINTER);
  EXPECT_EQ(band->GetWindow(nullptr), E_POINTER);
  EXPECT_EQ(band->GetBandInfo(0, 0, nullptr), E_POINTER);
  EXPECT_EQ(windows.built, 0);
}

TEST_F(TDeziBarTest, KeepsItsSiteAndHostBrowserUntilCloseDW) {
  // out points at something non-null so the failing GetSite must be seen clearing it.
  void* out = &windows;
  EXPECT_EQ(band->GetSite(IID_IUnknown, &out), E_FAIL);
  EXPECT_EQ(out, nullptr);

  FakeBrowser browser;
  FakeSite site;
  site.browser = &browser;
  // SetSite reaches the host browser through the site's service provider and keeps it; HostBrowser
  // then hands out that same object.
  ASSERT_EQ(band->SetSite(site.Unknown()), S_OK);
  EXPECT_EQ(band->HostBrowser().Get(), &browser);
  ASSERT_EQ(band->GetSite(IID_IServiceProvider, &out), S_OK);
  EXPECT_EQ(out, static_cast<IServiceProvider*>(&site));
  // Drops the reference GetSite handed out, so the counts below are the fakes' own plus the
  // band's.
  site.Release();

  // Clearing the site keeps both objects: each stays at 2 references, the fake's own and the
  // band's, until CloseDW drops the band's.
  EXPECT_EQ(band->SetSite(nullptr), S_OK);
  EXPECT_EQ(band->HostBrowser().Get(), &browser);
  EXPECT_EQ(site.refs, 2u);
  EXPECT_EQ(browser.refs, 2u);

  EXPECT_EQ(band->CloseDW(0), S_OK);
  EXPECT_EQ(site.refs, 1u);
  EXPECT_EQ(browser.refs, 1u);
  EXPECT_FALSE(band->HostBrowser());
  EXPECT_EQ(band->GetSite(IID_IUnknown, &out), E_FAIL);
  // The band never tells its site about focus.
  EXPECT_EQ(site.focusChanges, 0);
}

// shape alters the second site before it is offered; siteReplaced tells whether GetSite then
// answers with the second site.
struct SiteCase {
  const char* name;
  std::function<void(FakeSite&)> shape;
  HRESULT expected;
  bool siteReplaced;
  bool browserKept;  // the first site's browser stays
  bool newBrowser;   // the second site's browser is taken
};

// A second site that lacks what the band asks for: what the band held before
// the missing interface stays, nothing escapes.
TEST_F(TDeziBarTest, ASiteMissingAnInterfaceKeepsWhatCameBefore) {
  // Traced per row: without the input-object site the band refuses with E_NOINTERFACE and keeps
  // both first objects. Without the service provider it refuses too, yet has already taken the new
  // site while keeping the first browser. A site with no browser, or whose provider fails after
  // writing its result, is taken with the browser left null. Only a full site brings in its own
  // browser.
  const SiteCase cases[] = {
      {"no input-object site", [](FakeSite& s) { s.answersInputSite = false; }, E_NOINTERFACE,
       false, true, false},
      {"no service provider", [](FakeSite& s) { s.answersServices = false; }, E_NOINTERFACE, true,
       true, false},
      {"no browser service", [](FakeSite& s) { s.browser = nullptr; }, S_OK, true, false, false},
      {"a failing provider that writes", [](FakeSite& s) { s.failButWrite = true; }, S_OK, true,
       false, false},
      {"a full site", [](FakeSite&) {}, S_OK, true, false, true},
  };
  for (const SiteCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeBrowser firstBrowser, secondBrowser;
    FakeSite first, second;
    first.browser = &firstBrowser;
    second.browser = &secondBrowser;
    c.shape(second);
    // A fresh band per case keeps one row's site and browser from carrying into the next.
    ComPtr<TDeziBar> b = ComPtr<TDeziBar>::Adopt(TDeziBar::Create());
    ASSERT_EQ(b->SetSite(first.Unknown()), S_OK);
    EXPECT_EQ(b->SetSite(second.Unknown()), c.expected);

    void* out = nullptr;
    ASSERT_EQ(b->GetSite(IID_IUnknown, &out), S_OK);
    // GetSite's reference is dropped at once; only the address is compared afterwards, as the
    // fake's IInputObjectSite base.
    static_cast<IUnknown*>(out)->Release();
    EXPECT_EQ(out, c.siteReplaced ? static_cast<IInputObjectSite*>(&second)
                                  : static_cast<IInputObjectSite*>(&first));
    IWebBrowser2* expected =
        c.browserKept ? &firstBrowser : (c.newBrowser ? &secondBrowser : nullptr);
    EXPECT_EQ(b->HostBrowser().Get(), expected);
    // After the band is released every fake is back at its own single reference, whether the band
    // took it or refused it.
    b.Reset();
    EXPECT_EQ(first.refs, 1u);
    EXPECT_EQ(second.refs, 1u);
    EXPECT_EQ(firstBrowser.refs, 1u);
    EXPECT_EQ(secondBrowser.refs, 1u);
  }
}

// Marker written into every field so that a field the band leaves alone can be told from one it
// writes.
constexpr std::int32_t kUntouched = -9;

// Sets dwMask to the given mask and fills the points, the first title character, the mode flags
// and the background with markers.
DESKBANDINFO UntouchedInfo(DWORD mask) {
  DESKBANDINFO info;
  info.dwMask = mask;
  for (POINTL* point : {&info.ptMinSize, &info.ptMaxSize, &info.ptIntegral, &info.ptActual})
    *point = {kUntouched, kUntouched};
  info.wszTitle[0] = u'X';
  info.dwModeFlags = 0x77;
  info.crBkgnd = 0x123456;
  return info;
}

// Asked before GetWindow, the band builds its window; GetWindow then hands
// out the same one.
TEST_F(TDeziBarTest, BandInfoBeforeGetWindowBuildsTheOneWindow) {
  DESKBANDINFO info = UntouchedInfo(DBIM_MINSIZE | DBIM_MAXSIZE);
  // Asking only for the sizes is enough to build the window: the minimum comes back 0 by 26 and
  // the maximum 2000 by 26, while the integral size, mode flags and title keep their markers.
  ASSERT_EQ(band->GetBandInfo(7, 1, &info), S_OK);
  EXPECT_EQ(windows.built, 1);
  EXPECT_EQ(info.ptMinSize.x, 0);
  EXPECT_EQ(info.ptMinSize.y, 26);
  EXPECT_EQ(info.ptMaxSize.x, 2000);
  EXPECT_EQ(info.ptMaxSize.y, 26);
  EXPECT_EQ(info.ptIntegral.y, kUntouched);
  EXPECT_EQ(info.dwModeFlags, 0x77u);
  EXPECT_EQ(info.wszTitle[0], u'X');

  // Handle 1 is the fake's first window; built staying 1 shows that GetWindow reuses the window
  // GetBandInfo built.
  EXPECT_EQ(Window(), reinterpret_cast<HWND>(1));
  EXPECT_EQ(windows.built, 1);
}

// Each part is written only when the mask asks for it; the ideal size and
// the background colour are never served, and the mask stays as it was.
TEST_F(TDeziBarTest, BandInfoFillsWhatTheMaskAsksFor) {
  windows.caption = u"Bar";
  // Mask 0x7F asks for all seven parts, yet the band writes only min, max, integral y (0), title
  // and mode flags; integral x, actual size and background keep their markers and dwMask is left
  // as given.
  DESKBANDINFO all = UntouchedInfo(0x7F);
  ASSERT_EQ(band->GetBandInfo(0, 0, &all), S_OK);
  EXPECT_EQ(all.dwMask, 0x7Fu);
  EXPECT_EQ(std::u16string(all.wszTitle), u"Bar");
  EXPECT_EQ(all.dwModeFlags, DBIMF_NORMAL);
  EXPECT_EQ(all.ptIntegral.x, kUntouched);
  EXPECT_EQ(all.ptIntegral.y, 0);
  EXPECT_EQ(all.ptActual.x, kUntouched);
  EXPECT_EQ(all.ptActual.y, kUntouched);
  EXPECT_EQ(all.crBkgnd, 0x123456u);

  DESKBANDINFO none = UntouchedInfo(0);
  ASSERT_EQ(band->GetBandInfo(0, 0, &none), S_OK);
  EXPECT_EQ(none.ptMinSize.y, kUntouched);
  EXPECT_EQ(none.ptMaxSize.x, kUntouched);
  EXPECT_EQ(none.wszTitle[0], u'X');

  // A 300-unit caption comes back cut to its first 255 units.
  windows.caption = std::u16string(300, u'c');
  DESKBANDINFO title = UntouchedInfo(DBIM_TITLE);
  ASSERT_EQ(band->GetBandInfo(0, 0, &title), S_OK);
  EXPECT_EQ(std::u16string(title.wszTitle), std::u16string(255, u'c'));
}

TEST_F(TDeziBarTest, ShowActivateAndFocusReachTheWindow) {
  Window();
  EXPECT_EQ(band->ShowDW(1), S_OK);
  EXPECT_EQ(band->ShowDW(0), S_OK);
  EXPECT_EQ(windows.shown, (std::vector<bool>{true, false}));

  // UIActivateIO activates the window only when its flag is non-zero, and answers S_FALSE either
  // way; HasFocusIO follows the fake's focused flag.
  EXPECT_EQ(band->UIActivateIO(0, nullptr), S_FALSE);
  EXPECT_EQ(windows.activated, 0);
  EXPECT_EQ(band->UIActivateIO(1, nullptr), S_FALSE);
  EXPECT_EQ(windows.activated, 1);

  EXPECT_EQ(band->HasFocusIO(), S_FALSE);
  windows.focused = true;
  EXPECT_EQ(band->HasFocusIO(), S_OK);
}

TEST_F(TDeziBarTest, CloseDWDestroysTheWindowAndALaterRequestBuildsANewOne) {
  Window();
  // After CloseDW, ShowDW finds no window and builds none, so nothing is shown; the next GetWindow
  // builds a second window, handle 2.
  EXPECT_EQ(band->CloseDW(0), S_OK);
  EXPECT_EQ(windows.destroyed, 1);
  EXPECT_EQ(band->ShowDW(1), S_OK);
  EXPECT_TRUE(windows.shown.empty());
  EXPECT_EQ(Window(), reinterpret_cast<HWND>(2));
}

// A window whose command still runs is hidden and left to end itself.
TEST_F(TDeziBarTest, CloseDWDuringACommandHidesTheWindowAndLeavesItToTheCommand) {
  Window();
  // A busy window is only hidden and counted as left to itself; clearing the idle list stands for
  // the command ending, and only then is it destroyed.
  windows.busy = true;
  EXPECT_EQ(band->CloseDW(0), S_OK);
  EXPECT_EQ(windows.destroyed, 0);
  EXPECT_EQ(windows.shown, (std::vector<bool>{false}));
  EXPECT_EQ(windows.leftToThemselves, 1);
  windows.idle.clear();  // the command ends
  EXPECT_EQ(windows.destroyed, 1);
}

TEST_F(TDeziBarTest, ABandReleasedWithoutCloseDWTakesItsWindowAlong) {
  Window();
  // Releasing the band without CloseDW destroys an idle window, but a busy one is left to itself
  // just as under CloseDW.
  band.Reset();
  EXPECT_EQ(windows.destroyed, 1);

  band = ComPtr<TDeziBar>::Adopt(TDeziBar::Create());
  Window();
  windows.busy = true;
  band.Reset();
  EXPECT_EQ(windows.destroyed, 1);
  EXPECT_EQ(windows.leftToThemselves, 1);
}

// The creation step may show a box; the browser's calls meanwhile find the
// window being created, and a CloseDW among them leaves it to end itself.
TEST_F(TDeziBarTest, CallsDuringTheCreationStepFindTheWindowBeingCreated) {
  HWND inner = nullptr;
  // Runs inside the creation step: GetWindow there answers with the handle being created, and
  // GetBandInfo builds no second window.
  windows.duringCreate = [&] {
    EXPECT_EQ(band->GetWindow(&inner), S_OK);
    DESKBANDINFO info = UntouchedInfo(DBIM_MINSIZE);
    EXPECT_EQ(band->GetBandInfo(0, 0, &info), S_OK);
  };
  EXPECT_EQ(Window(), inner);
  EXPECT_EQ(windows.built, 1);

  // The first window is destroyed here. A CloseDW called inside the next creation makes that
  // GetWindow answer E_FAIL with a null handle, and the new window is left to end itself rather
  // than destroyed.
  ASSERT_EQ(band->CloseDW(0), S_OK);
  windows.duringCreate = [&] { band->CloseDW(0); };
  HWND handle = reinterpret_cast<HWND>(&windows);
  EXPECT_EQ(band->GetWindow(&handle), E_FAIL);
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(windows.leftToThemselves, 1);
  EXPECT_EQ(windows.destroyed, 1);
}

TEST_F(TDeziBarTest, WindowFailuresAnswerAResultAndNeverEscape) {
  // The creation step throws, so GetWindow answers E_FAIL; the window still exists, and the next
  // request returns handle 1 without building again.
  windows.throwInCreate = true;
  HWND handle = nullptr;
  EXPECT_EQ(band->GetWindow(&handle), E_FAIL);
  // The window exists all the same: the creation step shows its own errors.
  windows.throwInCreate = false;
  EXPECT_EQ(Window(), reinterpret_cast<HWND>(1));
  EXPECT_EQ(windows.built, 1);

  ComPtr<TDeziBar> other = ComPtr<TDeziBar>::Adopt(TDeziBar::Create());
  // A throwing factory makes GetBandInfo answer E_FAIL; with no factory at all, later requests
  // answer E_UNEXPECTED.
  SetBarWindowFactory(
      [](TDeziBar&) -> std::unique_ptr<BarWindow> { throw std::runtime_error("no window"); });
  DESKBANDINFO info;
  EXPECT_EQ(other->GetBandInfo(0, 0, &info), E_FAIL);
  SetBarWindowFactory(nullptr);
  EXPECT_EQ(other->GetWindow(&handle), E_UNEXPECTED);
  EXPECT_EQ(other->GetBandInfo(0, 0, &info), E_UNEXPECTED);
}

}  // namespace
}  // namespace korvane::bar
