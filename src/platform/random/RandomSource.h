#pragma once

#include <cstdint>

// Random numbers for secrets (generated passwords): the operating system's
// cryptographically secure source in production, a scripted source in tests.
namespace korvane::random {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // A uniformly distributed 32-bit word. Throws korvane::Error when the source
  // cannot deliver.
  virtual std::uint32_t NextWord() = 0;
};

// A whole number from 0 to bound - 1, each with the same chance. Words from the
// top of the range that would favour small results are drawn again, so the
// result carries no modulo bias. `bound` must be at least 1.
std::uint32_t UniformBelow(RandomSource& source, std::uint32_t bound);

// The process's source: the system's (getrandom) until another is installed.
// The caller keeps ownership of what it installs; nullptr restores the system's.
RandomSource& CurrentRandomSource();
void InstallRandomSource(RandomSource* source);

}  // namespace korvane::random
