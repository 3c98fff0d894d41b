#pragma once

#include "platform/com/IUnknown.h"

// The process's table of class objects: a program offers the factories of
// its classes here, and code in the same process asks for them by class.
// There is no activation from another process on this platform. Used on the
// user-interface thread only.
namespace korvane::com {

// Offers `classObject` for `clsid` (one per class); the table holds a
// counted reference until the class is revoked. *cookie names the entry.
HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD* cookie) noexcept;
// Withdraws the entry named by `cookie` (CO_E_OBJNOTREG when none is).
HRESULT CoRevokeClassObject(DWORD cookie) noexcept;
// The class object offered for `clsid`, asked for interface `iid`
// (REGDB_E_CLASSNOTREG when none is offered).
HRESULT CoGetClassObject(REFCLSID clsid, REFIID iid, void** out) noexcept;

}  // namespace korvane::com
