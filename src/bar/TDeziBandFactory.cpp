/*
 * Implements the band's reference-counted class factory, which answers only IUnknown and
 * IClassFactory. Each CreateInstance starts the module and then makes a fresh band. Server locks
 * go to BandModule, and registration goes to the free function with the servers given at
 * construction.
 */
#include "bar/TDeziBandFactory.h"

#include <utility>

#include "bar/BandModule.h"
#include "bar/TDeziBar.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Guarded.h"

namespace korvane::bar {

using namespace com;

TDeziBandFactory* TDeziBandFactory::Create(BandServers servers) {
  return new TDeziBandFactory(std::move(servers));
}

TDeziBandFactory::TDeziBandFactory(BandServers servers) : servers_(std::move(servers)) {}

void TDeziBandFactory::UpdateBandRegistration(bool registering) const {
  bar::UpdateBandRegistration(registering, servers_);
}

HRESULT TDeziBandFactory::QueryInterface(REFIID iid, void** out) noexcept {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
  *out = static_cast<IClassFactory*>(this);
  AddRef();
  return S_OK;
}

ULONG TDeziBandFactory::AddRef() noexcept {
  return refs_.Increment();
}

ULONG TDeziBandFactory::Release() noexcept {
  const ULONG left = refs_.Decrement();
  // The last Release deletes the factory, so the count is returned from a local and not from the
  // freed object.
  if (left == 0) delete this;
  return left;
}

HRESULT TDeziBandFactory::CreateInstance(IUnknown* outer, REFIID iid, void** out) noexcept {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  return Guarded([&] {
    BandModule::EnsureStarted();
    // Adopt takes over the one reference Create gave, so the band dies here unless QueryInterface
    // added one for the caller.
    auto band = ComPtr<IDeskBand>::Adopt(TDeziBar::Create());
    return band->QueryInterface(iid, out);
  });
}

HRESULT TDeziBandFactory::LockServer(BOOL lock) noexcept {
  BandModule::Lock(lock != 0);
  return S_OK;
}

}  // namespace korvane::bar
