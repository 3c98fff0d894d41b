#include "platform/com/ClassTable.h"

#include <map>

#include "platform/com/ComPtr.h"
#include "platform/com/Guarded.h"

namespace korvane::com {
namespace {

struct Entry {
  CLSID clsid;
  ComPtr<IUnknown> classObject;
};

struct Table {
  std::map<DWORD, Entry> entries;
  DWORD lastCookie = 0;
};

// Never destroyed: entries may be revoked from static destructors of other
// files, and a table destroyed before them would be used after its end.
Table& TheTable() {
  static Table* table = new Table;
  return *table;
}

const Entry* Find(REFCLSID clsid) {
  for (const auto& [cookie, entry] : TheTable().entries)
    if (entry.clsid == clsid) return &entry;
  return nullptr;
}

}  // namespace

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD* cookie) noexcept {
  if (cookie == nullptr || classObject == nullptr) return E_POINTER;
  return Guarded([&] {
    if (Find(clsid) != nullptr) return CO_E_OBJISREG;
    Table& table = TheTable();
    const DWORD next = ++table.lastCookie;
    table.entries.emplace(next, Entry{clsid, ComPtr<IUnknown>(classObject)});
    *cookie = next;
    return S_OK;
  });
}

HRESULT CoRevokeClassObject(DWORD cookie) noexcept {
  auto& entries = TheTable().entries;
  const auto found = entries.find(cookie);
  if (found == entries.end()) return CO_E_OBJNOTREG;
  // Released after the entry is gone, in case the release comes back here.
  ComPtr<IUnknown> classObject = std::move(found->second.classObject);
  entries.erase(found);
  return S_OK;
}

HRESULT CoGetClassObject(REFCLSID clsid, REFIID iid, void** out) noexcept {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  const Entry* entry = Find(clsid);
  if (entry == nullptr) return REGDB_E_CLASSNOTREG;
  return entry->classObject->QueryInterface(iid, out);
}

}  // namespace korvane::com
