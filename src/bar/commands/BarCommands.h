#pragma once

#include <cstdint>
#include <string>

#include "bar/commands/BarCommandHost.h"

// The bar's eight commands, acting on the page the host browser shows.
namespace korvane::bar {

// The texts the commands show.
inline constexpr const char* kNoBrowser = "No browser window to act on.";
inline constexpr const char* kNothingToDelete = "No information stored. Nothing to delete";
inline constexpr const char* kDeleteCaption = "Delete confirmation";
inline constexpr const char* kDeleteQuestion =
    "Do you wish to delete saved information about this site?";

// Runs command `number` (BarCommandNames.h) to its end. Errors are thrown
// for the caller to show; every write reaches the page before the command
// shows a message or ends. A number that is no command does nothing.
void RunBarCommand(std::int32_t number, BarCommandHost& host);

// The text LOADURL shows for an address without a site record of its own.
std::string OnlyDefaultValuesText(const std::string& address);

// The help page's address: a file URL of the installation folder's
// HTML/helpeng.html.
std::string HelpPageAddress();

}  // namespace korvane::bar
