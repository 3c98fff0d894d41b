/*
 * Builds the XML text of a generated settings file: one site record per index, whose host is its
 * address up to the query, each with numbered text input records.
 */
#include "SettingsCorpus.h"

namespace korvane::bench {

std::string SiteUrl(int index) {
  // Index 3 gives return=21.
  return "https://www.site" + std::to_string(index) +
         ".example.com/account/login.php?return=" + std::to_string(index * 7);
}

std::string GenerateSettingsText(int sites, int inputsPerSite) {
  // A target of -1 matches no index, so every site gets inputsPerSite inputs.
  return GenerateSettingsText(sites, inputsPerSite, -1, 0);
}

std::string GenerateSettingsText(int sites, int inputsPerSite, int targetSite, int targetInputs) {
  std::string text = "<korvane><sites>";
  for (int s = 0; s < sites; ++s) {
    std::string url = SiteUrl(s);
    std::string host = url.substr(0, url.find('?'));
    // Indices 0, 5, 10 and so on get default "-1", and the others get "0".
    text += "<site url=\"" + url + "\" host=\"" + host + "\" default=\"" +
            (s % 5 == 0 ? "-1" : "0") + "\" noauto=\"0\" oncomplete=\"\">";
    const int inputs = s == targetSite ? targetInputs : inputsPerSite;
    for (int i = 0; i < inputs; ++i) {
      std::string field = "field" + std::to_string(i);
      text += "<inbox id=\"" + field + "login.php\" name=\"" + field +
              "login.php\" value=\"saved value " + std::to_string(i) + " of site " +
              std::to_string(s) + "\" type=\"TEXT\"/>";
    }
    text += "</site>";
  }
  text +=
      "</sites><options pwdlenght=\"12\"/><commonfields name=\"jdoe\" email=\"j@example.com\"/>"
      "</korvane>";
  return text;
}

}  // namespace korvane::bench
