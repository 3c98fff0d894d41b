#include "settings/SettingsFile.h"

#include <exception>
#include <vector>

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

// Set while saving would destroy something: the last load could not read
// the file, or an unreadable file could not be moved aside. Every save
// refuses with this text until a later load succeeds.
std::string saveRefusal;

// Set from an import until the next load or save: the user chose to replace
// the content, so neither an age check nor another program's save may undo it.
bool importPending = false;

// Boxes asked for while the settings lock is held, shown once it has ended.
struct PendingBox {
  bool warning = false;
  std::string text;
};
std::vector<PendingBox> pendingBoxes;
int lockDepth = 0;

void Tell(bool warning, const std::string& text) {
  if (lockDepth > 0) {
    pendingBoxes.push_back({warning, text});
    return;
  }
  if (warning)
    ui::CurrentDialogs().Message("Error", text, ui::Icon::Warning);
  else
    ui::ShowMessage(text);
}

void ShowPendingBoxes() {
  std::vector<PendingBox> boxes = std::move(pendingBoxes);
  pendingBoxes.clear();
  for (const PendingBox& box : boxes) Tell(box.warning, box.text);
}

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

// What reading the settings file came to.
struct LoadOutcome {
  enum Kind { Loaded, NotSettings, Unreadable } kind = Loaded;
  std::string reason;  // why, for NotSettings and Unreadable
};

// Reads and parses the file at `path` into `fresh`. Reading failures
// (permission, I/O, resources) are told apart from a file that was read whole
// and is no settings document.
LoadOutcome ReadSettingsFile(const std::string& path, pugi::xml_document& fresh) {
  shell::RawBuffer buffer;
  try {
    buffer = shell::ReadFileInto(path, pugi::get_memory_allocation_function(),
                                 pugi::get_memory_deallocation_function());
  } catch (const Error& failure) {
    return {LoadOutcome::Unreadable, failure.what()};
  }
  const pugi::xml_parse_result result = ParseDocumentOwning(fresh, buffer.data, buffer.size);
  if (result.status == pugi::status_out_of_memory || result.status == pugi::status_internal_error)
    return {LoadOutcome::Unreadable, "Cannot read " + path + ": " + result.description()};
  if (!result) {
    return {LoadOutcome::NotSettings,
            std::string(result.description()) + " at byte " + std::to_string(result.offset)};
  }
  if (!SitesNode(fresh)) return {LoadOutcome::NotSettings, "No /korvane/sites element"};
  return {};
}

// Only a file that is a settings document replaces the document's content.
LoadOutcome LoadFile(const std::string& path) {
  pugi::xml_document fresh;
  LoadOutcome outcome = ReadSettingsFile(path, fresh);
  if (outcome.kind != LoadOutcome::Loaded) return outcome;
  *SettingsDoc = std::move(fresh);
  NoteNodesFreed();
  return outcome;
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
        Tell(false, "Original files saved as " + backup);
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

// The file is there but could not be read: nothing is moved or written.
void KeepUnreadableFile(const std::string& reason) {
  saveRefusal = "Settings file " + SettingsPath + " could not be read (" + reason +
                "). It is left as it is, and settings are not saved until it can be read.";
  ShowError(saveRefusal);
  if (!SitesNode(*SettingsDoc)) SetDefaultStructure(*SettingsDoc);
}

// A file that is no settings document: set aside and replaced by the default.
void ReplaceUnusableFile(bool fileExists, const std::string& reason) {
  SetDefaultStructure(*SettingsDoc);
  if (fileExists) {
    ShowError("Settings file " + SettingsPath + " corrupted. Using standard structure instead.\n(" +
              reason + ".)");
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

}  // namespace

std::string LockPathOf(const std::string& settingsPath) {
  return settingsPath + ".lock";
}

SettingsLock::SettingsLock() {
  if (!SettingsPath.empty()) lock_.emplace(LockPathOf(SettingsPath));
  ++lockDepth;
}

SettingsLock::~SettingsLock() {
  lock_.reset();
  if (--lockDepth > 0) return;
  // Never a box while an error unwinds: those wait for the next lock's end.
  if (std::uncaught_exceptions() == 0) ShowPendingBoxes();
}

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
    SettingsLock lock;
    if (!SettingsPath.empty()) shell::RemoveStaleTempFiles(SettingsPath);
    LoadSettings();
  } catch (...) {
    // A failing first save is not the user's concern yet: the next save that
    // the user asks for reports it.
  }
  if (!SitesNode(*SettingsDoc)) SetDefaultStructure(*SettingsDoc);
  BindOptions();
}

void SettingsShutdown() {
  SettingsDoc.reset();
  Options.reset();
  SettingsPath.clear();
  InstallDir.clear();
  SettingsAge = {};
  saveRefusal.clear();
  NoteNodesFreed();
}

void LoadSettings() {
  SettingsLock lock;
  importPending = false;
  const shell::FileAge age = shell::GetFileAge(SettingsPath);
  SettingsAge = age;
  LoadOutcome outcome{LoadOutcome::NotSettings, "No file"};
  if (age.exists) outcome = LoadFile(SettingsPath);
  if (outcome.kind == LoadOutcome::Unreadable) {
    KeepUnreadableFile(outcome.reason);
  } else {
    saveRefusal.clear();
    if (outcome.kind == LoadOutcome::NotSettings) ReplaceUnusableFile(age.exists, outcome.reason);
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
  SettingsLock lock;
  if (!saveRefusal.empty()) throw Error(saveRefusal);
  const shell::FileAge onDisk = shell::GetFileAge(SettingsPath);
  if (onDisk.exists && onDisk != SettingsAge && !importPending) {
    throw Error("Settings file " + SettingsPath +
                " was changed by another program since it was read. Your changes were not "
                "saved, so that the other program's are not lost.");
  }
  shell::RemoveStaleTempFiles(SettingsPath);
  shell::AtomicReplace(SettingsPath, SerializeDocument(*SettingsDoc));
  // Our own save is no change to reload: the next age check finds this age.
  SettingsAge = shell::GetFileAge(SettingsPath);
  importPending = false;
}

void ReloadIfChanged() {
  SettingsLock lock;
  if (importPending) return;
  if (shell::GetFileAge(SettingsPath) != SettingsAge) LoadSettings();
}

void ExportSettings(const std::string& path) {
  const shell::FileAge target = shell::GetFileAge(path);
  const shell::FileAge settings = shell::GetFileAge(SettingsPath);
  if (target.exists && settings.exists && target.device == settings.device &&
      target.inode == settings.inode) {
    throw Error("File " + path +
                " is the settings file itself. Choose another file to save the settings to.");
  }
  shell::AtomicReplace(path, SerializeDocument(*SettingsDoc));
}

void ImportSettings(const std::string& path) {
  pugi::xml_document fresh;
  const LoadOutcome outcome = ReadSettingsFile(path, fresh);
  if (outcome.kind == LoadOutcome::Unreadable)
    throw Error("File " + path + " could not be read (" + outcome.reason +
                "). Nothing was loaded.");
  if (outcome.kind == LoadOutcome::NotSettings) {
    throw Error("File " + path + " is not a settings file (" + outcome.reason +
                "). Nothing was loaded.");
  }
  *SettingsDoc = std::move(fresh);
  NoteNodesFreed();
  importPending = true;
  BindOptions();
}

bool ImportPending() {
  return importPending;
}

SettingsSnapshot::SettingsSnapshot() {
  copy_.reset(*SettingsDoc);
}

void SettingsSnapshot::DiscardChanges() const {
  SettingsLock lock;
  // A file deleted meanwhile is no reason to write one: loading would put an
  // empty structure in its place, on disk and in memory.
  const shell::FileAge age = shell::GetFileAge(SettingsPath);
  if (!SettingsPath.empty() && !age.exists) {
    importPending = false;
    SettingsAge = age;  // the next age check finds nothing new
    RestoreCopy();
    return;
  }
  LoadSettings();
  // With no file to go back to (no location, or one that cannot be read),
  // the document as it was taken is the only copy of the user's data.
  if (!SettingsPath.empty() && saveRefusal.empty()) return;
  RestoreCopy();
}

void SettingsSnapshot::RestoreCopy() const {
  SettingsDoc->reset(copy_);
  NoteNodesFreed();
  BindOptions();
}

void ShowError(const std::string& text) {
  Tell(true, text);
}

std::string WithBackslash(const std::string& path) {
  if (!path.empty() && path.back() == shell::kPathSeparator) return path;
  return path + shell::kPathSeparator;
}

}  // namespace korvane::settings
