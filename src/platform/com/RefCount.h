#pragma once

#include <atomic>

#include "platform/com/Types.h"

namespace korvane::com {

// The reference count of an object: it starts at 1 for its creator, and the
// object frees itself when Release brings it to 0.
class RefCount {
 public:
  ULONG Increment() noexcept { return ++count_; }
  ULONG Decrement() noexcept { return --count_; }
  ULONG Count() const noexcept { return count_; }

 private:
  std::atomic<ULONG> count_{1};
};

}  // namespace korvane::com
