#pragma once

#include <string>

namespace korvane::bench {

// Address of generated site `index`.
std::string SiteUrl(int index);
// A settings file of `sites` site records with `inputsPerSite` input records
// each; 10,000 x 10 is about 10 MB. Every fifth site is a default record.
std::string GenerateSettingsText(int sites, int inputsPerSite);
// The same, except that site `targetSite` has `targetInputs` input records.
std::string GenerateSettingsText(int sites, int inputsPerSite, int targetSite, int targetInputs);

}  // namespace korvane::bench
