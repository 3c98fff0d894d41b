#pragma once

#include <string>
#include <vector>

// The cookies view's reading of a page's cookie text: header fields split and
// URL-decoded, one row per cookie.
namespace korvane::options_dialog {

// Splits `text` into fields at any character of `separators`, a carriage
// return or a line feed, skipping leading `whiteSpace`. A double-quoted part
// keeps separators inside; a field that opens with a quote loses the quotes.
// Empty fields are dropped. With `decode` each field goes through UrlDecode
// (and may throw as it does); with `stripQuotes` every ' and " is removed.
std::vector<std::string> SplitHeaderFields(const std::string& separators,
                                           const std::string& whiteSpace, const std::string& text,
                                           bool decode, bool stripQuotes);

// "+" becomes a blank, "%%" a "%", and "%XX" the byte of hexadecimal XX.
// Throws korvane::Error for a "%" without two characters after it or with two
// that are not hexadecimal; the position is that of the character after "%".
std::string UrlDecode(const std::string& text);

struct CookieRow {
  std::string name;
  std::string value;
};

// The rows of the cookies view, in the order of the cookie text. Each row
// shows its own cookie's decoded value; a field that cannot be decoded shows
// as it stands; a field without "=" is a cookie without a name.
std::vector<CookieRow> CookieRows(const std::string& cookieText);

}  // namespace korvane::options_dialog
