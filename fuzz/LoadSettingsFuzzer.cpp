// Feeds arbitrary bytes to the settings store as its file, then uses the
// loaded document the way the system does. Whatever the bytes, loading ends
// with a usable document, every unreadable file is set aside (never lost),
// and a save writes text that loads back to the same document.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/Error.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Dialogs.h"
#include "settings/KorvaneOptions.h"
#include "settings/SettingsDocument.h"
#include "settings/SettingsFile.h"
#include "settings/SiteLookup.h"

using namespace korvane;

namespace {

std::string Folder() {
  static const std::string folder = [] {
    std::string pattern = "/tmp/korvane-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    ::setenv("XDG_CONFIG_HOME", pattern.c_str(), 1);
    ::setenv("KORVANE_REGISTRY_ROOT", (pattern + "/registry").c_str(), 1);
    return pattern;
  }();
  return folder;
}

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ui::ScriptedDialogs dialogs;
  static bool started = [] {
    Folder();
    ui::InstallDialogs(&dialogs);
    settings::SettingsStartup();
    return true;
  }();
  (void)started;

  const std::string bytes(reinterpret_cast<const char*>(data), size);
  shell::AtomicReplace(settings::SettingsPath, bytes);
  settings::LoadSettings();

  Check(settings::SitesNode(*settings::SettingsDoc));
  Check(settings::Options->OptionsNode);
  std::string backup = shell::TempFileName(shell::FolderOf(settings::SettingsPath), "iek", 1);
  if (shell::GetFileAge(backup).exists) {
    Check(shell::ReadFile(backup) == bytes);  // set aside, byte for byte
    ::unlink(backup.c_str());
  }

  for (pugi::xml_node site : settings::AllSites(*settings::SettingsDoc)) {
    if (!site.attribute("url")) continue;  // a record without url is never found
    std::string url = site.attribute("url").value();
    Check(settings::FindSite(url, false, true).attribute("url").value() == url);
    settings::FindSite(url + "?q", false, true);
  }
  for (int index = 0; index <= 13; ++index) {
    try {
      settings::AttrValue value = settings::Options->GetOption(index);
      value.ToNumber();
      value.ToTruth();
    } catch (const Error&) {
      // hand-edited values that do not convert fail the caller: expected
    }
  }

  std::string saved = settings::SerializeDocument(*settings::SettingsDoc);
  pugi::xml_document reloaded;
  Check(settings::ParseDocument(reloaded, saved));
  Check(settings::SerializeDocument(reloaded) == saved);
  dialogs.ClearShown();
  return 0;
}
