#pragma once

#include <new>

#include "platform/com/HResult.h"

namespace korvane::com {

// Runs the body of an object-model method so that no exception leaves it:
// running out of memory answers E_OUTOFMEMORY, any other failure E_FAIL.
template <class Body>
HRESULT Guarded(Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

}  // namespace korvane::com
