// korvane-native-host: the native messaging host that the browser starts for
// the extension, talking over standard input and output.
#include <signal.h>
#include <unistd.h>

#include <QApplication>

#include "native_host/HostLog.h"
#include "native_host/NativeHost.h"
#include "platform/script/QtScriptControlFactory.h"
#include "platform/shell/Shell.h"
#include "platform/ui/QtDialogs.h"
#include "platform/ui/WindowsToFront.h"
#include "settings/SettingsFile.h"

namespace {

// The store is started once for the process and shared, through its file,
// its lock and its age checks, with the editor and every other program.
int Serve() {
  korvane::ui::QtDialogs dialogs;
  korvane::ui::InstallDialogs(&dialogs);
  korvane::script::QtScriptControlFactory scripts;
  korvane::script::InstallScriptFactory(&scripts);
  korvane::settings::SettingsStartup();
  int code = 0;
  {
    korvane::native_host::NativeHost host(
        STDIN_FILENO, STDOUT_FILENO,
        korvane::native_host::HostLog(korvane::native_host::HostLogPath()));
    code = QApplication::exec();
  }
  korvane::settings::SettingsShutdown();
  korvane::script::InstallScriptFactory(nullptr);
  korvane::ui::InstallDialogs(nullptr);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  // A browser that went away is a failed write, not a signal.
  ::signal(SIGPIPE, SIG_IGN);
  // A browser run without a display (headless, in tests) starts the host
  // without one too: Qt would end the process before it could answer.
  korvane::shell::UseOffscreenWithoutDisplay();
  // The dialogs are real windows of this process; they answer a click in
  // the browser, so they come in front of it.
  QApplication app(argc, argv);
  korvane::ui::BringWindowsToFront(app);
  // The browser's arguments (the caller's origin, a window) are not needed:
  // the host's manifest names our extension alone.
  return Serve();
}
