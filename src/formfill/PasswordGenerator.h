#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <pugixml.hpp>
#include <string>

#include "platform/html/Page.h"
#include "platform/random/RandomSource.h"

// New random passwords for a page's empty password inputs.
namespace korvane::formfill {

// The password made last; emptied when a generation starts.
extern std::string GeneratedPassword;

// Lengths above this come only from a hand-edited settings file; they are
// refused rather than tying up the browser for minutes.
inline constexpr std::int64_t kMaxPasswordLength = 4096;

// A password of `length` characters (none for 0 or less) over the digits 0-8,
// capitals A-Y and small letters a-y: per character one draw each for a digit,
// a capital and a small letter, then one that picks among the three.
std::string MakePassword(std::int64_t length, random::RandomSource& source);

// How long a generated password stays on the clipboard.
inline constexpr std::chrono::seconds kPasswordClipboardTime{30};

// What a generation did, for the line the bar shows after it.
struct GeneratedPasswordResult {
  int inputs = 0;            // password inputs that got it
  bool onClipboard = false;  // copied, for kPasswordClipboardTime
};

// Makes a password of the length option, puts it into every empty password
// input of the browser's current page and its frames that takes one
// (TakesPassword), and copies it to the clipboard, for kPasswordClipboardTime,
// when the pwdcopy option is set. A length of 0 or less makes an empty
// password and changes nothing else, neither page nor clipboard. A length
// option that is not a number (or too large) ends the command before
// anything is made.
GeneratedPasswordResult GeneratePassword(html::WebBrowser& browser);

// Writes GeneratedPassword into the element when it is an empty password
// input that takes a password. Errors skip the element; the context is not
// used.
void PutGeneratedPassword(const std::shared_ptr<html::InputElement>& element,
                          pugi::xml_node context);

}  // namespace korvane::formfill
