#pragma once

#include <string>
#include <vector>

#include "native_host/HostManifest.h"

// The browsers find the native host that runs the bar's commands for the
// extension through a manifest per user and browser. The program writes
// them at every start (and at REGSERVER) with the host's absolute path, and
// removes them at UNREGSERVER.
namespace korvane::app {

using native_host::kChromiumExtensionOrigin;
using native_host::kFirefoxExtensionId;
using native_host::kNativeHostFileName;
using native_host::kNativeHostName;

struct HostManifest {
  std::string path;  // where the browser looks for it
  std::string text;  // the JSON it holds
};

// The host beside the program (an installed tree), else in the build tree's
// native_host folder; canonical, "" when neither holds it.
std::string NativeHostOf(const std::string& programPath);

// The manifests for the host at `hostPath`: Chromium's under
// $XDG_CONFIG_HOME/chromium/NativeMessagingHosts/, Firefox's under
// $HOME/.mozilla/native-messaging-hosts/.
std::vector<HostManifest> HostManifestsFor(const std::string& hostPath);

// Writes them (registering) or removes them. Throws with a text for the user
// when a file cannot be written or removed.
void UpdateHostManifests(const std::string& hostPath, bool registering);

// Adds the manifests' step to RegisteredFactories(); nothing when the host
// is not there.
void AddHostManifests(const std::string& programPath);

}  // namespace korvane::app
