#pragma once

#include <string>

// The manifest through which a browser finds the native host and learns
// which extension may start it. The program writes one per user and
// browser; an installation puts system-wide ones in place.
namespace korvane::native_host {

inline constexpr const char* kNativeHostName = "korvane.native_host";
inline constexpr const char* kNativeHostFileName = "korvane-native-host";
// The extension's identities, fixed by extension/chromium.json (the id comes
// from its key) and extension/firefox.json; the manifests admit no other.
inline constexpr const char* kChromiumExtensionOrigin =
    "chrome-extension://bgjiojliiaedchpolefbgajfjclkljmn/";
inline constexpr const char* kFirefoxExtensionId = "extension@ie-korvane.invalid";

enum class ManifestBrowser { Chromium, Firefox };

// The manifest's JSON for the host at the absolute path `hostPath`.
std::string HostManifestText(ManifestBrowser browser, const std::string& hostPath);

}  // namespace korvane::native_host
