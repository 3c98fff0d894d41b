#pragma once

#include "platform/random/RandomSource.h"

namespace korvane::random {

// The kernel's CSPRNG through getrandom(2); blocks only until the kernel's pool
// is first initialised after boot.
class SystemRandomSource : public RandomSource {
 public:
  std::uint32_t NextWord() override;
};

}  // namespace korvane::random
