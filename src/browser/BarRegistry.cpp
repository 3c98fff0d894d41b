/*
 * Finds explorer-bar buttons under the Extensions key of the machine and user hives, and keeps
 * those whose band class is registered as a horizontal bar with an in-process module. A hive is
 * read only when shell::WhyUntrusted finds nothing against its file, and each reason against one
 * goes to refused. Without a trusted classes root nothing is returned. Buttons are keyed by parsed
 * GUID, so the user's entry replaces a machine entry for the same button.
 */
#include "browser/BarRegistry.h"

#include <map>
#include <optional>

#include "platform/com/Guid.h"
#include "platform/registry/Registry.h"
#include "platform/shell/FileTrust.h"

namespace korvane::browser {
namespace {

using registry::Hive;

std::string StringValue(const registry::Key& key, const char* name) {
  std::string value;
  // Any failed query, a missing value included, gives an empty string.
  if (key.QueryString(name, value) != registry::Status::Ok) return "";
  return value;
}

bool KeyExists(Hive hive, const std::string& path) {
  registry::Key key;
  return registry::OpenKey(hive, path, registry::Access::Read, key) == registry::Status::Ok;
}

// The buttons of one Extensions root that open an explorer bar, by button.
void ReadButtons(Hive hive, std::map<com::GUID, RegisteredBar>& buttons) {
  registry::Key extensions;
  if (registry::OpenKey(hive, kExtensionsKey, registry::Access::Read, extensions) !=
      registry::Status::Ok) {
    return;
  }
  std::vector<std::string> names;
  extensions.SubkeyNames(names);
  for (const std::string& name : names) {
    registry::Key button;
    if (registry::OpenKey(hive, std::string(kExtensionsKey) + "\\" + name, registry::Access::Read,
                          button) != registry::Status::Ok) {
      continue;
    }
    // Identifiers compare as GUIDs: the registry's text may be in any case.
    const std::optional<com::GUID> id = com::ParseGuid(name);
    const std::optional<com::GUID> handler = com::ParseGuid(StringValue(button, "CLSID"));
    const std::string band = StringValue(button, "BandCLSID");
    // A button is kept only when its name and BandCLSID parse as GUIDs and its CLSID value
    // compares equal, as a parsed GUID, to kExplorerBarHandler.
    if (!id || handler != com::ParseGuid(kExplorerBarHandler) || !com::ParseGuid(band)) continue;
    // modulePath stays empty here and is filled once both hives have been read.
    buttons[*id] = {name, StringValue(button, "ButtonText"), band, ""};
  }
}

// The band's module, when the band is a horizontal explorer bar.
std::string HorizontalBandModule(const std::string& clsid) {
  const std::string classKey = "CLSID\\" + clsid;
  if (!KeyExists(Hive::ClassesRoot,
                 classKey + "\\Implemented Categories\\" + kHorizontalBarCategory)) {
    return "";
  }
  registry::Key server;
  if (registry::OpenKey(Hive::ClassesRoot, classKey + "\\InProcServer32", registry::Access::Read,
                        server) != registry::Status::Ok) {
    return "";
  }
  // The value named "" is read as the module path.
  return StringValue(server, "");
}

}  // namespace

std::vector<RegisteredBar> FindRegisteredBars(std::vector<std::string>* refused) {
  std::vector<std::string> untrusted;
  const auto trusted = [&](Hive hive) {
    const std::string why = shell::WhyUntrusted(registry::HiveFilePath(hive));
    if (!why.empty()) untrusted.push_back("The registry is not read: " + why + ".");
    return why.empty();
  };
  const bool machine = trusted(Hive::LocalMachine);
  const bool user = trusted(Hive::CurrentUser);
  const bool classes = trusted(Hive::ClassesRoot);
  if (refused != nullptr) *refused = untrusted;
  if (!classes) return {};
  std::map<com::GUID, RegisteredBar> buttons;
  if (machine) ReadButtons(Hive::LocalMachine, buttons);
  if (user) ReadButtons(Hive::CurrentUser, buttons);  // the user's entry wins
  std::vector<RegisteredBar> bars;
  for (auto& [id, bar] : buttons) {
    // A band that is not in the horizontal category, or that has no InProcServer32 key, gets an
    // empty path and is dropped.
    bar.modulePath = HorizontalBandModule(bar.bandClsid);
    if (!bar.modulePath.empty()) bars.push_back(std::move(bar));
  }
  return bars;
}

}  // namespace korvane::browser
