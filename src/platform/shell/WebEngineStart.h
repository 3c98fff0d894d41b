#pragma once

#include <ostream>
#include <string>
#include <vector>

// What a program that starts a web engine settles before its application
// object exists: the engine reads its sandbox and logging settings from the
// environment once, when it starts.
namespace korvane::shell {

// Brings back the engine's start-up and console messages, like --verbose.
inline constexpr const char* kVerboseVariable = "KORVANE_VERBOSE";
inline constexpr const char* kNoSandboxSwitch = "--no-sandbox";
inline constexpr const char* kVerboseSwitch = "--verbose";

inline constexpr const char* kRootSandboxNotice =
    "Running as root: the web engine's sandbox is off.";
inline constexpr const char* kNoSandboxNotice = "--no-sandbox: the web engine's sandbox is off.";

struct WebEngineStart {
  // The engine's sandbox cannot run as root, and the user may turn it off.
  bool sandboxOff = false;
  // The engine's start-up chatter and the pages' console messages are shown.
  bool verbose = false;
  // The one line for standard error; empty when there is nothing to say.
  std::string notice;
};

// Decides from the command line (--no-sandbox, --verbose), whether the
// program runs as root, and whether KORVANE_VERBOSE is set to anything but ""
// or "0".
WebEngineStart DecideWebEngineStart(const std::vector<std::string>& args, bool runningAsRoot,
                                    const char* verboseVariable);

// Sets what the engine reads when it starts and prints the notice. Rules and
// switches the user set in the same variables stay, and win.
void ApplyWebEngineStart(const WebEngineStart& start, std::ostream& err);

// For main(): decides from argv, the effective user id and the environment,
// applies, and takes the two switches out of argv (the program's own reading
// of its switches never sees them).
WebEngineStart PrepareWebEngine(int& argc, char** argv, std::ostream& err);

// The help text's lines for --no-sandbox and --verbose.
std::string WebEngineSwitchesHelp();

}  // namespace korvane::shell
