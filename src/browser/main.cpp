// korvane-browser: a small browser window that hosts the bars the registry
// offers.
#include <QApplication>
#include <QCommandLineParser>
#include <iostream>

#include "browser/BrowserWindow.h"

namespace {

constexpr const char* kHelp =
    "Usage: korvane-browser [ADDRESS]\n"
    "A small web browser that shows the bars registered for it (IE Korvane's among them):\n"
    "press a bar's button on the toolbar to show or hide it.\n"
    "\n"
    "  ADDRESS     the page to open first: a web address or a file's path\n"
    "  --show-bars show every registered bar at once\n"
    "  --help      show this text, then end\n"
    "\n"
    "Qt's own switches (-platform, -style, ...) work as in every Qt program.\n";

}  // namespace

int main(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
      std::cout << kHelp;
      return 0;
    }
  }
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("korvane-browser"));
  QStringList arguments = QApplication::arguments().mid(1);
  const bool showBars = arguments.removeAll(QStringLiteral("--show-bars")) > 0;
  int code = 0;
  {
    korvane::browser::BrowserWindow window;
    window.Open(arguments.isEmpty() ? QUrl(QStringLiteral("about:blank"))
                                    : korvane::browser::AddressFromText(arguments.first()));
    window.show();
    if (showBars) {
      for (std::size_t index = 0; index < window.Bars().size(); ++index)
        window.ShowBar(index, true);
    }
    code = QApplication::exec();
  }
  // The bars' modules end their work while the application still exists.
  korvane::browser::UnloadBandModules();
  return code;
}
