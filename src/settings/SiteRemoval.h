#pragma once

#include <string>

// Deleting a site record as the two faces' Delete commands do: the age check
// and the lookup under the settings lock, the lock let go while the user
// answers, then the age check and the lookup again before the record goes.
namespace korvane::settings {

// Whether `address` has a record of its own (exact url, no default record),
// after the age check so that a change another program saved counts.
bool SiteRecordExists(const std::string& address);

// Removes the record of `address` and saves; false when there is none by
// now. A save that fails leaves the file whole but without the change: the
// document is read back from it, so memory and file agree again, and the
// save's error is thrown.
bool RemoveSiteRecord(const std::string& address);

}  // namespace korvane::settings
