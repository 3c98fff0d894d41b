/*
 * Finds the native host and keeps or removes one manifest per browser for it. AddHostManifests
 * locates the host and, only when it finds one, adds a registration object that holds its path.
 * The registration step calls that object's UpdateRegistration, which builds the Chromium and
 * Firefox manifests and writes or removes each in turn. Its RegisterClassObject does nothing.
 */
#include "app/HostManifests.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "app/Registration.h"
#include "platform/Error.h"
#include "platform/shell/Shell.h"

namespace korvane::app {
namespace {

namespace fs = std::filesystem;

// An unset variable reads as "".
std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

// Empty when HOME is unset.
fs::path Home() {
  return Variable("HOME");
}

// Written beside, then renamed over: a browser never reads half a manifest.
void WriteManifest(const HostManifest& manifest) {
  const fs::path path = manifest.path;
  std::error_code error;
  // A failure to create the folder stays in `error`, so the rename is skipped and the write is
  // reported as failed.
  fs::create_directories(path.parent_path(), error);
  // The temporary file sits in the same folder, e.g. "…/x.json.new" beside "…/x.json", so the
  // rename replaces the old manifest in one step.
  const fs::path temporary = path.string() + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << manifest.text;
    // A stream that fails to flush is turned into an error here, because the stream itself sets no
    // error_code.
    if (!out.flush()) error = std::make_error_code(std::errc::io_error);
  }
  if (!error) fs::rename(temporary, path, error);
  if (error) {
    // The half-written temporary file is cleared away before the throw, whatever the cause.
    fs::remove(temporary, error);
    throw Error("The browser's host manifest " + path.string() + " could not be written.");
  }
}

void RemoveManifest(const HostManifest& manifest) {
  std::error_code error;
  // Removing a manifest that is not there sets no error, so unregistering twice does not throw.
  fs::remove(manifest.path, error);
  if (error) throw Error("The browser's host manifest " + manifest.path + " could not be removed.");
}

class HostManifestsRegistration : public ClassFactoryRegistration {
 public:
  explicit HostManifestsRegistration(std::string hostPath) : hostPath_(std::move(hostPath)) {}
  void UpdateRegistration(bool registering) override {
    UpdateHostManifests(hostPath_, registering);
  }
  void RegisterClassObject() override {}  // the browser starts the host itself

 private:
  std::string hostPath_;
};

}  // namespace

std::string NativeHostOf(const std::string& programPath) {
  std::error_code error;
  const fs::path program = fs::canonical(programPath, error);
  if (error) return "";
  // Beside the program first, then the build tree's ../native_host; each canonical call clears
  // `error` when it succeeds.
  for (const fs::path& folder : {program.parent_path(), program.parent_path() / "../native_host"}) {
    const fs::path host = fs::canonical(folder / kNativeHostFileName, error);
    if (!error && fs::is_regular_file(host)) return host.string();
  }
  return "";
}

std::vector<HostManifest> HostManifestsFor(const std::string& hostPath) {
  const std::string file = std::string(kNativeHostName) + ".json";
  return {
      {(fs::path(shell::AppDataFolder(false)) / "chromium" / "NativeMessagingHosts" / file)
           .string(),
       native_host::HostManifestText(native_host::ManifestBrowser::Chromium, hostPath)},
      {(Home() / ".mozilla" / "native-messaging-hosts" / file).string(),
       native_host::HostManifestText(native_host::ManifestBrowser::Firefox, hostPath)},
  };
}

void UpdateHostManifests(const std::string& hostPath, bool registering) {
  // Without HOME, both manifests are skipped, the Chromium one included.
  if (Home().empty()) return;  // no user folders to write into
  // A throw from the first manifest leaves the second one untouched.
  for (const HostManifest& manifest : HostManifestsFor(hostPath)) {
    if (registering)
      WriteManifest(manifest);
    else
      RemoveManifest(manifest);
  }
}

void AddHostManifests(const std::string& programPath) {
  std::string host = NativeHostOf(programPath);
  // No host, no registration object, so the registration step never touches manifests.
  if (host.empty()) return;
  RegisteredFactories().push_back(std::make_unique<HostManifestsRegistration>(std::move(host)));
}

}  // namespace korvane::app
