/*
 * Runs the program once QApplication exists. It first installs the dialog and script factories and
 * reports unknown switches. It then records the installation folder and adds the bar's factory and
 * the host manifests to RegisteredFactories(), in that order. The settings store then starts, and
 * the registration step either ends the start or hands over to the list window. Shutdown runs in
 * reverse: the settings store stops, then the script factory and the dialogs are uninstalled.
 */
#include "app/Program.h"

#include <QApplication>
#include <QGuiApplication>
#include <QStringList>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/BandServer.h"
#include "app/HostManifests.h"
#include "app/InstallFolder.h"
#include "app/Registration.h"
#include "app/Startup.h"
#include "platform/script/QtScriptControlFactory.h"
#include "platform/shell/Shell.h"
#include "platform/ui/QtDialogs.h"
#include "settings/SettingsFile.h"

namespace korvane::app {
namespace {

// Index 0 is the program's path, so it is skipped.
std::vector<std::string> SwitchesOf(const QStringList& arguments) {
  std::vector<std::string> switches;
  for (qsizetype i = 1; i < arguments.size(); ++i) switches.push_back(arguments[i].toStdString());
  return switches;
}

// Boxes of a start without a display (registering on a server or in a
// container): said on standard error, answered No, never a window no one
// could see or close.
class StandardErrorDialogs final : public ui::ScriptedDialogs {
 public:
  // Logged and answered as the environment says, as well.
  StandardErrorDialogs() : ScriptedDialogs(ScriptedDialogs::FromEnvironment()) {}
  // Prints the text, then lets ScriptedDialogs log it as the environment asks.
  void Message(const std::string& caption, const std::string& text, ui::Icon icon) override {
    std::cerr << "korvane: " << text << '\n';
    ScriptedDialogs::Message(caption, text, icon);
  }
  // Prints the question, then returns whatever ScriptedDialogs answers.
  bool AskYesNo(const std::string& caption, const std::string& text, ui::Icon icon) override {
    std::cerr << "korvane: " << text << " (answered No)\n";
    return ScriptedDialogs::AskYesNo(caption, text, icon);
  }
};

int RunWindow(const TfrmMain::SiteEditor& editSite) {
  TfrmMain frmMain(editSite);
  frmMain.show();
  return QApplication::exec();
}

int RunWithSettings(StartMode mode, const TfrmMain::SiteEditor& editSite) {
  // A code from the registration step ends the start there; nullopt shows the window.
  if (std::optional<int> ended = RunRegistrationStep(mode)) return *ended;
  return RunWindow(editSite);
}

}  // namespace

int RunProgram(const TfrmMain::SiteEditor& editSite) {
  ui::QtDialogs dialogs;
  // Both dialog objects live for the whole run, so whichever is installed outlives every use until
  // it is uninstalled at the end.
  StandardErrorDialogs withoutDisplay;
  const StartOptions options = ParseSwitches(SwitchesOf(QCoreApplication::arguments()));
  // All three must hold: a register or unregister start, no display, and Qt's offscreen platform.
  const bool boxesOnStandardError = IsRegistrationStep(options.mode) &&
                                    shell::RunsWithoutDisplay() &&
                                    QGuiApplication::platformName() == QLatin1String("offscreen");
  ui::InstallDialogs(boxesOnStandardError ? static_cast<ui::Dialogs*>(&withoutDisplay) : &dialogs);
  // The options dialog's Test button runs a site's script without a page.
  script::QtScriptControlFactory scripts;
  // A pointer to a local is installed; it is reset to nullptr before `scripts` goes out of scope.
  script::InstallScriptFactory(&scripts);
  ReportUnknownSwitches(options, std::cerr);
  RecordOwnInstallDir(QCoreApplication::applicationDirPath().toStdString(), std::cerr);
  // The band's factory is added before the manifests, and the registration step walks them in that
  // order.
  AddBandFactory(QCoreApplication::applicationFilePath().toStdString());
  AddHostManifests(QCoreApplication::applicationFilePath().toStdString());
  settings::SettingsStartup();
  const int code = RunWithSettings(options.mode, editSite);
  // Runs only after the window's event loop, or the registration step, has returned its code.
  settings::SettingsShutdown();
  script::InstallScriptFactory(nullptr);
  ui::InstallDialogs(nullptr);
  return code;
}

}  // namespace korvane::app
