/*
 * Checks names and languages, and formats the time-out message, in the same way for every script
 * engine.
 */
#include "platform/script/ScriptChecks.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "platform/Error.h"

namespace korvane::script {
namespace {

bool IsNameStart(char c) {
  // The cast to unsigned char keeps bytes above 127 valid for std::isalpha.
  return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$';
}

bool IsNamePart(char c) {
  return IsNameStart(c) || std::isdigit(static_cast<unsigned char>(c));
}

}  // namespace

void CheckLanguage(const std::string& language) {
  std::string upper = language;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  // "jscript" becomes "JSCRIPT" and passes, while "JavaScript" throws.
  if (upper != "JSCRIPT") throw Error("Unsupported script language: " + language);
}

void CheckIdentifier(const std::string& name) {
  // "a1" and "$x" pass; "1a" fails on its first character and "a-b" on the dash.
  const bool valid = !name.empty() && IsNameStart(name.front()) &&
                     std::all_of(name.begin(), name.end(), IsNamePart);
  if (!valid) throw Error("Not a valid script name: " + name);
}

std::string TimeoutMessage(std::chrono::milliseconds timeout) {
  std::ostringstream text;
  // 1500 ms prints as "1.5 seconds", and 10000 ms as "10 seconds".
  text << "Script timed out after " << static_cast<double>(timeout.count()) / 1000.0 << " seconds";
  return text.str();
}

}  // namespace korvane::script
