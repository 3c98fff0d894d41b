#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/Dialogs.h"
#include "support/TempEnvironment.h"

namespace korvane::test {

// A test with its own application-data folder and registry, and message
// boxes recorded instead of shown.
class SettingsFixture : public ::testing::Test {
 protected:
  SettingsFixture() { ui::InstallDialogs(&dialogs); }
  ~SettingsFixture() override { ui::InstallDialogs(nullptr); }

  // Registers the installation folder as setup would.
  void RegisterInstallDir(const std::string& folder);
  // Writes the settings file by hand.
  void WriteSettings(const std::string& text) { WriteTextFile(env.SettingsFile(), text); }
  std::string ReadSettings() const { return ReadTextFile(env.SettingsFile()); }
  // Texts of the boxes shown so far, "caption: text" each.
  std::vector<std::string> Boxes() const;

  TempEnvironment env;
  ui::ScriptedDialogs dialogs;
};

}  // namespace korvane::test
