#pragma once

#include <iosfwd>
#include <string>

// The installation folder (the one holding HTML/) as the registry records it
// for the settings store. An installer records it; an installed program that
// finds none records its own; a recorded value is never replaced.
namespace korvane::app {

enum class RecordResult { Recorded, Kept, Failed };

// Records `folder` as the installation folder unless a value is there.
// On Failed, `error` receives the reason.
RecordResult RecordInstallDir(const std::string& folder, std::string& error);

// The data folder of an installed program in `programFolder`
// ("<prefix>/bin" gives "<prefix>/share/korvane"), or "" when there is no
// HTML/ folder there (a program run from the build tree).
std::string InstalledDataFolder(const std::string& programFolder);

// Start-up: records InstalledDataFolder(programFolder) when there is one and
// nothing is recorded yet. Failures are not the user's concern here: the
// settings store then works without an installation folder.
void RecordOwnInstallDir(const std::string& programFolder);

// --record-install-dir FOLDER: says what it did; the exit code.
int RecordInstallDirFromCommandLine(const std::string& folder, std::ostream& out,
                                    std::ostream& err);

}  // namespace korvane::app
