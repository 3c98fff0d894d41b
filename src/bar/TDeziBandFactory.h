#pragma once

#include "bar/BandRegistration.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/RefCount.h"

namespace korvane::bar {

// The class factory of the band: a new TDeziBar per request, never
// aggregated, and the band's registry entries.
class TDeziBandFactory final : public com::IClassFactory {
 public:
  // A new factory with one reference, the caller's. `servers` is what
  // registration names; the module's own factory registers nothing.
  static TDeziBandFactory* Create(BandServers servers = {});

  // Writes the band's registry entries, or removes them (BandRegistration.h).
  void UpdateBandRegistration(bool registering) const;

  com::HRESULT QueryInterface(com::REFIID iid, void** out) noexcept override;
  com::ULONG AddRef() noexcept override;
  com::ULONG Release() noexcept override;
  // The first band object of the process starts the module (BandModule).
  com::HRESULT CreateInstance(com::IUnknown* outer, com::REFIID iid, void** out) noexcept override;
  com::HRESULT LockServer(com::BOOL lock) noexcept override;

 private:
  explicit TDeziBandFactory(BandServers servers);
  ~TDeziBandFactory() = default;

  com::RefCount refs_;
  BandServers servers_;
};

}  // namespace korvane::bar
