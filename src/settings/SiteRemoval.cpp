/*
 * Checks for and removes an address's own site record, each under the settings lock after
 * reloading the document if the file changed. Removal deletes the element and saves; if the save
 * throws, the file is read back and the save's error rethrown.
 */
#include "settings/SiteRemoval.h"

#include "settings/SettingsDocument.h"
#include "settings/SettingsFile.h"
#include "settings/SiteLookup.h"

namespace korvane::settings {
namespace {

// Call under the settings lock.
pugi::xml_node CurrentRecordOf(const std::string& address) {
  ReloadIfChanged();
  return FindSite(address, false, false);
}

void SaveOrReload() {
  try {
    SaveSettings();
  } catch (...) {
    try {
      LoadSettings();
    } catch (...) {
      // Secondary: the save's error is the one told.
    }
    // The inner handler has finished here, so this rethrows the save's exception, not the load's.
    throw;
  }
}

}  // namespace

bool SiteRecordExists(const std::string& address) {
  SettingsLock lock;
  return static_cast<bool>(CurrentRecordOf(address));
}

bool RemoveSiteRecord(const std::string& address) {
  SettingsLock lock;
  const pugi::xml_node site = CurrentRecordOf(address);
  if (!site) return false;
  RemoveElement(site);
  SaveOrReload();
  return true;
}

}  // namespace korvane::settings
