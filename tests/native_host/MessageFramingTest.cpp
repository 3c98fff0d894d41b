/*
 * Tests native-messaging framing: a 4-byte length in host byte order followed by that many body
 * bytes. ReadMessage reads one message by blocking on a file descriptor or a read function, and
 * MessageReader parses bytes as they are appended; both must give the same status, body and reason
 * for every input. WriteMessage sends whole frames and refuses bodies over kOutgoingLimit.
 * FirstInvalidUtf8 reports where strict UTF-8 first fails.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>

#include "native_host/MessageFraming.h"

namespace korvane::native_host {
namespace {

using ::testing::HasSubstr;

// Copies the integer's bytes as they lie in memory, giving the same host-order prefix a browser
// writes.
std::string Length(std::uint32_t length) {
  std::string bytes(4, '\0');
  std::memcpy(bytes.data(), &length, 4);
  return bytes;
}

// Serves `input` `piece` bytes at a time, with a read broken off by a
// signal before every piece; records the largest read asked for.
struct PieceSource {
  std::string input;
  std::size_t piece = 1;
  std::size_t at = 0;
  bool interrupt = true;
  std::size_t largestAsk = 0;

  // Calls alternate: every other call fails with EINTR, so a reader that gives up on EINTR fails
  // every case. The comma expression clears `interrupt` and still takes the branch. Once `at`
  // reaches the end, n is 0, which reads as end of input.
  ssize_t operator()(char* buffer, std::size_t size) {
    largestAsk = std::max(largestAsk, size);
    if (interrupt && (interrupt = false, true)) {
      errno = EINTR;
      return -1;
    }
    interrupt = true;
    const std::size_t n = std::min({size, piece, input.size() - at});
    std::memcpy(buffer, input.data() + at, n);
    at += n;
    return static_cast<ssize_t>(n);
  }
};

// The source is taken by reference, so its position and largestAsk persist after the read.
ReadResult ReadAll(PieceSource& source, std::size_t limit) {
  return ReadMessage([&](char* b, std::size_t n) { return source(b, n); }, limit);
}

// The first answer of a MessageReader given `input` `piece` bytes at a time.
ReadResult ReadInPieces(const std::string& input, std::size_t piece, std::size_t limit) {
  // Appends one piece at a time and asks for a message after each. The first status other than
  // EndOfInput is returned; if the input runs out first, Finish reports whether a frame was left
  // incomplete.
  MessageReader reader(limit);
  for (std::size_t at = 0; at < input.size(); at += piece) {
    reader.Append(std::string_view(input).substr(at, piece));
    ReadResult result = reader.Next();
    if (result.status != ReadStatus::EndOfInput) return result;
  }
  return reader.Finish();
}

TEST(MessageFramingTest, EveryInputGivesAMessageOrAClearReason) {
  const std::string hello = R"({"type":"hello"})";
  // For "half a length", 2 of the 4 prefix bytes arrive, giving TruncatedLength. For invalid
  // UTF-8, `{"a":"` takes bytes 0 to 5, so the bad lead byte 0xC3 sits at byte 6. 64u << 20 is
  // 67108864.
  const struct {
    const char* what;
    std::string input;
    std::size_t limit;
    ReadStatus status;
    std::string bodyOrError;  // the body of a message, else a part of the reason
  } cases[] = {
      {"a message", Frame(hello), kIncomingLimit, ReadStatus::Message, hello},
      {"an empty body", Length(0), kIncomingLimit, ReadStatus::Message, ""},
      {"no input", "", kIncomingLimit, ReadStatus::EndOfInput, ""},
      {"half a length", Length(5).substr(0, 2), kIncomingLimit, ReadStatus::TruncatedLength,
       "(2 of 4 bytes)"},
      {"a short body", Length(10) + "abc", kIncomingLimit, ReadStatus::TruncatedBody,
       "3 of 10 bytes came"},
      {"the limit exactly", Frame(std::string(16, 'x')), 16, ReadStatus::Message,
       std::string(16, 'x')},
      {"one over the limit", Frame(std::string(17, 'x')), 16, ReadStatus::TooLong,
       "A message of 17 bytes is over the limit of 16 bytes."},
      {"the largest length", Length(0xFFFFFFFF), kIncomingLimit, ReadStatus::TooLong,
       "4294967295 bytes"},
      {"the browsers' own limit", Length(64u << 20), kIncomingLimit, ReadStatus::TooLong,
       "67108864 bytes"},
      {"invalid UTF-8", Frame("{\"a\":\"\xC3\x28\"}"), kIncomingLimit, ReadStatus::InvalidUtf8,
       "(at byte 6)"},
  };
  for (const auto& c : cases) {
    // Pieces of 1 and 3 bytes split the length prefix across reads; 4096 delivers each case in one
    // piece.
    for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
      // A fresh source per piece size, because reading moves its position.
      PieceSource source{c.input, piece};
      // The blocking reader and the one fed as bytes come agree.
      for (const ReadResult& result :
           {ReadAll(source, c.limit), ReadInPieces(c.input, piece, c.limit)}) {
        EXPECT_EQ(result.status, c.status) << c.what << ", pieces of " << piece;
        if (c.status == ReadStatus::Message) {
          EXPECT_EQ(result.body, c.bodyOrError) << c.what;
        } else {
          EXPECT_TRUE(result.body.empty()) << c.what;
          EXPECT_THAT(result.error, HasSubstr(c.bodyOrError)) << c.what;
        }
      }
    }
  }
}

TEST(MessageFramingTest, MemoryFollowsTheBytesThatCameNotTheLengthAnnounced) {
  // The prefix announces kIncomingLimit bytes but only 5 follow, and the source would hand over up
  // to a mebibyte per read. The largest read asked for must stay at or below 64 KiB, so the buffer
  // grows with what actually arrives.
  PieceSource source{Length(kIncomingLimit) + "short", 1 << 20};
  EXPECT_EQ(ReadAll(source, kIncomingLimit).status, ReadStatus::TruncatedBody);
  EXPECT_LE(source.largestAsk, std::size_t{64 * 1024});
}

TEST(MessageFramingTest, TheReaderFedAsBytesComeGivesMessagesInOrderAndRefusesEarly) {
  MessageReader reader(16);
  // Two whole frames followed by 3 of the third frame's 4 prefix bytes. Next gives the two bodies
  // in order, then EndOfInput for the partial prefix, and Finish turns that leftover into
  // TruncatedLength.
  reader.Append(Frame("{\"a\":1}") + Frame("[2]") + Frame("{").substr(0, 3));
  EXPECT_EQ(reader.Next().body, "{\"a\":1}");
  EXPECT_EQ(reader.Next().body, "[2]");
  EXPECT_EQ(reader.Next().status, ReadStatus::EndOfInput);
  EXPECT_EQ(reader.Finish().status, ReadStatus::TruncatedLength);
  // A length over the limit is refused before its body comes.
  MessageReader refusing(16);
  refusing.Append(Length(17));
  EXPECT_EQ(refusing.Next().status, ReadStatus::TooLong);
}

TEST(MessageFramingTest, ReadFailuresAreReported) {
  // Reading descriptor -1 must fail and carry the system's error text.
  const ReadResult result = ReadMessage(-1);
  EXPECT_EQ(result.status, ReadStatus::ReadFailed);
  EXPECT_THAT(result.error, HasSubstr("Bad file descriptor"));
}

// Closing the writer is how the reader sees end of input. Setting fds[1] to -1 keeps the
// destructor from closing it a second time.
struct Pipe {
  int fds[2] = {-1, -1};
  Pipe() { EXPECT_EQ(::pipe(fds), 0); }
  ~Pipe() {
    CloseWriter();
    if (fds[0] >= 0) ::close(fds[0]);
  }
  void CloseWriter() {
    if (fds[1] >= 0) ::close(fds[1]);
    fds[1] = -1;
  }
};

// A writer that feeds the pipe in small pieces with pauses, so the reader
// sees the messages arrive a few bytes at a time.
void FeedInPieces(Pipe& pipe, const std::string& bytes) {
  // Writes 3 bytes at a time with a 200 µs pause between writes, then closes the writer so the
  // reader's last call sees the end.
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    const std::string piece = bytes.substr(at, 3);
    ASSERT_EQ(::write(pipe.fds[1], piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  pipe.CloseWriter();
}

TEST(MessageFramingTest, APipeFedInPiecesGivesEachMessageThenTheReasonItStopped) {
  const struct {
    std::string bytes;
    std::vector<ReadStatus> expected;
  } cases[] = {
      {Frame("{\"a\":1}") + Frame("[\"\xE6\x96\x87\"]"),
       {ReadStatus::Message, ReadStatus::Message, ReadStatus::EndOfInput}},
      {Frame("{}") + Length(40) + "{\"cut\":", {ReadStatus::Message, ReadStatus::TruncatedBody}},
      {Frame("{}") + "\x01", {ReadStatus::Message, ReadStatus::TruncatedLength}},
  };
  for (const auto& c : cases) {
    Pipe pipe;
    std::thread writer([&] { FeedInPieces(pipe, c.bytes); });
    std::vector<ReadStatus> seen;
    // Reads on this thread while the writer thread feeds the pipe, stopping at the first status
    // that is not a message.
    for (;;) {
      seen.push_back(ReadMessage(pipe.fds[0]).status);
      if (seen.back() != ReadStatus::Message) break;
    }
    writer.join();
    EXPECT_EQ(seen, c.expected);
  }
}

TEST(MessageFramingTest, WritingSendsTheFrameWholeAndRefusesWhatTheBrowserWouldNotTake) {
  // Covers an empty body, a small one, exactly the limit and one byte over it.
  for (std::size_t size : {std::size_t{0}, std::size_t{17}, kOutgoingLimit, kOutgoingLimit + 1}) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const int fd = ::fileno(file);
    const std::string body(size, 'v');
    const std::string error = WriteMessage(fd, body);
    ::lseek(fd, 0, SEEK_SET);
    const ReadResult back =
        ReadMessage([fd](char* b, std::size_t n) { return ::read(fd, b, n); }, kOutgoingLimit);
    if (size <= kOutgoingLimit) {
      EXPECT_EQ(error, "") << size;
      EXPECT_EQ(back.status, ReadStatus::Message) << size;
      EXPECT_EQ(back.body, body) << size;
    } else {
      EXPECT_EQ(error,
                "A message of 1048577 bytes is over the browser's limit of 1048576 bytes; it was "
                "not sent.");
      // The refused body must leave the file empty, so reading back finds no frame at all.
      EXPECT_EQ(back.status, ReadStatus::EndOfInput) << "nothing of it went out";
    }
    std::fclose(file);
  }
}

TEST(MessageFramingTest, WritingToAReaderThatWentIsAnErrorNotASignal) {
  // With SIGPIPE ignored, writing to a pipe whose read end is closed fails with an error instead
  // of ending the process. The previous action is restored afterwards.
  struct sigaction ignore {
  }, before{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &before);
  Pipe pipe;
  ::close(pipe.fds[0]);
  pipe.fds[0] = -1;
  EXPECT_THAT(WriteMessage(pipe.fds[1], "{}"), HasSubstr("Writing the output failed"));
  ::sigaction(SIGPIPE, &before, nullptr);
}

TEST(MessageFramingTest, Utf8IsCheckedStrictly) {
  const struct {
    std::string text;
    std::size_t firstBad;
  } cases[] = {
      {"", std::string::npos},
      {"plain", std::string::npos},
      {"\xC3\xA9\xE6\x96\x87\xF0\x9F\x98\x80", std::string::npos},  // é, 文, an emoji
      {"\xEF\xBF\xBF\xF4\x8F\xBF\xBF", std::string::npos},          // U+FFFF, U+10FFFF
      {"a\x80", 1},                                                 // a lone continuation
      {"\xC0\x80", 0},                                              // an overlong zero
      {"\xC1\xBF", 0},
      {"\xE0\x80\xAF", 0},      // an overlong slash
      {"\xF0\x8F\xBF\xBF", 0},  // an overlong U+FFFF
      {"ok\xED\xA0\x80", 2},    // a surrogate half
      {"\xF4\x90\x80\x80", 0},  // above U+10FFFF
      {"\xF5\x80\x80\x80", 0},
      {"\xFF", 0},
      {"ab\xC3", 2},  // cut short at the end
      {"\xE6\x96", 0},
      {"\xC3\x28", 0},                              // no continuation
      {std::string("a\0b", 3), std::string::npos},  // NUL is a character
  };
  // Expects npos for valid text, otherwise the index of the first byte of the bad sequence. For
  // "ab\xC3" the sequence is cut short at the end and starts at byte 2.
  for (const auto& c : cases) EXPECT_EQ(FirstInvalidUtf8(c.text), c.firstBad) << c.text;
}

}  // namespace
}  // namespace korvane::native_host
