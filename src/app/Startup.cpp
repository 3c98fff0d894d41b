/*
 * Turns the command-line switches into a start mode and answers the modes that need no window.
 * ParseSwitches marks flags and collects unknown switches, then ModeOf picks one mode by rank.
 * AnswerWithoutWindow handles help, version and recording the folder. The remaining modes return
 * nullopt for the program to go on, and ReportUnknownSwitches names the ignored switches.
 */
#include "app/Startup.h"

#include <algorithm>
#include <cctype>
#include <ostream>

#include "app/InstallFolder.h"
#include "platform/shell/WebEngineStart.h"

namespace korvane::app {
namespace {

// Switches flagged on the command line; the mode comes from them by rank.
struct Flags {
  bool help = false;
  bool version = false;
  bool recordInstallDir = false;
  bool automation = false;
  bool regServer = false;
  bool unregServer = false;
};

// Each byte goes through unsigned char, since std::toupper must not see a negative char.
std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// Marks the server switch `arg` ("/REGSERVER", "-embedding", ...); false
// when it is none.
bool ReadServerSwitch(const std::string& arg, Flags& flags) {
  // A lone "/" or "-", or text without either prefix, is not a server switch.
  if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-')) return false;
  const std::string name = Upper(arg.substr(1));
  bool* flag = nullptr;
  // Both names set the same flag.
  if (name == "AUTOMATION" || name == "EMBEDDING") flag = &flags.automation;
  if (name == "REGSERVER") flag = &flags.regServer;
  if (name == "UNREGSERVER") flag = &flags.unregServer;
  if (flag != nullptr) *flag = true;
  // False sends the argument to the unknown list, e.g. "-x" or "/foo".
  return flag != nullptr;
}

StartMode ModeOf(const Flags& flags) {
  // The first set flag wins, so "/REGSERVER --help" gives Help, and REGSERVER beats UNREGSERVER
  // when both are given.
  if (flags.help) return StartMode::Help;
  if (flags.version) return StartMode::Version;
  if (flags.recordInstallDir) return StartMode::RecordInstallDir;
  if (flags.automation) return StartMode::Automation;
  if (flags.regServer) return StartMode::Register;
  if (flags.unregServer) return StartMode::Unregister;
  return StartMode::Normal;
}

}  // namespace

StartOptions ParseSwitches(const std::vector<std::string>& args) {
  StartOptions options;
  Flags flags;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      flags.help = true;
    } else if (arg == "--version") {
      flags.version = true;
    } else if (arg == "--record-install-dir" && i + 1 < args.size()) {
      flags.recordInstallDir = true;
      // The next argument is always taken as the folder, even if it looks like a switch.
      options.installDir = args[++i];
    } else if (!ReadServerSwitch(arg, flags)) {
      options.unknown.push_back(arg);
    }
  }
  // The mode is picked after every argument is read, so their order does not change it.
  options.mode = ModeOf(flags);
  return options;
}

std::string HelpText() {
  return "Usage: korvane [switch]\n"
         "IE Korvane lists the web addresses whose form inputs it has saved, and lets you\n"
         "edit, delete or open them.\n"
         "\n"
         "Switches (after \"/\" or \"-\", in any mix of upper and lower case):\n"
         "  /REGSERVER    -REGSERVER    register the browser bar, then end\n"
         "  /UNREGSERVER  -UNREGSERVER  remove the browser bar's registration, then end\n"
         "  /AUTOMATION   -AUTOMATION   start as usual (as started for another program)\n"
         "  /EMBEDDING    -EMBEDDING    start as usual (as started for another program)\n"
         "\n"
         "  --record-install-dir FOLDER  record FOLDER (the one holding HTML/) as the\n"
         "                               installation folder unless one is recorded, then end\n"
         "  -h, --help                   show this text, then end\n"
         "  --version                    show the version, then end\n" +
         shell::WebEngineSwitchesHelp() +
         "\n"
         "Qt's own switches (-platform, -style, ...) work as in every Qt program.\n";
}

std::optional<int> AnswerWithoutWindow(const StartOptions& options, std::ostream& out,
                                       std::ostream& err) {
  // Only help, version and recording the folder are answered here; every other mode gives nullopt
  // so the start goes on.
  switch (options.mode) {
    case StartMode::Help:
      out << HelpText();
      return 0;
    case StartMode::Version:
      out << kVersionText << '\n';
      return 0;
    case StartMode::RecordInstallDir:
      return RecordInstallDirFromCommandLine(options.installDir, out, err);
    default:
      return std::nullopt;
  }
}

void ReportUnknownSwitches(const StartOptions& options, std::ostream& err) {
  for (const std::string& arg : options.unknown) {
    // Unknown switches are reported one per line and do not stop the start.
    err << "korvane: unknown switch \"" << arg << "\" ignored (korvane --help lists them)\n";
  }
}

bool IsRegistrationStep(StartMode mode) {
  // Only these two modes end in the registration step; Automation and Normal go on to the window.
  return mode == StartMode::Register || mode == StartMode::Unregister;
}

}  // namespace korvane::app
