/*
 * Picks the process's dialogs: the installed ones, unless none are installed, or the environment
 * asks for scripted dialogs and the installed ones open windows. In those cases it returns one
 * ScriptedDialogs, built from the environment on first use and shared afterwards.
 */
#include "platform/ui/Dialogs.h"

#include <cstdlib>
#include <memory>

namespace korvane::ui {
namespace {

Dialogs* installed = nullptr;

bool EnvironmentSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

ScriptedDialogs& EnvironmentDialogs() {
  static ScriptedDialogs dialogs = ScriptedDialogs::FromEnvironment();
  return dialogs;
}

}  // namespace

bool ScriptedByEnvironment() {
  return EnvironmentSet("KORVANE_UI_LOG") || EnvironmentSet("KORVANE_UI_ANSWERS");
}

Dialogs& CurrentDialogs() {
  // This is read once, on the first call, so later changes to the environment never change the
  // choice.
  static const bool scripted = ScriptedByEnvironment();
  if (installed == nullptr || (scripted && installed->OpensWindows())) {
    return EnvironmentDialogs();
  }
  return *installed;
}

void InstallDialogs(Dialogs* dialogs) {
  installed = dialogs;
}

void ShowMessage(const std::string& text) {
  CurrentDialogs().Message(kAppTitle, text, Icon::None);
}

}  // namespace korvane::ui
