#pragma once

#include <chrono>
#include <string>

// Rules every script engine of the system applies alike.
namespace korvane::script {

// Throws unless `language` is "JScript" in any case.
void CheckLanguage(const std::string& language);
// Throws unless `name` is a plain JavaScript identifier: names are placed in
// program text, so nothing else may pass.
void CheckIdentifier(const std::string& name);
// "Script timed out after 10 seconds".
std::string TimeoutMessage(std::chrono::milliseconds timeout);

}  // namespace korvane::script
