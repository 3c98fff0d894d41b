// Feeds arbitrary bytes, arriving in pieces of arbitrary sizes, to the
// native messaging reader and each message it yields to the JSON reader.
// Whatever the bytes, every read ends in a message of valid UTF-8 within the
// limit or in a reason, and every message is an object or a reason.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "native_host/MessageFraming.h"
#include "native_host/Messages.h"

using namespace korvane::native_host;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// A small limit, so that lengths near it are reached; the first byte says
// how many bytes each read gives.
constexpr std::size_t kLimit = 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = data[0] % 16 + 1;
  std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  const ByteSource source = [&](char* buffer, std::size_t want) -> ssize_t {
    const std::size_t n = std::min({want, piece, input.size()});
    std::memcpy(buffer, input.data(), n);
    input.remove_prefix(n);
    return static_cast<ssize_t>(n);
  };
  for (;;) {
    const ReadResult result = ReadMessage(source, kLimit);
    if (result.status != ReadStatus::Message) {
      Check(result.body.empty());
      Check(result.error.empty() == (result.status == ReadStatus::EndOfInput));
      break;
    }
    Check(result.body.size() <= kLimit);
    Check(FirstInvalidUtf8(result.body) == std::string_view::npos);
    const ParsedMessage parsed = ParseMessage(result.body);
    if (!parsed.ok()) continue;
    // What the host sends back of it reads as the same message.
    Check(ParseMessage(MessageText(parsed.object)).object == parsed.object);
    ShapeError(parsed.object, {{"type", Kind::Text}, {"id", Kind::WholeNumber, false}});
  }
  return 0;
}
