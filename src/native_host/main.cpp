// korvane-native-host: the native messaging host that the browser starts for
// the extension, talking over standard input and output.
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>

#include "native_host/HostLog.h"
#include "native_host/NativeHost.h"

int main(int argc, char** argv) {
  // A browser that went away is a failed write, not a signal.
  ::signal(SIGPIPE, SIG_IGN);
  QCoreApplication app(argc, argv);
  // The browser's arguments (the caller's origin, a window) are not needed
  // yet: the host's manifest names our extension alone.
  korvane::native_host::NativeHost host(
      STDIN_FILENO, STDOUT_FILENO,
      korvane::native_host::HostLog(korvane::native_host::HostLogPath()));
  return QCoreApplication::exec();
}
