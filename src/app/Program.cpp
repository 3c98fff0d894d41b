#include "app/Program.h"

#include <QApplication>
#include <QStringList>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/BandServer.h"
#include "app/InstallFolder.h"
#include "app/Registration.h"
#include "app/Startup.h"
#include "platform/script/QtScriptControlFactory.h"
#include "platform/ui/QtDialogs.h"
#include "settings/SettingsFile.h"

namespace korvane::app {
namespace {

std::vector<std::string> SwitchesOf(const QStringList& arguments) {
  std::vector<std::string> switches;
  for (qsizetype i = 1; i < arguments.size(); ++i) switches.push_back(arguments[i].toStdString());
  return switches;
}

int RunWindow(const TfrmMain::SiteEditor& editSite) {
  TfrmMain frmMain(editSite);
  frmMain.show();
  return QApplication::exec();
}

int RunWithSettings(StartMode mode, const TfrmMain::SiteEditor& editSite) {
  if (std::optional<int> ended = RunRegistrationStep(mode)) return *ended;
  return RunWindow(editSite);
}

}  // namespace

int RunProgram(const TfrmMain::SiteEditor& editSite) {
  ui::QtDialogs dialogs;
  ui::InstallDialogs(&dialogs);
  // The options dialog's Test button runs a site's script without a page.
  script::QtScriptControlFactory scripts;
  script::InstallScriptFactory(&scripts);
  const StartOptions options = ParseSwitches(SwitchesOf(QCoreApplication::arguments()));
  ReportUnknownSwitches(options, std::cerr);
  RecordOwnInstallDir(QCoreApplication::applicationDirPath().toStdString(), std::cerr);
  AddBandFactory(QCoreApplication::applicationFilePath().toStdString());
  settings::SettingsStartup();
  const int code = RunWithSettings(options.mode, editSite);
  settings::SettingsShutdown();
  script::InstallScriptFactory(nullptr);
  ui::InstallDialogs(nullptr);
  return code;
}

}  // namespace korvane::app
