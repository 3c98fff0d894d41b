#pragma once

#include <cstdint>
#include <string>

#include "bar/commands/BarCommandHost.h"
#include "formfill/PasswordGenerator.h"

class QUrl;

// The bar's eight commands, acting on the page the host browser shows.
namespace korvane::bar {

// The texts the commands show.
inline constexpr const char* kNoBrowser = "No browser window to act on.";
inline constexpr const char* kNothingToDelete = "No information stored. Nothing to delete";
inline constexpr const char* kDeleteCaption = "Delete confirmation";
inline constexpr const char* kDeleteQuestion =
    "Do you wish to delete saved information about this site?";
inline constexpr const char* kPageNotOpened =
    "This page could not be opened, so there is nothing to save or fill.";
// The bar's line after a command that shows no box.
inline constexpr const char* kSavedStatus = "Saved. Load puts it back into this page.";
inline constexpr const char* kLoadedStatus = "Filled in what was saved for this page.";
inline constexpr const char* kDeletedStatus = "Deleted what was saved for this page.";
inline constexpr const char* kNoPasswordInputStatus =
    "No empty password input here, so no new password.";

// Runs command `number` (BarCommandNames.h) to its end. Errors are thrown
// for the caller to show; every write reaches the page before the command
// shows a message or ends. A number that is no command does nothing.
void RunBarCommand(std::int32_t number, BarCommandHost& host);

// The bar's line after GENPWD.
std::string PasswordStatusText(const formfill::GeneratedPasswordResult& result);

// The name the fill that starts by itself runs under: no command of the
// bar's page, so no page can ask for it.
inline constexpr const char* kAutomaticFillName = "AUTOLOAD";

// The fill that starts by itself once the host page has loaded, when the
// "Autoload" option is on: FillPage in automatic mode, so the site's noauto
// flag and the "autoloadcommon" option decide the rest. It shows nothing:
// the user asked for nothing. Not on the browser's error page.
void RunAutomaticFill(BarCommandHost& host);

// Whether the "Autoload" option is on; a hand-edited value that is no truth
// counts as off.
bool AutoloadOn();

// Whether a fill starts by itself when `address` has loaded: a site's page
// (IsSitePageAddress), and not our help page.
bool StartsAutomaticFill(const QUrl& address);

// The text LOADURL shows for an address without a site record of its own.
std::string OnlyDefaultValuesText(const std::string& address);

// Whether `address` is the browser's own page for a load that failed (ours
// is a data: page, the engine's a chrome-error: one): no site's page, so no
// command saves, fills or deletes anything for it.
bool IsErrorPageAddress(const std::string& address);

// Whether `address` is a site's own page (http, https or file), the only
// kind a fill starts on by itself or the extension acts on: not the
// browser's pages, another extension's, nor data: or javascript: ones.
bool IsSitePageAddress(const QUrl& address);

// The help page's address: a file URL of the installation folder's
// HTML/helpeng.html.
std::string HelpPageAddress();

}  // namespace korvane::bar
