#include "platform/shell/WebEngineStart.h"

#include <unistd.h>

#include <QLoggingCategory>
#include <algorithm>
#include <cstdlib>

namespace korvane::shell {
namespace {

// The engine's GL report, its info lines ("Sandboxing disabled by user.")
// and the pages' console. Set through the program's own rules, which rules
// the user sets in QT_LOGGING_RULES or a logging file override: the variable
// may already have been read when main() starts.
constexpr const char* kQuietLoggingRules =
    "qt.webenginecontext=false\n"
    "default.info=false\n"
    "js=false";
// The engine's own log lines (GPU context results and the like) below FATAL.
constexpr const char* kQuietEngineSwitch = "--log-level=3";

bool Has(const std::vector<std::string>& args, const char* name) {
  return std::find(args.begin(), args.end(), name) != args.end();
}

bool IsEngineSwitch(const char* arg) {
  const std::string text = arg;
  return text == kNoSandboxSwitch || text == kVerboseSwitch;
}

std::string Joined(const char* ours, const char* theirs, char separator) {
  if (theirs == nullptr || *theirs == '\0') return ours;
  return std::string(ours) + separator + theirs;
}

}  // namespace

WebEngineStart DecideWebEngineStart(const std::vector<std::string>& args, bool runningAsRoot,
                                    const char* verboseVariable) {
  WebEngineStart start;
  const bool noSandbox = Has(args, kNoSandboxSwitch);
  const bool verboseSwitch = Has(args, kVerboseSwitch);
  const bool verboseSet =
      verboseVariable != nullptr && *verboseVariable != '\0' && std::string(verboseVariable) != "0";
  start.verbose = verboseSwitch || verboseSet;
  start.sandboxOff = noSandbox || runningAsRoot;
  if (runningAsRoot)
    start.notice = kRootSandboxNotice;
  else if (noSandbox)
    start.notice = kNoSandboxNotice;
  return start;
}

void ApplyWebEngineStart(const WebEngineStart& start, std::ostream& err) {
  if (start.sandboxOff) ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
  if (!start.verbose) {
    QLoggingCategory::setFilterRules(QString::fromLatin1(kQuietLoggingRules));
    ::setenv("QTWEBENGINE_CHROMIUM_FLAGS",
             Joined(kQuietEngineSwitch, std::getenv("QTWEBENGINE_CHROMIUM_FLAGS"), ' ').c_str(), 1);
  }
  if (!start.notice.empty()) err << start.notice << '\n';
}

WebEngineStart PrepareWebEngine(int& argc, char** argv, std::ostream& err) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const WebEngineStart start =
      DecideWebEngineStart(args, ::geteuid() == 0, std::getenv(kVerboseVariable));
  ApplyWebEngineStart(start, err);
  int kept = argc > 0 ? 1 : 0;
  for (int i = kept; i < argc; ++i) {
    if (!IsEngineSwitch(argv[i])) argv[kept++] = argv[i];
  }
  argv[kept] = nullptr;
  argc = kept;
  return start;
}

std::string WebEngineSwitchesHelp() {
  return std::string(
             "  --no-sandbox  turn the web engine's sandbox off (it is off by itself "
             "as root)\n"
             "  --verbose     show the web engine's start-up and console messages\n"
             "                (or set ") +
         kVerboseVariable + "=1)\n";
}

}  // namespace korvane::shell
