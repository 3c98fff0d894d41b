/*
 * Helpers for SettingsFixture. RegisterInstallDir writes the folder into the local-machine
 * registry key and value that settings names. Boxes turns the recorded dialogs into "caption:
 * text" strings in the order they were shown.
 */
#include "support/SettingsFixture.h"

#include "platform/registry/Registry.h"
#include "settings/SettingsFile.h"

namespace korvane::test {

void SettingsFixture::RegisterInstallDir(const std::string& folder) {
  registry::Key key;
  // A failing ASSERT leaves only this helper; the calling test goes on unless it checks
  // HasFatalFailure.
  ASSERT_EQ(registry::CreateKey(registry::Hive::LocalMachine, settings::kInstallKey, key),
            registry::Status::Ok);
  ASSERT_EQ(key.SetString(settings::kInstallValue, folder), registry::Status::Ok);
}

std::vector<std::string> SettingsFixture::Boxes() const {
  std::vector<std::string> boxes;
  for (const ui::ShownBox& box : dialogs.Shown()) boxes.push_back(box.caption + ": " + box.text);
  return boxes;
}

}  // namespace korvane::test
