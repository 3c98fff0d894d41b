#include "settings/SettingsFile.h"

#include "platform/Error.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Dialogs.h"
#include "settings/KorvaneOptions.h"
#include "settings/SettingsDocument.h"

namespace korvane::settings {

std::unique_ptr<pugi::xml_document> SettingsDoc;
std::string SettingsPath;
std::string InstallDir;
shell::FileAge SettingsAge;
std::unique_ptr<TKorvaneOptions> Options;

namespace {

// Set when an unreadable settings file could not be moved aside: saving would
// overwrite the only copy of the user's data, so every save refuses until a
// later load finds a usable file again.
std::string saveRefusal;

std::string ReadInstallDir() {
  registry::Key key;
  if (registry::OpenKey(registry::Hive::LocalMachine, kInstallKey, registry::Access::Read, key) !=
      registry::Status::Ok) {
    return "";
  }
  std::string folder;
  if (key.QueryString(kInstallValue, folder) != registry::Status::Ok) return "";
  return folder;
}

std::string FindSettingsPath() {
  std::string appData = shell::AppDataFolder(false);
  if (appData.empty()) return "";
  return WithBackslash(appData) + kSettingsSuffix;
}

// Replaces the document's content with the file's; false when the file cannot
// be read or is not well-formed. The old content goes first, so a reload never
// holds two documents at once.
bool LoadFile(const std::string& path) {
  SettingsDoc->reset();
  shell::RawBuffer buffer;
  try {
    buffer = shell::ReadFileInto(path, pugi::get_memory_allocation_function(),
                                 pugi::get_memory_deallocation_function());
  } catch (const Error&) {
    NoteSitesChanged();
    return false;
  }
  return ParseDocumentOwning(*SettingsDoc, buffer.data, buffer.size);
}

// Moves an unreadable settings file to the first free name iek<n>.tmp in its
// folder and tells the user where it went. When it cannot be moved, the user
// is told that too, and saving is refused so the file is never overwritten.
void SetAsideUnreadableFile() {
  std::string folder = shell::FolderOf(SettingsPath);
  for (unsigned unique = 1; unique <= 0xFFFF; ++unique) {
    std::string backup = shell::TempFileName(folder, "iek", unique);
    std::string error;
    switch (shell::RenameNoReplace(SettingsPath, backup, &error)) {
      case shell::RenameResult::Done:
        ui::ShowMessage("Original files saved as " + backup);
        return;
      case shell::RenameResult::TargetExists:
        continue;
      case shell::RenameResult::Failed:
        saveRefusal = "Settings file " + SettingsPath + " could not be moved aside (" + error +
                      "). It is left as it is, and settings are not saved until it can be.";
        ShowError(saveRefusal);
        return;
    }
  }
  saveRefusal = "Settings file " + SettingsPath +
                " could not be moved aside: every backup name is taken. It is left as it is, "
                "and settings are not saved until it can be.";
  ShowError(saveRefusal);
}

}  // namespace

void SettingsStartup() {
  if (!SettingsDoc) SettingsDoc = std::make_unique<pugi::xml_document>();
  try {
    InstallDir = ReadInstallDir();
  } catch (...) {
    InstallDir.clear();
  }
  try {
    SettingsPath = FindSettingsPath();
  } catch (...) {
    SettingsPath.clear();
  }
  try {
    LoadSettings();
  } catch (...) {
    // A failing first save is not the user's concern yet: the next save that
    // the user asks for reports it.
  }
  BindOptions();
}

void SettingsShutdown() {
  SettingsDoc.reset();
  Options.reset();
  SettingsPath.clear();
  InstallDir.clear();
  SettingsAge = {};
  saveRefusal.clear();
  NoteSitesChanged();
}

void LoadSettings() {
  saveRefusal.clear();
  shell::FileAge age = shell::GetFileAge(SettingsPath);
  if (age.exists) {
    SettingsAge = age;
    LoadFile(SettingsPath);
  }
  if (!SitesNode(*SettingsDoc)) {
    SetDefaultStructure(*SettingsDoc);
    if (age.exists) {
      ShowError("Settings file " + SettingsPath + " corrupted. Using standard structure instead.");
      SetAsideUnreadableFile();
    }
    if (saveRefusal.empty()) {
      try {
        SaveSettings();
      } catch (...) {
        BindOptions();
        throw;
      }
    }
  }
  BindOptions();
}

void BindOptions() {
  if (!Options) Options = std::make_unique<TKorvaneOptions>();
  pugi::xml_node options = OptionsNode(*SettingsDoc);
  if (!options) options = AppendElement(RootNode(*SettingsDoc), "options");
  Options->OptionsNode = options;
}

void SaveSettings() {
  if (SettingsPath.empty()) return;
  if (!saveRefusal.empty()) throw Error(saveRefusal);
  shell::AtomicReplace(SettingsPath, SerializeDocument(*SettingsDoc));
}

void ReloadIfChanged() {
  if (shell::GetFileAge(SettingsPath) != SettingsAge) LoadSettings();
}

void ShowError(const std::string& text) {
  ui::CurrentDialogs().Message("Error", text, ui::Icon::Warning);
}

std::string WithBackslash(const std::string& path) {
  if (!path.empty() && path.back() == shell::kPathSeparator) return path;
  return path + shell::kPathSeparator;
}

}  // namespace korvane::settings
