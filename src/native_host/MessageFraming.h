#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// The browsers' native messaging framing: each message is a 32-bit length in
// the machine's own byte order, then that many bytes of UTF-8 JSON. Plain
// C++: the reading knows nothing of JSON.
namespace korvane::native_host {

// The largest message the host takes. The browsers would send up to 64 MiB,
// but every message the host expects is a command or a page's answer to one
// call (a page of 300 empty inputs answers in about 18 KB), and each is held
// whole and then parsed into a tree several times its size. A page's script
// decides how large its answers are, so the limit is what bounds the memory
// a hostile page can make the host take.
inline constexpr std::size_t kIncomingLimit = std::size_t{4} << 20;
// The browsers refuse a larger message from a host.
inline constexpr std::size_t kOutgoingLimit = std::size_t{1} << 20;

enum class ReadStatus {
  Message,     // `body` holds the message's text, valid UTF-8
  EndOfInput,  // the input ended between messages: a clean end
  TruncatedLength,
  TruncatedBody,
  TooLong,
  InvalidUtf8,
  ReadFailed,
};

struct ReadResult {
  ReadStatus status = ReadStatus::EndOfInput;
  std::string body;
  // Why no message came, for the log: sizes and positions, never content.
  std::string error;
};

// Where the bytes come from: reads up to `size` bytes into `buffer` and
// answers how many (0 at the end of the input), or -1 with errno set.
using ByteSource = std::function<ssize_t(char* buffer, std::size_t size)>;

// Reads one message. Reads that return less than asked and reads broken off
// by a signal go on; memory grows with the bytes that came, never with the
// length the input announced.
ReadResult ReadMessage(const ByteSource& source, std::size_t limit = kIncomingLimit);
ReadResult ReadMessage(int fd, std::size_t limit = kIncomingLimit);

// Cuts messages out of bytes as they come, for a reader that must not
// block (the host's event loop): it holds at most one message and what came
// after it. A length over the limit or a body that is not UTF-8 is reported
// as soon as it is known.
class MessageReader {
 public:
  explicit MessageReader(std::size_t limit = kIncomingLimit) : limit_(limit) {}

  void Append(std::string_view bytes) { pending_.append(bytes); }
  // The next whole message, or a failure, or nothing yet (EndOfInput with
  // no error: wait for more bytes). After a failure the stream is lost.
  ReadResult Next();
  // At the end of the input: EndOfInput when it ended between messages,
  // else why the last message is incomplete.
  ReadResult Finish() const;

 private:
  std::size_t limit_;
  std::string pending_;
};

// Writes one message whole, through partial writes and signals. Answers an
// empty text, or why nothing (or not all) was written; a message over
// kOutgoingLimit is refused before any byte goes out.
std::string WriteMessage(int fd, std::string_view body);

// The length and the body, as they travel; a body a 32-bit length cannot
// count throws std::length_error.
std::string Frame(std::string_view body);

// Whether `text` is well-formed UTF-8: no overlong forms, no surrogates,
// nothing above U+10FFFF. Answers the offset of the first bad byte, or npos.
std::size_t FirstInvalidUtf8(std::string_view text);

}  // namespace korvane::native_host
