/*
 * Converts attribute values between their kinds. Text is read as a truth or a number by lenient
 * parsers that trim blanks and accept a signed decimal. Truths and numbers are written back as
 * text, with true as -1 in both text and number form, so they read back unchanged. Failures throw
 * Error quoting the untrimmed text.
 */
#include "settings/AttrValue.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>

#include "platform/Error.h"

namespace korvane::settings {
namespace {

std::string_view Trimmed(std::string_view text) {
  // Bytes are cast to unsigned char because passing a negative char to isspace is undefined.
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  return text;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// A decimal whole number with an optional sign, or nothing. from_chars takes
// a '-' of its own, so a '+' must not be followed by one: "+-5" is no number.
std::optional<std::int64_t> Decimal(std::string_view text) {
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return std::nullopt;
  }
  std::int64_t number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // Empty text (a lone "+" included), leftovers such as "12x", and values beyond 64 bits all yield
  // nothing.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return number;
}

}  // namespace

bool ParseTruth(const std::string& text) {
  std::string_view trimmed = Trimmed(text);
  // Numbers are tried before words, so " 2 " reads true and "0" false.
  if (std::optional<std::int64_t> number = Decimal(trimmed)) return *number != 0;
  if (EqualsIgnoringCase(trimmed, "true") || EqualsIgnoringCase(trimmed, "yes")) return true;
  if (EqualsIgnoringCase(trimmed, "false") || EqualsIgnoringCase(trimmed, "no")) return false;
  throw Error("'" + text + "' is not a valid boolean value");
}

std::int64_t ParseNumber(const std::string& text) {
  std::optional<std::int64_t> number = Decimal(Trimmed(text));
  // Parsing is done in 64 bits and then range-checked: "2147483648" parses but throws, while
  // "-2147483648" passes.
  if (!number || *number < std::numeric_limits<std::int32_t>::min() ||
      *number > std::numeric_limits<std::int32_t>::max()) {
    throw Error("'" + text + "' is not a valid integer value");
  }
  return *number;
}

std::string AttrValue::ToText() const {
  switch (GetKind()) {
    case Kind::None:
      return "";
    case Kind::Text:
      return std::get<std::string>(value_);
    case Kind::Truth:
      // True is written as "-1", which ParseTruth reads back as non-zero.
      return std::get<bool>(value_) ? "-1" : "0";
    case Kind::Number:
      return std::to_string(std::get<std::int64_t>(value_));
  }
  return "";
}

bool AttrValue::ToTruth() const {
  switch (GetKind()) {
    case Kind::None:
      return false;
    case Kind::Text:
      return ParseTruth(std::get<std::string>(value_));
    case Kind::Truth:
      return std::get<bool>(value_);
    case Kind::Number:
      return std::get<std::int64_t>(value_) != 0;
  }
  return false;
}

std::int64_t AttrValue::ToNumber() const {
  switch (GetKind()) {
    case Kind::None:
      return 0;
    case Kind::Text:
      // Only text is range-checked; a stored Number is returned whole, even beyond 32 bits.
      return ParseNumber(std::get<std::string>(value_));
    case Kind::Truth:
      return std::get<bool>(value_) ? -1 : 0;
    case Kind::Number:
      return std::get<std::int64_t>(value_);
  }
  return 0;
}

}  // namespace korvane::settings
