#pragma once

#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>

#include "platform/shell/FileLock.h"
#include "platform/shell/Shell.h"

// The one settings document of a process and the file behind it.
namespace korvane::settings {

class TKorvaneOptions;

// Process-wide state, from SettingsStartup to SettingsShutdown.
extern std::unique_ptr<pugi::xml_document> SettingsDoc;  // loading replaces its content only
extern std::string SettingsPath;                         // "" when no location was found
extern std::string InstallDir;                           // "" when not registered
extern shell::FileAge SettingsAge;  // age recorded by the last load, or by our own last save
extern std::unique_ptr<TKorvaneOptions> Options;  // bound to /korvane/options

// Registry location of the installation folder (under HKEY_LOCAL_MACHINE).
inline constexpr const char* kInstallKey = "Software\\Olmarine\\IE Korvane";
inline constexpr const char* kInstallValue = "KorvaneDirectory";
// The settings file below the application-data folder, with '/' as separator.
inline constexpr const char* kSettingsSuffix = "Olmarine/DORoreraz/.settings/sites.xml";

// The settings file's lock (a lock file beside it), held for one command's
// age check, changes and save so that the commands of two processes never
// interleave. LoadSettings, SaveSettings and ReloadIfChanged take it
// themselves; a command that reads, changes and saves holds one around all
// three. Never hold it while a window waits for the user: boxes that the
// store shows under it wait until the outermost lock of the process ends.
// Throws korvane::Error when another process keeps the file locked.
class SettingsLock {
 public:
  SettingsLock();
  ~SettingsLock();
  SettingsLock(const SettingsLock&) = delete;
  SettingsLock& operator=(const SettingsLock&) = delete;

 private:
  std::optional<shell::FileLock> lock_;
};

// The lock file of the settings file at `settingsPath`.
std::string LockPathOf(const std::string& settingsPath);

// Start-up step: creates the document, finds the file and loads it. Never
// throws; LoadSettings always runs and Options is always bound.
void SettingsStartup();
// Exit step: releases everything; saves nothing.
void SettingsShutdown();

// Reloads the document from the file, replaces a missing file, or one that was
// read whole and is no settings document, by the default structure (setting
// the unusable one aside first, and telling the user), and binds Options. A
// file that cannot be read (permission, I/O error, resources) leaves the
// document as it was, is never moved or replaced, and every save refuses
// until a load succeeds; the user is told why. Throws only what a failing
// repair save throws, and Options is bound even then.
void LoadSettings();
// Creates Options when missing and binds it to /korvane/options, adding that
// element when the document has none.
void BindOptions();
// Writes the whole document to SettingsPath atomically and records the new
// file's age; nothing when the path is empty. Refuses (korvane::Error) when
// the file cannot be written, when the last load could not read it, and when
// another program changed it since the last load or save: the file on disk
// then stays as it was.
void SaveSettings();
// The age check: reloads when the file changed since the last load.
void ReloadIfChanged();

// Writes the document to `path` atomically, readable by the user alone (it
// holds passwords). Refuses the settings file itself: that would save
// around the commands that own it.
void ExportSettings(const std::string& path);
// Replaces the document's content with the settings document at `path` and
// binds Options to it. Nothing is written: the import is pending until the
// next save (which then replaces the file even when another program changed
// it since) or load, and age checks leave it alone meanwhile. A file that
// cannot be read or is no settings document throws and changes nothing.
void ImportSettings(const std::string& path);
bool ImportPending();

// The document as it was when taken, to go back to when the user cancels.
class SettingsSnapshot {
 public:
  SettingsSnapshot();
  // Reloads the file, discarding every change since the last save. When
  // there is no file to reload from (deleted meanwhile, or no location), or
  // it cannot be read, the document becomes the snapshot instead, and
  // nothing is written.
  void DiscardChanges() const;

 private:
  void RestoreCopy() const;
  pugi::xml_document copy_;
};

// A warning box captioned "Error". Under a SettingsLock it waits until the
// outermost lock has ended.
void ShowError(const std::string& text);
// The path with the platform's separator appended unless it ends with one.
std::string WithBackslash(const std::string& path);

}  // namespace korvane::settings
