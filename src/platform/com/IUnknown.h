#pragma once

#include "platform/com/Guid.h"
#include "platform/com/HResult.h"
#include "platform/com/Types.h"

// The root of every interface of the object model. Interfaces are classes of
// pure virtual methods, declared in slot order, with no virtual destructor
// (it would add slots): an object is freed by its own last Release. Every
// method is noexcept and answers an HRESULT (AddRef and Release the new
// count): an exception never crosses it. Each interface names its
// identifier as kIid. An out-pointer given as null
// answers E_POINTER and nothing is written.
namespace korvane::com {

inline constexpr IID IID_IUnknown = MakeGuid("{00000000-0000-0000-C000-000000000046}");

class IUnknown {
 public:
  static constexpr const IID& kIid = IID_IUnknown;

  // On success *out holds a counted reference; on failure it is null.
  virtual HRESULT QueryInterface(REFIID iid, void** out) noexcept = 0;
  virtual ULONG AddRef() noexcept = 0;
  virtual ULONG Release() noexcept = 0;

 protected:
  ~IUnknown() = default;
};

}  // namespace korvane::com
