#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "Version.h"

// The program's command line: the server switches, which start the program
// after "/" or "-" in any case, and the informational ones.
namespace korvane::app {

inline constexpr const char* kVersionText = KORVANE_VERSION_TEXT;

enum class StartMode {
  Normal,
  Automation,        // AUTOMATION or EMBEDDING: started for another program; runs as Normal
  Register,          // REGSERVER: write the registration, then end
  Unregister,        // UNREGSERVER: remove the registration, then end
  Help,              // --help
  Version,           // --version
  RecordInstallDir,  // --record-install-dir FOLDER
};

struct StartOptions {
  StartMode mode = StartMode::Normal;
  std::string installDir;            // the FOLDER of --record-install-dir
  std::vector<std::string> unknown;  // arguments that are no switch of ours
};

// Reads the arguments after the program's name. Several switches at once:
// --help, then --version, then --record-install-dir, then AUTOMATION or
// EMBEDDING, then REGSERVER, then UNREGSERVER decides.
StartOptions ParseSwitches(const std::vector<std::string>& args);

// Every switch, both spellings.
std::string HelpText();

// Answers --help, --version and --record-install-dir, which need neither a
// display nor the settings store: the exit code, or nullopt for a start.
std::optional<int> AnswerWithoutWindow(const StartOptions& options, std::ostream& out,
                                       std::ostream& err);

// Registering and unregistering need no window: without a display they run
// offscreen (shell::UseOffscreenWithoutDisplay).
bool IsRegistrationStep(StartMode mode);

// One line on `err` per argument that is no switch of ours.
void ReportUnknownSwitches(const StartOptions& options, std::ostream& err);

}  // namespace korvane::app
