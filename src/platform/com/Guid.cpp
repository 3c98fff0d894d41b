/*
 * Writes a GUID as the braced, dash-separated, upper-case hex text that ParseGuid reads back.
 */
#include "platform/com/Guid.h"

namespace korvane::com {
namespace {

// Appends the value's low `digits` hex digits, most significant first, with leading zeros; 0xAB
// with 4 digits gives shifts 12, 8, 4, 0 and appends "00AB".
void AppendHex(std::string& out, std::uint32_t value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

}  // namespace

std::string ToString(const GUID& guid) {
  std::string text;
  // The fixed length: two braces, 32 digits and four dashes.
  text.reserve(38);
  text += '{';
  AppendHex(text, guid.data1, 8);
  text += '-';
  AppendHex(text, guid.data2, 4);
  text += '-';
  AppendHex(text, guid.data3, 4);
  text += '-';
  for (std::size_t i = 0; i < 8; ++i) {
    // The dash after the first two bytes of data4 gives the 2 and 12 digit groups of the text
    // form.
    if (i == 2) text += '-';
    AppendHex(text, guid.data4[i], 2);
  }
  text += '}';
  return text;
}

}  // namespace korvane::com
