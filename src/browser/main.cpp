// korvane-browser: a small browser window that hosts the bars the registry
// offers.
#include <QApplication>
#include <QMessageBox>
#include <iostream>

#include "Version.h"
#include "browser/BrowserWindow.h"
#include "platform/shell/WebEngineStart.h"

namespace {

std::string HelpText() {
  return std::string(
             "Usage: korvane-browser [ADDRESS]\n"
             "A small web browser that shows the bars registered for it (IE Korvane's among "
             "them).\n"
             "Each bar is shown at start; its button on the toolbar hides and shows it.\n"
             "\n"
             "  ADDRESS       the page to open first: a web address or a file's path\n"
             "                (without one, the sample sign-in page of the installation)\n"
             "  -h, --help    show this text, then end\n"
             "  --version     show the version, then end\n") +
         korvane::shell::WebEngineSwitchesHelp() +
         "\n"
         "Keys: F5 or Ctrl+R reload, Ctrl+L the address field, Alt+Left and Alt+Right back and\n"
         "forward, Esc stop, Ctrl+U the page's source.\n"
         "Qt's own switches (-platform, -style, ...) work as in every Qt program.\n";
}

}  // namespace

int main(int argc, char* argv[]) {
  // Help and version are answered before the web engine or the application object is set up, so
  // they print and end without opening a display; the argument counts in any place, e.g.
  // "page.html --version" still prints the version.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << HelpText();
      return 0;
    }
    if (arg == "--version") {
      std::cout << "korvane-browser (" KORVANE_VERSION_TEXT ")\n";
      return 0;
    }
  }
  // Called before any QApplication exists, with the raw argc and argv, its messages going to
  // std::cerr.
  korvane::shell::PrepareWebEngine(argc, argv, std::cerr);
  // Qt WebEngine needs shared OpenGL contexts, and this attribute only takes effect when set
  // before the QApplication is constructed.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("korvane-browser"));
  QApplication::setApplicationVersion(QStringLiteral(KORVANE_VERSION));
  QGuiApplication::setDesktopFileName(QStringLiteral("korvane-browser"));
  // mid(1) drops the program's own name; only the first remaining argument becomes the address,
  // and any after it are ignored.
  QStringList arguments = QApplication::arguments().mid(1);
  // Bars are shown at start; the switch of earlier versions still works.
  arguments.removeAll(QStringLiteral("--show-bars"));
  using korvane::browser::BrowserWindow;
  auto* window = new BrowserWindow;
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->Open(arguments.isEmpty() ? korvane::browser::StartPage()
                                   : korvane::browser::AddressFromText(arguments.first()));
  window->show();
  // Bars are shown once the window is visible, in the same order OpenNewWindow uses.
  window->ShowBars();
  // Said once, at start: on the terminal and in a box that does not block.
  if (!window->RefusedRegistry().empty()) {
    QString text;
    for (const std::string& why : window->RefusedRegistry()) {
      std::cerr << "korvane-browser: " << why << '\n';
      text += QString::fromStdString(why) + QLatin1Char('\n');
    }
    // Parented to the window and shown with show(), not exec(), so the event loop and the page go
    // on behind it; it deletes itself when dismissed.
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Korvane Browser"),
                                text + QStringLiteral("Make each file writable by its owner only "
                                                      "(chmod go-w), then start again."),
                                QMessageBox::Ok, window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
  }
  const int code = QApplication::exec();
  // The bars' modules end their work while the application still exists,
  // once every window (and so every bar) is gone.
  korvane::browser::CloseAllWindows();
  // Comes after CloseAllWindows: each window's destructor clears its band hosts, so no band is
  // left using a module when the modules are unloaded.
  korvane::browser::UnloadBandModules();
  return code;
}
