// A helper program for the tests that need more than one process. It works on
// the settings store and the registry of the environment it is started in
// (XDG_CONFIG_HOME, KORVANE_REGISTRY_ROOT), and never opens a window.
//
//   korvane_settings_worker add-sites PREFIX COUNT
//       adds the sites PREFIX0 .. PREFIX<COUNT-1>, one command (lock, age
//       check, change, save) each
//   korvane_settings_worker add-registry-values KEY PREFIX COUNT
//       sets COUNT values PREFIX<i> = "<i>" in HKEY_CURRENT_USER\KEY
//   korvane_settings_worker save-loop
//       saves a whole new version of the document over and over, until killed
//   korvane_settings_worker check
//       checks that the settings file holds one whole version; prints it
//   korvane_settings_worker start
//       starts and ends the store, failing on any box it shows
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/registry/Registry.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Dialogs.h"
#include "settings/AttrValue.h"
#include "settings/SettingsDocument.h"
#include "settings/SettingsFile.h"
#include "settings/SiteLookup.h"

using namespace korvane;

namespace {

// The save loop's document: this many sites, each with a block of data that
// makes one save take a while, all stamped with the version of the save.
constexpr int kLoopSites = 200;
constexpr std::size_t kDataSize = 2000;

ui::ScriptedDialogs dialogs;

int Usage() {
  std::cerr << "usage: korvane_settings_worker add-sites PREFIX COUNT\n"
               "       korvane_settings_worker add-registry-values KEY PREFIX COUNT\n"
               "       korvane_settings_worker save-loop | check | start\n";
  return 2;
}

int CountArgument(const std::string& text) {
  return static_cast<int>(settings::ParseNumber(text));
}

// Boxes mean that something went wrong that a test did not ask for.
void FailOnBoxes() {
  if (dialogs.Shown().empty()) return;
  std::string text;
  for (const ui::ShownBox& box : dialogs.Shown()) text += "\n  " + box.caption + ": " + box.text;
  throw Error("unexpected boxes:" + text);
}

void AddSites(const std::string& prefix, int count) {
  settings::SettingsStartup();
  for (int i = 0; i < count; ++i) {
    settings::SettingsLock lock;
    settings::ReloadIfChanged();
    settings::FindSite(prefix + std::to_string(i), true, false);
    settings::SaveSettings();
  }
  FailOnBoxes();
  settings::SettingsShutdown();
}

void AddRegistryValues(const std::string& keyPath, const std::string& prefix, int count) {
  registry::Key key;
  registry::Status status = registry::CreateKey(registry::Hive::CurrentUser, keyPath, key);
  for (int i = 0; i < count && status == registry::Status::Ok; ++i) {
    status = key.SetString(prefix + std::to_string(i), std::to_string(i));
  }
  if (status != registry::Status::Ok) throw Error(registry::StatusText(status));
}

// The data block of one version: its digits over and over, so that a block
// from another version, or a cut one, does not pass for it.
std::string DataOf(std::int64_t version) {
  const std::string digits = std::to_string(version) + ' ';
  std::string data;
  while (data.size() < kDataSize) data += digits;
  return data;
}

// The version every site of the document carries; -1 when they differ or
// the document is not the save loop's. A document without sites is version 0.
std::int64_t VersionOf(const pugi::xml_document& doc) {
  const std::vector<pugi::xml_node> sites = settings::AllSites(doc);
  if (sites.empty()) return 0;
  if (sites.size() != kLoopSites) return -1;
  const std::string version = sites.front().attribute("version").value();
  for (pugi::xml_node site : sites) {
    if (version != site.attribute("version").value()) return -1;
  }
  const std::int64_t number = settings::ParseNumber(version);
  const std::string data = DataOf(number);
  for (pugi::xml_node site : sites) {
    if (data != site.attribute("data").value()) return -1;
  }
  return number;
}

void StampVersion(std::int64_t version) {
  const settings::AttrValue number = settings::AttrValue::Number(version);
  const settings::AttrValue data = settings::AttrValue::Text(DataOf(version));
  for (pugi::xml_node site : settings::AllSites(*settings::SettingsDoc)) {
    settings::SetAttr(site, "version", number);
    settings::SetAttr(site, "data", data);
  }
}

// Goes on from the version found in the file, so versions only ever grow.
[[noreturn]] void SaveLoop() {
  settings::SettingsStartup();
  FailOnBoxes();
  std::int64_t version = VersionOf(*settings::SettingsDoc);
  if (version < 0) throw Error("the settings file is not one whole version");
  for (int i = 0; version == 0 && i < kLoopSites; ++i) {
    settings::FindSite("https://site" + std::to_string(i) + ".example/", true, false);
  }
  for (;;) {
    StampVersion(++version);
    settings::SaveSettings();
  }
}

// Reads the file as it lies, without the store: starting the store would
// already clear away what a killed save left.
void Check() {
  const std::string path =
      settings::WithBackslash(shell::AppDataFolder(false)) + settings::kSettingsSuffix;
  if (!shell::GetFileAge(path).exists) {
    std::cout << "0\n";
    return;
  }
  pugi::xml_document doc;
  if (!settings::ParseDocument(doc, shell::ReadFile(path)) || !settings::SitesNode(doc))
    throw Error(path + " is no settings document");
  const std::int64_t version = VersionOf(doc);
  if (version < 0) throw Error(path + " mixes versions");
  std::cout << version << '\n';
}

void Start() {
  settings::SettingsStartup();
  FailOnBoxes();
  settings::SettingsShutdown();
}

// False when the arguments name no mode.
bool Run(const std::vector<std::string>& args) {
  const std::string& mode = args.at(0);
  if (mode == "add-sites" && args.size() == 3) {
    AddSites(args[1], CountArgument(args[2]));
  } else if (mode == "add-registry-values" && args.size() == 4) {
    AddRegistryValues(args[1], args[2], CountArgument(args[3]));
  } else if (mode == "save-loop" && args.size() == 1) {
    SaveLoop();
  } else if (mode == "check" && args.size() == 1) {
    Check();
  } else if (mode == "start" && args.size() == 1) {
    Start();
  } else {
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  ui::InstallDialogs(&dialogs);
  try {
    if (!Run(std::vector<std::string>(argv + 1, argv + argc))) return Usage();
  } catch (const std::exception& failure) {
    std::cerr << "korvane_settings_worker " << argv[1] << ": " << failure.what() << '\n';
    return 1;
  }
  return 0;
}
