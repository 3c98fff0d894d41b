// The entry points of libkorvane_band.so, the module that a browser loads to
// show the bar. The module carries its own settings store and dialogs: they
// are the only ones in the browser's process, and every band object of that
// process shares them.
#include <utility>

#include "bar/BandModule.h"
#include "bar/TBarForm.h"
#include "platform/com/ModuleEntry.h"
#include "platform/script/QtScriptControlFactory.h"
#include "platform/shell/QtClipboard.h"
#include "platform/ui/QtDialogs.h"
#include "settings/SettingsFile.h"

namespace {

using namespace korvane;

// Plain pointers: the module's state ends in its exit step, never in a
// static destructor (which would run after the application object).
ui::Dialogs* moduleDialogs = nullptr;
script::QtScriptControlFactory* moduleScripts = nullptr;
shell::QtClipboard* moduleClipboard = nullptr;

// The boxes start with the module, as its store does: scripted ones when the
// environment asks for them, read afresh at every start (a module started
// again after its exit step does not answer from the last start's script).
ui::Dialogs* MakeDialogs() {
  if (ui::ScriptedByEnvironment())
    return new ui::ScriptedDialogs(ui::ScriptedDialogs::FromEnvironment());
  return new ui::QtDialogs;
}

void StartModule() {
  moduleDialogs = MakeDialogs();
  ui::InstallDialogs(moduleDialogs);
  moduleScripts = new script::QtScriptControlFactory;
  script::InstallScriptFactory(moduleScripts);
  moduleClipboard = new shell::QtClipboard;
  shell::InstallClipboard(moduleClipboard);
  bar::SetBarWindowFactory(bar::MakeBarForm);
  settings::SettingsStartup();
}

void ExitModule() {
  settings::SettingsShutdown();
  bar::SetBarWindowFactory(nullptr);
  shell::InstallClipboard(nullptr);
  delete std::exchange(moduleClipboard, nullptr);
  script::InstallScriptFactory(nullptr);
  delete std::exchange(moduleScripts, nullptr);
  ui::InstallDialogs(nullptr);
  delete std::exchange(moduleDialogs, nullptr);
}

void InstallStepsOnce() {
  static const bool installed = [] {
    bar::BandModule::SetSteps({StartModule, ExitModule});
    return true;
  }();
  (void)installed;
}

}  // namespace

KORVANE_MODULE_EXPORT com::HRESULT DllGetClassObject(com::REFCLSID clsid, com::REFIID iid,
                                                     void** out) noexcept {
  InstallStepsOnce();
  return bar::BandModule::GetClassObject(clsid, iid, out);
}

KORVANE_MODULE_EXPORT com::HRESULT DllCanUnloadNow() noexcept {
  return bar::BandModule::CanUnloadNow();
}

KORVANE_MODULE_EXPORT com::HRESULT DllModuleUnload() noexcept {
  return bar::BandModule::Unload();
}
