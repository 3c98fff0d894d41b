#pragma once

#include "platform/com/IUnknown.h"

namespace korvane::com {

inline constexpr IID IID_IClassFactory = MakeGuid("{00000001-0000-0000-C000-000000000046}");

// Makes the objects of one class.
class IClassFactory : public IUnknown {
 public:
  static constexpr const IID& kIid = IID_IClassFactory;
  // A new object, asked for interface `iid`. `outer` is an object that would
  // aggregate the new one; none of ours can be aggregated.
  virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) noexcept = 0;
  // Keeps the module loaded (true) or lets it go (false) while no object
  // lives, for a host that means to create more.
  virtual HRESULT LockServer(BOOL lock) noexcept = 0;

 protected:
  ~IClassFactory() = default;
};

}  // namespace korvane::com
