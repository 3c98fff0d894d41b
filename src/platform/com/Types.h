#pragma once

#include <cstdint>

// Qt types that cross the object model as opaque handles: declared here so
// that a caller needs no Qt header to use the interfaces.
class QWidget;
class QWebEnginePage;

// The plain types of the object model's method signatures.
namespace korvane::com {

using ULONG = std::uint32_t;
using DWORD = std::uint32_t;
using BOOL = std::int32_t;
using WCHAR = char16_t;
using COLORREF = std::uint32_t;
using ULARGE_INTEGER = std::uint64_t;

// A window as the band hands it to its host: the widget to dock.
using HWND = QWidget*;

// A keyboard or mouse message offered to a band. The band never reads one,
// so its content stays the host's business.
struct MSG;

struct POINTL {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

struct RECT {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
};

}  // namespace korvane::com
