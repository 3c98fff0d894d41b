/*
 * Defines the object model's 32-bit result codes as signed integers: each failure constant is
 * written as an unsigned code with its top bit set and becomes negative, so Succeeded and Failed
 * need only compare with zero.
 */
#pragma once

#include <cstdint>

// Result codes of the object model's calls: negative means failure. The
// values are the platform's own, so that registry texts and logs compare.
namespace korvane::com {

using HRESULT = std::int32_t;

// The conversion wraps modulo 2^32 (defined behaviour since C++20), so a code from 0x80000000 up
// turns negative; a smaller code would stay non-negative and read as success.
constexpr HRESULT MakeFailure(std::uint32_t code) {
  return static_cast<HRESULT>(code);
}

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = MakeFailure(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = MakeFailure(0x80004002u);
inline constexpr HRESULT E_POINTER = MakeFailure(0x80004003u);
inline constexpr HRESULT E_FAIL = MakeFailure(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = MakeFailure(0x8000FFFFu);
inline constexpr HRESULT E_OUTOFMEMORY = MakeFailure(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = MakeFailure(0x80070057u);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = MakeFailure(0x80040110u);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeFailure(0x80040111u);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = MakeFailure(0x80040154u);
inline constexpr HRESULT CO_E_OBJNOTREG = MakeFailure(0x800401FBu);
inline constexpr HRESULT CO_E_OBJISREG = MakeFailure(0x800401FCu);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = MakeFailure(0x80020003u);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = MakeFailure(0x80020006u);

// S_FALSE (1) counts as success too: only the sign decides.
constexpr bool Succeeded(HRESULT result) {
  return result >= 0;
}
constexpr bool Failed(HRESULT result) {
  return result < 0;
}

}  // namespace korvane::com
