#pragma once

#include <cstdint>

// The questions a browser control asks its host, as numbers: download
// control and host user-interface flags, dispatch identifiers and kinds of
// call. The values are the ones the browser control's protocol defines.
namespace korvane::browser_host {

// Download control: what a page may load and run.
enum DownloadOption : std::uint32_t {
  DLCTL_DLIMAGES = 0x10,
  DLCTL_VIDEOS = 0x20,
  DLCTL_BGSOUNDS = 0x40,
  DLCTL_NO_SCRIPTS = 0x80,
  DLCTL_NO_JAVA = 0x100,
  DLCTL_NO_RUNACTIVEXCTLS = 0x200,
  DLCTL_NO_DLACTIVEXCTLS = 0x400,
  DLCTL_DOWNLOADONLY = 0x800,
  DLCTL_NO_FRAMEDOWNLOAD = 0x1000,
  DLCTL_RESYNCHRONIZE = 0x2000,
  DLCTL_PRAGMA_NO_CACHE = 0x4000,
  DLCTL_NO_BEHAVIORS = 0x8000,
  DLCTL_NO_METACHARSET = 0x10000,
  DLCTL_URL_ENCODING_DISABLE_UTF8 = 0x20000,
  DLCTL_URL_ENCODING_ENABLE_UTF8 = 0x40000,
  DLCTL_FORCEOFFLINE = 0x10000000,
  DLCTL_NO_CLIENTPULL = 0x20000000,
  DLCTL_SILENT = 0x40000000,
  DLCTL_OFFLINE = 0x80000000,
};

// Host user-interface flags (DOCHOSTUIFLAG_...).
enum UserInterfaceOption : std::uint32_t {
  DOCHOSTUIFLAG_DIALOG = 0x1,
  DOCHOSTUIFLAG_DISABLE_HELP_MENU = 0x2,
  DOCHOSTUIFLAG_NO3DBORDER = 0x4,
  DOCHOSTUIFLAG_SCROLL_NO = 0x8,
  DOCHOSTUIFLAG_DISABLE_SCRIPT_INACTIVE = 0x10,
  DOCHOSTUIFLAG_OPENNEWWIN = 0x20,
  DOCHOSTUIFLAG_DISABLE_OFFSCREEN = 0x40,
  DOCHOSTUIFLAG_FLAT_SCROLLBAR = 0x80,
  DOCHOSTUIFLAG_DIV_BLOCKDEFAULT = 0x100,
  DOCHOSTUIFLAG_ACTIVATE_CLIENTHIT_ONLY = 0x200,
  DOCHOSTUIFLAG_OVERRIDEBEHAVIORFACTORY = 0x400,
  DOCHOSTUIFLAG_CODEPAGELINKEDFONTS = 0x800,
  DOCHOSTUIFLAG_URL_ENCODING_DISABLE_UTF8 = 0x1000,
  DOCHOSTUIFLAG_URL_ENCODING_ENABLE_UTF8 = 0x2000,
  DOCHOSTUIFLAG_ENABLE_FORMS_AUTOCOMPLETE = 0x4000,
  DOCHOSTUIFLAG_ENABLE_INPLACE_NAVIGATION = 0x10000,
  DOCHOSTUIFLAG_IME_ENABLE_RECONVERSION = 0x20000,
};

// The bar's choice: images, videos and background sounds load, scripts run;
// no help menu, no 3-D border, no scroll bars, flat scroll bars.
inline constexpr std::uint32_t kBarDownloadOptions = DLCTL_DLIMAGES | DLCTL_VIDEOS | DLCTL_BGSOUNDS;
inline constexpr std::uint32_t kBarUserInterfaceOptions =
    DOCHOSTUIFLAG_DISABLE_HELP_MENU | DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_SCROLL_NO |
    DOCHOSTUIFLAG_FLAT_SCROLLBAR;
static_assert(kBarDownloadOptions == 0x70 && kBarUserInterfaceOptions == 0x8E);

using DISPID = std::int32_t;
// The ambient property that asks for the download control.
inline constexpr DISPID DISPID_AMBIENT_DLCONTROL = -5512;

// Kinds of call on an automation interface (combinable).
enum DispatchKind : std::uint16_t {
  DISPATCH_METHOD = 0x1,
  DISPATCH_PROPERTYGET = 0x2,
  DISPATCH_PROPERTYPUT = 0x4,
};

// What the host tells the browser about its user interface.
struct DocHostUIInfo {
  std::uint32_t cbSize = 0;
  std::uint32_t dwFlags = 0;
  std::uint32_t dwDoubleClick = 0;
};
inline constexpr std::uint32_t kDocHostUIInfoSize = 20;
inline constexpr std::uint32_t DOCHOSTUIDBLCLK_DEFAULT = 0;

}  // namespace korvane::browser_host
