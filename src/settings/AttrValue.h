#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace korvane::settings {

// An attribute value: text, truth or whole number, or no value at all.
// Written to the document as the text itself, "-1"/"0", or decimal digits.
class AttrValue {
 public:
  enum class Kind { None, Text, Truth, Number };

  AttrValue() = default;
  static AttrValue Text(std::string text) { return AttrValue(Storage(std::move(text))); }
  static AttrValue Truth(bool truth) { return AttrValue(Storage(truth)); }
  static AttrValue Number(std::int64_t number) { return AttrValue(Storage(number)); }

  Kind GetKind() const { return static_cast<Kind>(value_.index()); }
  bool IsNone() const { return GetKind() == Kind::None; }

  // The attribute text of the value ("" for none).
  std::string ToText() const;
  // Truth of the value. Text reads "-1" as true and "0" as false; hand-edited
  // text is read leniently (see ParseTruth). Throws korvane::Error when it
  // cannot be read as a truth; none reads as false.
  bool ToTruth() const;
  // Whole number of the value. Text must be a decimal number within 32 bits;
  // a truth is -1 or 0. Throws korvane::Error otherwise; none reads as 0.
  std::int64_t ToNumber() const;

  friend bool operator==(const AttrValue&, const AttrValue&) = default;

 private:
  using Storage = std::variant<std::monostate, std::string, bool, std::int64_t>;
  explicit AttrValue(Storage value) : value_(std::move(value)) {}
  Storage value_;
};

// Reading of hand-edited truth text, after blanks around it are dropped:
// "-1" and "0" as written by the system; any other decimal integer is true
// when not zero; "true"/"false" and "yes"/"no" in any case. Throws
// korvane::Error naming the text for anything else.
bool ParseTruth(const std::string& text);
// Decimal whole number, optional sign, blanks around it allowed, within the
// 32-bit range. Throws korvane::Error naming the text otherwise.
std::int64_t ParseNumber(const std::string& text);

}  // namespace korvane::settings
