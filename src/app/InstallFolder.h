#pragma once

#include <iosfwd>
#include <string>

// The installation folder (the one holding HTML/) as the registry records it
// for the settings store. An installer records it; an installed program that
// finds none records its own. A recorded folder is kept while it holds the
// bar page; one that no longer does (a removed checkout or installation) is
// replaced.
namespace korvane::app {

enum class RecordResult { Recorded, Replaced, Kept, Failed };

// The file a recorded folder must hold to be kept.
inline constexpr const char* kBarPageFile = "HTML/dororeraz.html";

// Records `folder` as the installation folder unless a value that counts is
// there (any value but a folder without the bar page). On Replaced,
// `previous` receives the folder that was recorded; on Failed, `error`
// receives the reason.
RecordResult RecordInstallDir(const std::string& folder, std::string& error,
                              std::string* previous = nullptr);

// The line that says a stale folder was replaced.
std::string ReplacedText(const std::string& previous, const std::string& folder);

// The data folder of an installed program in `programFolder`
// ("<prefix>/bin" gives "<prefix>/share/korvane"), or "" when there is no
// HTML/ folder there (a program run from the build tree).
std::string InstalledDataFolder(const std::string& programFolder);

// Start-up: records InstalledDataFolder(programFolder) when there is one and
// nothing that counts is recorded; a replaced folder is named on `err`.
// Failures are not the user's concern here: the settings store then works
// without an installation folder.
void RecordOwnInstallDir(const std::string& programFolder, std::ostream& err);

// --record-install-dir FOLDER: says what it did; the exit code.
int RecordInstallDirFromCommandLine(const std::string& folder, std::ostream& out,
                                    std::ostream& err);

}  // namespace korvane::app
