/*
 * Writes and removes the bar's registry entries. The class goes under HKEY_CLASSES_ROOT with its
 * local server, program identifier and in-process module, and the Explorer bar and toolbar button
 * go under the machine and user roots. UpdateBandRegistration chooses between Register and
 * Unregister. Register checks both server paths before writing anything. Unregister deletes keys
 * while ignoring failures, then throws naming the first of its keys still present. Class-part
 * writes throw the fixed registration error, while the band's own writes throw a message naming
 * the key, value and status unless OpenOwnKey lets the key be skipped.
 */
#include "bar/BandRegistration.h"

#include <filesystem>
#include <optional>
#include <set>

#include "platform/Error.h"
#include "platform/com/Guid.h"
#include "platform/registry/Registry.h"

namespace korvane::bar {
namespace {

using registry::Hive;
using registry::Key;
using registry::Status;

std::string ClassKey() {
  return std::string("CLSID\\") + kBandClsid;
}

// Gives the hive's name, a backslash and the path, as shown in error messages.
std::string Where(Hive hive, const std::string& path) {
  return std::string(registry::HiveName(hive)) + "\\" + path;
}

// One entry of the class part: any failure is the registration error.
void WriteClassEntry(const std::string& path, const std::string& value) {
  // Creates the key if it is missing and sets its default, unnamed value.
  Key key;
  if (registry::CreateKey(Hive::ClassesRoot, path, key) != Status::Ok ||
      key.SetString("", value) != Status::Ok) {
    throw Error(kRegistrationError);
  }
}

void RegisterClass(const BandServers& servers) {
  const std::string progId = BandProgId(servers.executable);
  // The identifier and the class name each other both ways, through ProgID and Clsid; OurProgIds
  // later relies on the Clsid link to recognise the identifier.
  WriteClassEntry(ClassKey(), kBandDescription);
  WriteClassEntry(ClassKey() + "\\LocalServer32", servers.executable);
  WriteClassEntry(progId, kBandDescription);
  WriteClassEntry(progId + "\\Clsid", kBandClsid);
  WriteClassEntry(ClassKey() + "\\ProgID", progId);
}

enum class Entry { Optional, Required };

// Opens a key of the band's own part, creating it. An optional entry whose
// key does not open, and any key of a root besides HKEY_CLASSES_ROOT that
// the user may not write, answer nullopt; anything else that fails throws.
std::optional<Key> OpenOwnKey(Hive hive, const std::string& path, Entry entry) {
  Key key;
  const Status status = registry::CreateKey(hive, path, key);
  if (status == Status::Ok) return key;
  // An optional entry gives up on any failure, access denied or not.
  if (entry == Entry::Optional) return std::nullopt;
  // For example, a user without write rights to the machine root is skipped quietly, but the same
  // refusal in the classes root throws.
  if (status == Status::AccessDenied && hive != Hive::ClassesRoot) return std::nullopt;
  throw Error("Cannot create the registry key " + Where(hive, path) + ": " +
              registry::StatusText(status));
}

void Check(Status status, const Key& key, const std::string& name) {
  if (status == Status::Ok) return;
  throw Error("Cannot write the value \"" + name + "\" of the registry key " +
              Where(key.GetHive(), key.Path()) + ": " + registry::StatusText(status));
}

void SetText(const Key& key, const std::string& name, const std::string& value) {
  Check(key.SetString(name, value), key, name);
}

void RegisterClassEntries(const BandServers& servers) {
  const std::string classKey = ClassKey();
  // Each optional key is written only if it opened; a failed write to an opened key still throws
  // through SetText.
  if (auto key = OpenOwnKey(Hive::ClassesRoot, classKey, Entry::Optional))
    SetText(*key, "", kBandTitle);
  if (auto key = OpenOwnKey(Hive::ClassesRoot, classKey + "\\InProcServer32", Entry::Optional)) {
    SetText(*key, "", servers.module);
    SetText(*key, "ThreadingModel", "Apartment");
  }
  // Created for its presence alone; no value is written under the category.
  OpenOwnKey(Hive::ClassesRoot, classKey + "\\Implemented Categories\\" + kCommBandCategory,
             Entry::Optional);
  // A required key in the classes root either opens or throws, so this if only unwraps the
  // optional.
  if (auto key = OpenOwnKey(Hive::ClassesRoot, classKey + "\\Instance", Entry::Required))
    SetText(*key, "CLSID", kBandClsid);
  OpenOwnKey(Hive::ClassesRoot, classKey + "\\Instance\\InitPropertyBag", Entry::Required);
}

// The bar's size and name; false when the root refused the key.
bool RegisterExplorerBar(Hive hive, const char* name, const char* text) {
  // For the machine and user roots, access denied gives false and any other failure throws.
  auto key = OpenOwnKey(hive, kExplorerBarsKey + std::string(kBandClsid), Entry::Required);
  if (!key) return false;
  SetText(*key, name, text);
  Check(key->SetDword("BarSize", kBarSize), *key, "BarSize");
  return true;
}

// The toolbar button; false when its key did not open.
bool RegisterButton(Hive hive) {
  // Optional: any failure to open gives false without an error.
  auto key = OpenOwnKey(hive, kExtensionsKey + std::string(kBandButton), Entry::Optional);
  if (!key) return false;
  SetText(*key, "Default Visible", "yes");
  SetText(*key, "ButtonText", kBandTitle);
  SetText(*key, "CLSID", kExplorerBarButtonHandler);
  SetText(*key, "BandCLSID", kBandClsid);
  return true;
}

// The user's entries only follow the machine's button.
void RegisterBarEntries() {
  // The chain stops at the first skipped step. For example, without write access to the machine
  // root nothing is written for the user either.
  if (!RegisterExplorerBar(Hive::LocalMachine, kBarWord, kBarTitleWord)) return;
  if (!RegisterButton(Hive::LocalMachine)) return;
  if (!RegisterExplorerBar(Hive::CurrentUser, kBarTitleWord, kBarWord)) return;
  RegisterButton(Hive::CurrentUser);
}

std::string DefaultValue(Hive hive, const std::string& path) {
  Key key;
  std::string value;
  // The query's status is ignored; a key that did not open leaves the value empty, which callers
  // treat as no value.
  if (registry::OpenKey(hive, path, registry::Access::Read, key) == Status::Ok)
    key.QueryString("", value);
  return value;
}

bool NamesOurClass(const std::string& clsidText) {
  // Compares as GUIDs, not as text; text that does not parse never matches.
  const auto clsid = com::ParseGuid(clsidText);
  return clsid && *clsid == com::MakeGuid(kBandClsid);
}

// The program identifiers that may be ours: the one our class names and the
// one this program would write. Only those whose Clsid names our class are.
std::set<std::string> OurProgIds(const BandServers& servers) {
  // The set merges duplicates, so an identifier that is both registered and computed is checked
  // once.
  std::set<std::string> candidates = {DefaultValue(Hive::ClassesRoot, ClassKey() + "\\ProgID")};
  if (!servers.executable.empty()) candidates.insert(BandProgId(servers.executable));
  std::set<std::string> ours;
  for (const std::string& progId : candidates) {
    // An empty value means no identifier. One containing a backslash would name a nested path, not
    // an identifier, so it is not considered.
    if (progId.empty() || progId.find('\\') != std::string::npos) continue;
    if (NamesOurClass(DefaultValue(Hive::ClassesRoot, progId + "\\Clsid"))) ours.insert(progId);
  }
  return ours;
}

// Each key alone, so that one with subkeys stays; failures are ignored.
void UnregisterClass(const BandServers& servers) {
  // The identifiers are gathered first, because OurProgIds reads the ProgID value that the next
  // call deletes.
  const std::set<std::string> progIds = OurProgIds(servers);
  registry::DeleteKey(Hive::ClassesRoot, ClassKey() + "\\ProgID");
  for (const std::string& progId : progIds) {
    // Clsid goes before its parent identifier, which can only go once it has no subkeys.
    registry::DeleteKey(Hive::ClassesRoot, progId + "\\Clsid");
    registry::DeleteKey(Hive::ClassesRoot, progId);
  }
  registry::DeleteKey(Hive::ClassesRoot, ClassKey() + "\\LocalServer32");
  // If InProcServer32 or Instance still remain, the class key stays here and is removed whole by
  // UnregisterBarEntries.
  registry::DeleteKey(Hive::ClassesRoot, ClassKey());
}

void UnregisterBarEntries() {
  const std::string classKey = ClassKey();
  const std::string bar = kExplorerBarsKey + std::string(kBandClsid);
  const std::string button = kExtensionsKey + std::string(kBandButton);
  // DeleteTree removes a key with all its subkeys. Failures are not checked here but show up in
  // Unregister's final PresentKeys check.
  registry::DeleteTree(Hive::ClassesRoot,
                       classKey + "\\Implemented Categories\\" + kCommBandCategory);
  registry::DeleteTree(Hive::ClassesRoot, classKey + "\\InProcServer32");
  registry::DeleteTree(Hive::ClassesRoot, classKey);
  registry::DeleteTree(Hive::LocalMachine, button);
  registry::DeleteTree(Hive::LocalMachine, bar);
  registry::DeleteTree(Hive::CurrentUser, bar);
  registry::DeleteTree(Hive::CurrentUser, button);
}

// A key that cannot be read counts as there.
bool KeyPresent(Hive hive, const std::string& path) {
  Key key;
  // Only NotFound counts as gone; access denied or any other error keeps the key in the list.
  return registry::OpenKey(hive, path, registry::Access::Read, key) != Status::NotFound;
}

// Our keys still in the registry, as "HIVE\path".
std::vector<std::string> PresentKeys(const BandServers& servers) {
  std::vector<std::pair<Hive, std::string>> keys = {
      {Hive::ClassesRoot, ClassKey()},
      {Hive::LocalMachine, kExplorerBarsKey + std::string(kBandClsid)},
      {Hive::CurrentUser, kExplorerBarsKey + std::string(kBandClsid)},
      {Hive::LocalMachine, kExtensionsKey + std::string(kBandButton)},
      {Hive::CurrentUser, kExtensionsKey + std::string(kBandButton)},
  };
  // After Unregister's deletions, an identifier counts here only if its Clsid value still names
  // our class.
  for (const std::string& progId : OurProgIds(servers))
    keys.emplace_back(Hive::ClassesRoot, progId);
  std::vector<std::string> present;
  for (const auto& [hive, path] : keys)
    if (KeyPresent(hive, path)) present.push_back(Where(hive, path));
  return present;
}

void Register(const BandServers& servers) {
  // Both paths are checked before any key is written, so a missing path leaves the registry
  // untouched.
  if (servers.executable.empty()) throw Error("The program's own path is unknown.");
  if (servers.module.empty()) {
    throw Error(std::string("The bar's module ") + kModuleFileName +
                " was not found beside the program.");
  }
  // Runs the class part first, throwing the registration error on any failure, then the class
  // entries, then the bar and button, whose refusals can end the step without error.
  RegisterClass(servers);
  RegisterClassEntries(servers);
  RegisterBarEntries();
}

void Unregister(const BandServers& servers) {
  UnregisterClass(servers);
  UnregisterBarEntries();
  const std::vector<std::string> left = PresentKeys(servers);
  // Only the first remaining key is named. The order is the class key, the bars, the buttons, then
  // the identifiers.
  if (!left.empty()) throw Error("The registry key " + left.front() + " could not be removed.");
}

}  // namespace

std::string BandProgId(const std::string& executable) {
  // For example, an executable /opt/k/editor has the stem "editor", so the identifier is "editor."
  // followed by kBandClassName.
  return std::filesystem::path(executable).stem().string() + "." + kBandClassName;
}

void UpdateBandRegistration(bool registering, const BandServers& servers) {
  if (registering) {
    Register(servers);
  } else {
    Unregister(servers);
  }
}

bool BandKeysPresent(const BandServers& servers) {
  // True when any of our keys remains, counting those that cannot be read.
  return !PresentKeys(servers).empty();
}

}  // namespace korvane::bar
