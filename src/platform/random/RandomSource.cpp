#include "platform/random/RandomSource.h"

#include "platform/Error.h"
#include "platform/random/SystemRandomSource.h"

namespace korvane::random {
namespace {
SystemRandomSource systemSource;
RandomSource* installed = nullptr;
}  // namespace

std::uint32_t UniformBelow(RandomSource& source, std::uint32_t bound) {
  if (bound == 0) throw Error("A random draw needs a bound above zero.");
  constexpr std::uint64_t kWords = std::uint64_t{1} << 32;
  // The largest multiple of `bound` that fits in a word: words at or above it
  // are the incomplete last round and are rejected.
  const std::uint64_t limit = kWords - kWords % bound;
  for (;;) {
    const std::uint32_t word = source.NextWord();
    if (word < limit) return word % bound;
  }
}

RandomSource& CurrentRandomSource() {
  return installed != nullptr ? *installed : static_cast<RandomSource&>(systemSource);
}

void InstallRandomSource(RandomSource* source) {
  installed = source;
}

}  // namespace korvane::random
