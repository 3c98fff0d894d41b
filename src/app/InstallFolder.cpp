/*
 * Keeps the installation folder's registry value under the local machine hive. RecordedValue sorts
 * the current value into None, Counts or Stale. RecordInstallDir leaves a value that Counts alone
 * and writes otherwise. Start-up and the --record-install-dir switch both call it and report
 * differently: start-up mentions only a replacement, and the switch reports every outcome with an
 * exit code.
 */
#include "app/InstallFolder.h"

#include <filesystem>
#include <ostream>
#include <system_error>

#include "platform/registry/Registry.h"
#include "settings/SettingsFile.h"

namespace korvane::app {
namespace {

// None: no key or no value. Counts: any value to keep. Stale: a folder string whose bar page is
// gone.
enum class Existing { None, Counts, Stale };

// A value of another type counts as recorded: it is someone's. A folder
// that no longer holds the bar page is stale.
Existing RecordedValue(std::string& folder) {
  registry::Key key;
  // A key that cannot be opened for reading, whatever the reason, is treated as nothing recorded.
  if (registry::OpenKey(registry::Hive::LocalMachine, settings::kInstallKey, registry::Access::Read,
                        key) != registry::Status::Ok) {
    return Existing::None;
  }
  const registry::Status status = key.QueryString(settings::kInstallValue, folder);
  if (status == registry::Status::NotFound) return Existing::None;
  // Any status other than Ok or NotFound, such as a value of another type, is left alone.
  if (status != registry::Status::Ok) return Existing::Counts;
  std::error_code failed;
  // The error_code overload turns a filesystem failure into false, so that folder counts as Stale.
  return std::filesystem::is_regular_file(std::filesystem::path(folder) / kBarPageFile, failed)
             ? Existing::Counts
             : Existing::Stale;
}

// Falls back to the text as given when the absolute path cannot be formed; lexically_normal folds
// "..", e.g. "/home/u/x/../data" becomes "/home/u/data".
std::string Absolute(const std::string& folder) {
  std::error_code failed;
  std::filesystem::path path = std::filesystem::absolute(folder, failed);
  if (failed) return folder;
  return path.lexically_normal().string();
}

}  // namespace

RecordResult RecordInstallDir(const std::string& folder, std::string& error,
                              std::string* previous) {
  std::string recorded;
  const Existing existing = RecordedValue(recorded);
  // A value that counts is returned without any write, so `error` and `previous` stay untouched.
  if (existing == Existing::Counts) return RecordResult::Kept;
  registry::Key key;
  registry::Status status =
      registry::CreateKey(registry::Hive::LocalMachine, settings::kInstallKey, key);
  if (status == registry::Status::Ok) status = key.SetString(settings::kInstallValue, folder);
  if (status != registry::Status::Ok) {
    error = registry::StatusText(status);
    return RecordResult::Failed;
  }
  if (existing == Existing::None) return RecordResult::Recorded;
  // `previous` is filled only for Replaced, and only when the caller asked for it.
  if (previous != nullptr) *previous = recorded;
  return RecordResult::Replaced;
}

std::string ReplacedText(const std::string& previous, const std::string& folder) {
  return "The recorded installation folder " + previous + " no longer holds " + kBarPageFile +
         "; recorded " + folder + " instead.";
}

std::string InstalledDataFolder(const std::string& programFolder) {
  // "/usr/bin" gives "/usr/bin/../share/korvane", which canonical turns into "/usr/share/korvane"
  // when its HTML folder exists.
  const std::filesystem::path data =
      std::filesystem::path(programFolder) / ".." / "share" / "korvane";
  std::error_code failed;
  if (!std::filesystem::is_directory(data / "HTML", failed)) return "";
  const std::filesystem::path canonical = std::filesystem::canonical(data, failed);
  return failed ? "" : canonical.string();
}

void RecordOwnInstallDir(const std::string& programFolder, std::ostream& err) {
  const std::string folder = InstalledDataFolder(programFolder);
  // A build tree has no data folder, so nothing is recorded from it.
  if (folder.empty()) return;
  std::string ignored;
  std::string previous;
  // Recorded, Kept and Failed say nothing here; only a replaced stale folder is named.
  if (RecordInstallDir(folder, ignored, &previous) == RecordResult::Replaced)
    err << "korvane: " << ReplacedText(previous, folder) << '\n';
}

int RecordInstallDirFromCommandLine(const std::string& folder, std::ostream& out,
                                    std::ostream& err) {
  // The folder is made absolute first so a relative argument is not stored as given.
  const std::string absolute = Absolute(folder);
  std::string error;
  std::string previous;
  // Recorded, Replaced and Kept all exit with 0; only Failed falls through to the error line and
  // exits with 1.
  switch (RecordInstallDir(absolute, error, &previous)) {
    case RecordResult::Recorded:
      out << "Installation folder recorded: " << absolute << '\n';
      return 0;
    case RecordResult::Replaced:
      out << ReplacedText(previous, absolute) << '\n';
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
