// Feeds arbitrary bytes, arriving in pieces of arbitrary sizes, to the
// native messaging readers and each message they yield to the JSON reader.
// Whatever the bytes, every read ends in a message of valid UTF-8 within the
// limit or in a reason, the blocking reader and the one fed as bytes come
// agree, and every message is an object or a reason.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "native_host/MessageFraming.h"
#include "native_host/Messages.h"

using namespace korvane::native_host;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// A small limit, so that lengths near it are reached.
constexpr std::size_t kLimit = 1024;

std::vector<ReadResult> ReadBlocking(std::string_view input, std::size_t piece) {
  const ByteSource source = [&](char* buffer, std::size_t want) -> ssize_t {
    const std::size_t n = std::min({want, piece, input.size()});
    std::memcpy(buffer, input.data(), n);
    input.remove_prefix(n);
    return static_cast<ssize_t>(n);
  };
  std::vector<ReadResult> results;
  do results.push_back(ReadMessage(source, kLimit));
  while (results.back().status == ReadStatus::Message);
  return results;
}

std::vector<ReadResult> ReadAsBytesCome(std::string_view input, std::size_t piece) {
  MessageReader reader(kLimit);
  std::vector<ReadResult> results;
  for (std::size_t at = 0; at < input.size(); at += piece) {
    reader.Append(input.substr(at, piece));
    for (;;) {
      ReadResult result = reader.Next();
      if (result.status == ReadStatus::EndOfInput) break;
      results.push_back(std::move(result));
      if (results.back().status != ReadStatus::Message) return results;
    }
  }
  results.push_back(reader.Finish());
  return results;
}

void CheckMessage(const ReadResult& result) {
  if (result.status != ReadStatus::Message) {
    Check(result.body.empty());
    Check(result.error.empty() == (result.status == ReadStatus::EndOfInput));
    return;
  }
  Check(result.body.size() <= kLimit);
  Check(FirstInvalidUtf8(result.body) == std::string_view::npos);
  const ParsedMessage parsed = ParseMessage(result.body);
  if (!parsed.ok()) return;
  // What the host sends back of it reads as the same message.
  Check(ParseMessage(MessageText(parsed.object)).object == parsed.object);
  ShapeError(parsed.object, {{"type", Kind::Text}, {"id", Kind::WholeNumber, false}});
}

}  // namespace

// The first byte says how many bytes each read gives.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = data[0] % 16 + 1;
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::vector<ReadResult> blocking = ReadBlocking(input, piece);
  const std::vector<ReadResult> fed = ReadAsBytesCome(input, piece);
  Check(blocking.size() == fed.size());
  for (std::size_t i = 0; i < blocking.size(); ++i) {
    Check(blocking[i].status == fed[i].status && blocking[i].body == fed[i].body);
    CheckMessage(blocking[i]);
  }
  return 0;
}
