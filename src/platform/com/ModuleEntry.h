#pragma once

#include "platform/com/IUnknown.h"

// The entry points of a module that serves object classes to the program
// that loads it (dlopen with RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE, by
// absolute path): the only symbols such a module exports.
namespace korvane::com {

// The class object of `clsid`, asked for interface `iid`
// (CLASS_E_CLASSNOTAVAILABLE for a class the module does not serve).
using DllGetClassObjectFunction = HRESULT (*)(REFCLSID clsid, REFIID iid, void** out);
// S_OK when no object of the module lives and no LockServer holds it, else
// S_FALSE.
using DllCanUnloadNowFunction = HRESULT (*)();
// The module's exit step, which the host calls before its application
// object goes: S_OK once run, S_FALSE (and nothing done) while objects of
// the module live. The module never runs it from a static destructor.
using DllModuleUnloadFunction = HRESULT (*)();

inline constexpr const char* kDllGetClassObject = "DllGetClassObject";
inline constexpr const char* kDllCanUnloadNow = "DllCanUnloadNow";
inline constexpr const char* kDllModuleUnload = "DllModuleUnload";

}  // namespace korvane::com

// Marks the entry points that a module built with hidden visibility exports.
#define KORVANE_MODULE_EXPORT extern "C" __attribute__((visibility("default")))
