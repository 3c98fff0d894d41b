/*
 * Reads and writes native-messaging messages, each a four-byte length in the host's byte order
 * followed by that many bytes of UTF-8. ReadMessage pulls one message from a blocking source,
 * MessageReader cuts messages out of the bytes in pending_, and both end in Checked, which refuses
 * a body in which FirstInvalidUtf8 finds a bad byte. Frame and WriteMessage go the other way.
 */
#include "native_host/MessageFraming.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace korvane::native_host {
namespace {

// The body is read in pieces of at most this size, so a length that
// promises more than ever comes costs no more than what came.
constexpr std::size_t kReadPiece = 64 * 1024;

// Reads until `size` bytes came, the input ends or fails; answers how many
// came, or -1 (errno set).
ssize_t ReadFully(const ByteSource& source, char* buffer, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = source(buffer + got, size - got);
    // An interrupted read is tried again; a read of 0 bytes means the input ended, and the short
    // count is returned.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

ReadResult Failure(ReadStatus status, std::string error) {
  return {status, {}, std::move(error)};
}

ReadResult ReadFailure() {
  return Failure(ReadStatus::ReadFailed,
                 std::string("Reading the input failed: ") + std::strerror(errno) + ".");
}

// The number of continuation bytes after a lead byte, and the smallest code
// point its form may carry; 0 continuations for a byte that cannot lead.
struct Lead {
  int continuations;
  char32_t smallest;
  char32_t bits;
};

Lead LeadOf(unsigned char byte) {
  if (byte < 0x80) return {0, 0, byte};
  if (byte >= 0xC2 && byte <= 0xDF) return {1, 0x80, byte & 0x1Fu};
  if (byte >= 0xE0 && byte <= 0xEF) return {2, 0x800, byte & 0x0Fu};
  if (byte >= 0xF0 && byte <= 0xF4) return {3, 0x10000, byte & 0x07u};
  // Continuation bytes 0x80 to 0xBF, and 0xC0, 0xC1 and 0xF5 up, which start only overlong or
  // out-of-range forms or none, all give -1, which FirstInvalidUtf8 takes as invalid.
  return {-1, 0, 0};
}

std::uint32_t LengthOf(const char* header) {
  std::uint32_t length = 0;
  // Copied in the host's byte order, as the browser writes it; memcpy avoids an unaligned read.
  std::memcpy(&length, header, sizeof length);
  return length;
}

ReadResult TooLong(std::uint32_t length, std::size_t limit) {
  return Failure(ReadStatus::TooLong, "A message of " + std::to_string(length) +
                                          " bytes is over the limit of " + std::to_string(limit) +
                                          " bytes.");
}

ReadResult TruncatedLength(std::size_t got) {
  return Failure(ReadStatus::TruncatedLength, "The input ended inside a message's length (" +
                                                  std::to_string(got) + " of 4 bytes).");
}

ReadResult TruncatedBody(std::size_t got, std::uint32_t length) {
  return Failure(ReadStatus::TruncatedBody,
                 "The input ended inside a message: " + std::to_string(got) + " of " +
                     std::to_string(length) + " bytes came.");
}

// The body as a message, unless it is not UTF-8.
ReadResult Checked(std::string body) {
  const std::size_t bad = FirstInvalidUtf8(body);
  if (bad != std::string_view::npos)
    return Failure(ReadStatus::InvalidUtf8, "A message of " + std::to_string(body.size()) +
                                                " bytes is not valid UTF-8 (at byte " +
                                                std::to_string(bad) + ").");
  return {ReadStatus::Message, std::move(body), {}};
}

}  // namespace

std::size_t FirstInvalidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const Lead lead = LeadOf(static_cast<unsigned char>(text[i]));
    if (lead.continuations < 0) return i;
    // Too few bytes left for the sequence: in 3 bytes with lead 0xE2 at index 1, only 2 of the 3
    // it needs remain, and 1 is returned.
    if (text.size() - i <= static_cast<std::size_t>(lead.continuations)) return i;
    char32_t c = lead.bits;
    for (int k = 1; k <= lead.continuations; ++k) {
      const auto byte = static_cast<unsigned char>(text[i + k]);
      if ((byte & 0xC0) != 0x80) return i;
      c = (c << 6) | (byte & 0x3Fu);
    }
    // Refuses overlong forms (E0 80 80 gives 0, under 0x800), values past 0x10FFFF and surrogates;
    // C3 A9 gives (0x03 << 6) | 0x29 = 0xE9 and passes.
    if (c < lead.smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return i;
    i += 1 + lead.continuations;
  }
  return std::string_view::npos;
}

ReadResult ReadMessage(const ByteSource& source, std::size_t limit) {
  char header[4];
  const ssize_t headerBytes = ReadFully(source, header, sizeof header);
  if (headerBytes < 0) return ReadFailure();
  // No byte at all is a clean end between messages; 1 to 3 bytes are a cut-off length.
  if (headerBytes == 0) return Failure(ReadStatus::EndOfInput, {});
  if (headerBytes < 4) return TruncatedLength(static_cast<std::size_t>(headerBytes));
  const std::uint32_t length = LengthOf(header);
  // Checked before any body memory is taken, so a huge length costs nothing.
  if (length > limit) return TooLong(length, limit);
  std::string body;
  while (body.size() < length) {
    const std::size_t had = body.size();
    // A length of 200000 is read as 65536, 65536, 65536 and 3392 bytes, the string growing only by
    // each piece.
    const std::size_t piece = std::min<std::size_t>(kReadPiece, length - had);
    body.resize(had + piece);
    const ssize_t got = ReadFully(source, body.data() + had, piece);
    if (got < 0) return ReadFailure();
    if (static_cast<std::size_t>(got) < piece)
      return TruncatedBody(had + static_cast<std::size_t>(got), length);
  }
  return Checked(std::move(body));
}

ReadResult ReadMessage(int fd, std::size_t limit) {
  return ReadMessage([fd](char* buffer, std::size_t size) { return ::read(fd, buffer, size); },
                     limit);
}

ReadResult MessageReader::Next() {
  // Until the length and its whole body are in pending_, the default result is returned and
  // nothing is taken.
  if (pending_.size() < 4) return {};
  const std::uint32_t length = LengthOf(pending_.data());
  if (length > limit_) return TooLong(length, limit_);
  if (pending_.size() - 4 < length) return {};
  std::string body = pending_.substr(4, length);
  // Widened to size_t before adding 4, so the sum cannot wrap in 32 bits.
  pending_.erase(0, 4 + std::size_t{length});
  return Checked(std::move(body));
}

ReadResult MessageReader::Finish() const {
  // Bytes left at the end are a message cut off: under 4 a cut length, else a body short of its
  // stated length.
  if (pending_.empty()) return {};
  if (pending_.size() < 4) return TruncatedLength(pending_.size());
  return TruncatedBody(pending_.size() - 4, LengthOf(pending_.data()));
}

std::string Frame(std::string_view body) {
  if (body.size() > std::numeric_limits<std::uint32_t>::max())
    throw std::length_error("A message of 4 GiB or more cannot be framed.");
  // Framing "{}" gives the bytes 02 00 00 00 on a little-endian host, then the two characters.
  const auto length = static_cast<std::uint32_t>(body.size());
  std::string framed(sizeof length, '\0');
  std::memcpy(framed.data(), &length, sizeof length);
  framed.append(body);
  return framed;
}

std::string WriteMessage(int fd, std::string_view body) {
  // Too large a body is refused with an error text rather than thrown; an empty text means the
  // whole frame was written.
  if (body.size() > kOutgoingLimit)
    return "A message of " + std::to_string(body.size()) +
           " bytes is over the browser's limit of " + std::to_string(kOutgoingLimit) +
           " bytes; it was not sent.";
  const std::string framed = Frame(body);
  std::size_t sent = 0;
  // Partial writes are continued and interrupted ones retried until every byte is out.
  while (sent < framed.size()) {
    const ssize_t n = ::write(fd, framed.data() + sent, framed.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::string("Writing the output failed: ") + std::strerror(errno) + ".";
    sent += static_cast<std::size_t>(n);
  }
  return {};
}

}  // namespace korvane::native_host
