#include "app/InstallFolder.h"

#include <filesystem>
#include <ostream>
#include <system_error>

#include "platform/registry/Registry.h"
#include "settings/SettingsFile.h"

namespace korvane::app {
namespace {

// Any value, even one of another type, counts as recorded: it is someone's.
bool ValueRecorded() {
  registry::Key key;
  if (registry::OpenKey(registry::Hive::LocalMachine, settings::kInstallKey, registry::Access::Read,
                        key) != registry::Status::Ok) {
    return false;
  }
  std::string ignored;
  return key.QueryString(settings::kInstallValue, ignored) != registry::Status::NotFound;
}

std::string Absolute(const std::string& folder) {
  std::error_code failed;
  std::filesystem::path path = std::filesystem::absolute(folder, failed);
  if (failed) return folder;
  return path.lexically_normal().string();
}

}  // namespace

RecordResult RecordInstallDir(const std::string& folder, std::string& error) {
  if (ValueRecorded()) return RecordResult::Kept;
  registry::Key key;
  registry::Status status =
      registry::CreateKey(registry::Hive::LocalMachine, settings::kInstallKey, key);
  if (status == registry::Status::Ok) status = key.SetString(settings::kInstallValue, folder);
  if (status == registry::Status::Ok) return RecordResult::Recorded;
  error = registry::StatusText(status);
  return RecordResult::Failed;
}

std::string InstalledDataFolder(const std::string& programFolder) {
  const std::filesystem::path data =
      std::filesystem::path(programFolder) / ".." / "share" / "korvane";
  std::error_code failed;
  if (!std::filesystem::is_directory(data / "HTML", failed)) return "";
  const std::filesystem::path canonical = std::filesystem::canonical(data, failed);
  return failed ? "" : canonical.string();
}

void RecordOwnInstallDir(const std::string& programFolder) {
  const std::string folder = InstalledDataFolder(programFolder);
  if (folder.empty()) return;
  std::string ignored;
  RecordInstallDir(folder, ignored);
}

int RecordInstallDirFromCommandLine(const std::string& folder, std::ostream& out,
                                    std::ostream& err) {
  const std::string absolute = Absolute(folder);
  std::string error;
  switch (RecordInstallDir(absolute, error)) {
    case RecordResult::Recorded:
      out << "Installation folder recorded: " << absolute << '\n';
      return 0;
    case RecordResult::Kept:
      out << "An installation folder is already recorded; it is kept.\n";
      return 0;
    case RecordResult::Failed:
      break;
  }
  err << "korvane: cannot record the installation folder " << absolute << ": " << error << '\n';
  return 1;
}

}  // namespace korvane::app
