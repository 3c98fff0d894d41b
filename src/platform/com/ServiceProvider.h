#pragma once

#include "platform/com/IUnknown.h"

namespace korvane::com {

inline constexpr IID IID_IServiceProvider = MakeGuid("{6D5140C1-7436-11CE-8034-00AA006009FA}");

// A site's services, each named by a GUID of its own and asked for as one of
// the interfaces it offers.
class IServiceProvider : public IUnknown {
 public:
  static constexpr const IID& kIid = IID_IServiceProvider;
  virtual HRESULT QueryService(REFGUID service, REFIID iid, void** out) noexcept = 0;

 protected:
  ~IServiceProvider() = default;
};

}  // namespace korvane::com
