// The saved-URL editor: the list of every saved site, and the server
// switches of the browser bar's registration.
#include <QApplication>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Program.h"
#include "app/SiteEditor.h"
#include "app/Startup.h"
#include "platform/shell/Shell.h"
#include "platform/shell/WebEngineStart.h"

int main(int argc, char** argv) {
  using namespace korvane::app;
  // --help, --version and --record-install-dir are answered before Qt
  // starts, so they work without a display.
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const StartOptions options = ParseSwitches(args);
  if (auto code = AnswerWithoutWindow(options, std::cout, std::cerr)) return *code;

  // The options dialog's pages start a web engine: its sandbox and logging
  // are settled before the application object. Registering alone starts
  // none, and says nothing about it.
  std::ostringstream unsaid;
  const bool registering = IsRegistrationStep(options.mode);
  korvane::shell::PrepareWebEngine(argc, argv, registering ? unsaid : std::cerr);
  if (registering) korvane::shell::UseOffscreenWithoutDisplay();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication application(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("korvane"));
  QCoreApplication::setApplicationVersion(QStringLiteral(KORVANE_VERSION));
  QGuiApplication::setDesktopFileName(QStringLiteral("korvane"));
  return RunProgram(OpenSiteEditor);
}
