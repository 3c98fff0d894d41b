#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Class and interface identifiers, read from and written as the registry's
// text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
namespace korvane::com {

struct GUID {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::array<std::uint8_t, 8> data4{};

  friend constexpr auto operator<=>(const GUID&, const GUID&) = default;
};

using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using REFGUID = const GUID&;

namespace detail {

constexpr int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of `count` hex digits at `text[at]`, or nullopt.
constexpr std::optional<std::uint32_t> HexField(std::string_view text, std::size_t at,
                                                std::size_t count) {
  std::uint32_t value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    const int digit = HexDigit(text[i]);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  return value;
}

}  // namespace detail

// Parses the braced form in any case; nullopt for anything else (no blanks,
// no missing braces or dashes, exactly 38 characters).
constexpr std::optional<GUID> ParseGuid(std::string_view text) {
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return std::nullopt;
  for (std::size_t dash : {9u, 14u, 19u, 24u})
    if (text[dash] != '-') return std::nullopt;
  // Start and length of each hex group: 8-4-4-2+2-12.
  constexpr std::size_t kStarts[] = {1, 10, 15, 20, 22, 25, 27, 29, 31, 33, 35};
  constexpr std::size_t kLengths[] = {8, 4, 4, 2, 2, 2, 2, 2, 2, 2, 2};
  std::uint32_t fields[11] = {};
  for (std::size_t i = 0; i < 11; ++i) {
    const auto field = detail::HexField(text, kStarts[i], kLengths[i]);
    if (!field) return std::nullopt;
    fields[i] = *field;
  }
  GUID guid;
  guid.data1 = fields[0];
  guid.data2 = static_cast<std::uint16_t>(fields[1]);
  guid.data3 = static_cast<std::uint16_t>(fields[2]);
  for (std::size_t i = 0; i < 8; ++i) guid.data4[i] = static_cast<std::uint8_t>(fields[3 + i]);
  return guid;
}

// For identifiers written in the source: malformed text does not compile.
consteval GUID MakeGuid(std::string_view text) {
  const std::optional<GUID> guid = ParseGuid(text);
  if (!guid) throw "malformed GUID text";
  return *guid;
}

// The braced form with upper-case digits, as the registry holds it.
std::string ToString(const GUID& guid);

}  // namespace korvane::com
