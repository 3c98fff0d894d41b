#pragma once

#include <memory>
#include <pugixml.hpp>
#include <string>

#include "platform/shell/Shell.h"

// The one settings document of a process and the file behind it.
namespace korvane::settings {

class TKorvaneOptions;

// Process-wide state, from SettingsStartup to SettingsShutdown.
extern std::unique_ptr<pugi::xml_document> SettingsDoc;  // loading replaces its content only
extern std::string SettingsPath;                         // "" when no location was found
extern std::string InstallDir;                           // "" when not registered
extern shell::FileAge SettingsAge;                       // age recorded by the last load
extern std::unique_ptr<TKorvaneOptions> Options;         // bound to /korvane/options

// Registry location of the installation folder (under HKEY_LOCAL_MACHINE).
inline constexpr const char* kInstallKey = "Software\\Olmarine\\IE Korvane";
inline constexpr const char* kInstallValue = "KorvaneDirectory";
// The settings file below the application-data folder, with '/' as separator.
inline constexpr const char* kSettingsSuffix = "Olmarine/DORoreraz/.settings/sites.xml";

// Start-up step: creates the document, finds the file and loads it. Never
// throws; LoadSettings always runs and Options is always bound.
void SettingsStartup();
// Exit step: releases everything; saves nothing.
void SettingsShutdown();

// Reloads the document from the file, replaces a missing or unreadable file by
// the default structure (setting an unreadable one aside first, and telling the
// user), and binds Options. Throws only what a failing repair save throws, and
// Options is bound even then.
void LoadSettings();
// Creates Options when missing and binds it to /korvane/options, adding that
// element when the document has none.
void BindOptions();
// Writes the whole document to SettingsPath atomically; nothing when the path
// is empty. Throws korvane::Error when the file cannot be written; the file on
// disk then stays as it was.
void SaveSettings();
// The age check: reloads when the file changed since the last load.
void ReloadIfChanged();

// A warning box captioned "Error".
void ShowError(const std::string& text);
// The path with the platform's separator appended unless it ends with one.
std::string WithBackslash(const std::string& path);

}  // namespace korvane::settings
