// Until the saved-URL list window exists, the program starts the settings
// store the way every process does, reports what it found, and ends.
#include <iostream>

#include "platform/ui/Dialogs.h"
#include "settings/KorvaneOptions.h"
#include "settings/SettingsDocument.h"
#include "settings/SettingsFile.h"

using namespace korvane;

int main() {
  settings::SettingsStartup();
  std::cout << "Settings file:     "
            << (settings::SettingsPath.empty() ? "(none)" : settings::SettingsPath) << '\n'
            << "Install folder:    "
            << (settings::InstallDir.empty() ? "(not registered)" : settings::InstallDir) << '\n'
            << "Bar page:          "
            << settings::Options->GetOption(settings::TKorvaneOptions::kBarPage).ToText() << '\n'
            << "Saved sites:       " << settings::AllSites(*settings::SettingsDoc).size() << '\n';
  for (pugi::xml_node site : settings::AllSites(*settings::SettingsDoc)) {
    std::cout << "  " << site.attribute("url").as_string("blank") << '\n';
  }
  std::cout << "Password length:   "
            << settings::Options->GetOption(settings::TKorvaneOptions::kPasswordLength).ToText()
            << '\n';
  if (auto* scripted = dynamic_cast<ui::ScriptedDialogs*>(&ui::CurrentDialogs())) {
    for (const ui::ShownBox& box : scripted->Shown()) {
      std::cout << "[" << box.caption << "] " << box.text << '\n';
    }
  }
  settings::SettingsShutdown();
  return 0;
}
