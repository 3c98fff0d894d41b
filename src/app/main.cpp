// The saved-URL editor: the list of every saved site, and the server
// switches of the browser bar's registration.
#include <QApplication>
#include <iostream>
#include <string>
#include <vector>

#include "app/Program.h"
#include "app/SiteEditor.h"
#include "app/Startup.h"

int main(int argc, char** argv) {
  using namespace korvane::app;
  // --help, --version and --record-install-dir are answered before Qt
  // starts, so they work without a display.
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (auto code = AnswerWithoutWindow(ParseSwitches(args), std::cout, std::cerr)) return *code;

  QApplication application(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("korvane"));
  QCoreApplication::setApplicationVersion(QStringLiteral("1.06"));
  QGuiApplication::setDesktopFileName(QStringLiteral("korvane"));
  return RunProgram(OpenSiteEditor);
}
