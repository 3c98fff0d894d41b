/*
 * Fills one 32-bit word from the kernel through getrandom, retrying interrupted calls, and throws
 * with the system's error text on any other failure.
 */
#include "platform/random/SystemRandomSource.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/Error.h"

namespace korvane::random {

std::uint32_t SystemRandomSource::NextWord() {
  std::uint32_t word = 0;
  auto* bytes = reinterpret_cast<unsigned char*>(&word);
  std::size_t filled = 0;
  while (filled < sizeof word) {
    const ssize_t got = getrandom(bytes + filled, sizeof word - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw Error(std::string("The system's random source failed: ") + std::strerror(errno));
    }
    // A short read advances `filled`, so the next call asks only for the bytes still missing.
    filled += static_cast<std::size_t>(got);
  }
  return word;
}

}  // namespace korvane::random
