#pragma once

#include <string>

// The registry entries that make the browser know the bar: the band's
// class with its servers, its membership in the horizontal explorer bars,
// the bar's default size, and a toolbar button that opens it.
namespace korvane::bar {

inline constexpr const char* kBandClsid = "{A7EC4FB0-0F23-11D4-AC02-00104BF92213}";
inline constexpr const char* kBandClassName = "ZozoDevorudaDid";
inline constexpr const char* kBandDescription = "Zozo Devoruda Did";
inline constexpr const char* kBandTitle = "IE Korvane";
// The category of horizontal explorer bars.
inline constexpr const char* kCommBandCategory = "{00021494-0000-0000-C000-000000000046}";
// The bar's toolbar button, and the browser's handler of buttons that open
// an explorer bar.
inline constexpr const char* kBandButton = "{F6130222-0FF7-11D4-AC04-00104BF92213}";
inline constexpr const char* kExplorerBarButtonHandler = "{E0DD6CAB-2D10-11D2-8F1A-0000F87ABD16}";
// The explorer-bar key holds "Bar" = "DORoreraz" for the machine, and the
// same two words swapped for the user.
inline constexpr const char* kBarWord = "Bar";
inline constexpr const char* kBarTitleWord = "DORoreraz";
inline constexpr unsigned kBarSize = 28;
inline constexpr const char* kModuleFileName = "libkorvane_band.so";

inline constexpr const char* kExplorerBarsKey =
    "Software\\Microsoft\\Internet Explorer\\Explorer Bars\\";
inline constexpr const char* kExtensionsKey =
    "Software\\Microsoft\\Internet Explorer\\Extensions\\";
// "Error creating system registry entry": the class part under
// HKEY_CLASSES_ROOT could not be written.
inline constexpr const char* kRegistrationError = "Error creating system registry entry";

// The servers of the band's class, as absolute canonical paths (a path with
// a blank is written as it is: there is no short form of it here).
struct BandServers {
  std::string executable;  // the program, under LocalServer32
  std::string module;      // the in-process module the browser loads
};

// The program identifier: the executable's file name without folder and
// extension, then ".ZozoDevorudaDid".
std::string BandProgId(const std::string& executable);

// Registering writes every entry, overwriting what is there. A failure of
// the class part under HKEY_CLASSES_ROOT throws korvane::Error with
// kRegistrationError, and nothing else is written. A key whose entry is
// optional and cannot be opened is passed over silently, and so is the rest
// of a root (HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER) that the user may not
// write; any other entry that cannot be written ends the registration with
// a korvane::Error that names it. Without a module path nothing is written
// and korvane::Error says so.
//
// Removing deletes our keys and no neighbour's (a program identifier that
// names another class stays), ignoring failures, then throws korvane::Error
// when one of our keys is still there.
void UpdateBandRegistration(bool registering, const BandServers& servers);

// Whether any of our keys is in the registry now.
bool BandKeysPresent(const BandServers& servers);

}  // namespace korvane::bar
