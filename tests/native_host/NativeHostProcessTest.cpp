// korvane-native-host run as the browser runs it: messages on standard
// input, answers on standard output, one log line for what ends it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QJsonObject>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "Version.h"
#include "native_host/MessageFraming.h"
#include "native_host/Messages.h"
#include "support/ChildProcess.h"

namespace korvane::native_host {
namespace {

using ::testing::HasSubstr;

// Everything one run of the host left behind: the answer bodies in order, the exit code, and the
// log file's text and permission bits.
struct HostRun {
  std::vector<std::string> answers;
  int exitCode = -1;
  std::string log;
  unsigned logMode = 0, folderMode = 0;  // permission bits; 0 when missing
};

unsigned ModeOf(const std::string& path) {
  struct stat info {};
  // The mask 07777 keeps the permission and special bits and drops the file type. A failed stat,
  // such as for a missing file, gives 0.
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777u : 0;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string TempFolder() {
  std::string pattern = ::testing::TempDir() + "native-host-XXXXXX";
  // mkdtemp fills in the XXXXXX in place and creates the folder. On failure the test is marked
  // failed, but the pattern still comes back.
  EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
  return pattern;
}

// Answers the exit code, or -1 when the host did not end within 10 s.
int WaitForEnd(pid_t pid) {
  // 1000 tries 10 ms apart give the 10 s bound; WNOHANG keeps each try from blocking.
  for (int tries = 0; tries < 1000; ++tries) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return -1;
}

// Starts the host, writes `pieces` with a pause between them, closes its
// input and reads every answer until it ends.
HostRun RunHost(const std::vector<std::string>& pieces) {
  ::signal(SIGPIPE, SIG_IGN);  // a host that stopped reading is no failure here
  // The log lies two folders below a fresh temp folder that do not exist yet, so the host itself
  // must create them; folderMode then reads the mode of the inner one.
  const std::string logPath = TempFolder() + "/state/korvane/native-host.log";
  const test::PipedChild host =
      test::StartWithPipes(KORVANE_NATIVE_HOST, {"KORVANE_NATIVE_HOST_LOG=" + logPath});
  EXPECT_NE(host.pid, -1);
  for (const std::string& piece : pieces) {
    // With SIGPIPE ignored, writing to a host that already quit fails here instead of ending the
    // test process.
    [[maybe_unused]] const ssize_t written = ::write(host.input, piece.data(), piece.size());
    // The pause gives the host time to read each piece before the next arrives, so a message cut
    // across two pieces is really read in two parts.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ::close(host.input);
  HostRun run;
  for (;;) {
    pollfd ready{host.output, POLLIN, 0};
    // A 10 s wait with no data, or a poll error, ends reading just as the end of output does.
    if (::poll(&ready, 1, 10000) != 1) break;
    const ReadResult answer = ReadMessage(host.output, kOutgoingLimit);
    if (answer.status != ReadStatus::Message) break;
    run.answers.push_back(answer.body);
  }
  ::close(host.output);
  run.exitCode = WaitForEnd(host.pid);
  run.log = ReadWhole(logPath);
  run.logMode = ModeOf(logPath);
  run.folderMode = ModeOf(logPath.substr(0, logPath.rfind('/')));
  return run;
}

// The raw four-byte length prefix, in this machine's byte order. For example, Length(10) + "abc"
// promises 10 bytes but delivers 3.
std::string Length(std::uint32_t length) {
  std::string bytes(4, '\0');
  std::memcpy(bytes.data(), &length, 4);
  return bytes;
}

TEST(NativeHostProcessTest, AnswersHelloAndEndsCleanlyOnWhatItCannotRead) {
  // hello.substr(0, 3) cuts inside the four-byte length, so the second write completes the length
  // and the rest of the message.
  const std::string hello = Frame(R"({"type":"hello"})");
  const struct {
    const char* what;
    std::vector<std::string> pieces;
    std::size_t answers;
    int exitCode;
    // For a length over the limit, kIncomingLimit + 1 is 4194305, and the expected text shows the
    // limit as 4194304.
    const char* logged;  // the one line's reason; empty: no line
  } cases[] = {
      {"a hello, then the end", {hello}, 1, 0, ""},
      {"three, one cut across two writes",
       {hello + hello + hello.substr(0, 3), hello.substr(3)},
       3,
       0,
       ""},
      {"a message cut short",
       {hello, Length(10) + "abc"},
       1,
       1,
       "The input ended inside a message: 3 of 10 bytes came."},
      {"a length cut short",
       {hello, std::string("\x01\x00", 2)},
       1,
       1,
       "The input ended inside a message's length (2 of 4 bytes)."},
      {"a length over the limit",
       {Length(kIncomingLimit + 1)},
       0,
       1,
       "A message of 4194305 bytes is over the limit of 4194304 bytes."},
      {"no UTF-8", {Frame("{\"type\":\"\xFF\"}")}, 0, 1, "is not valid UTF-8 (at byte 9)"},
      {"no JSON object", {Frame("[1]") + hello}, 0, 1, "The message is not a JSON object."},
      {"a field too many",
       {Frame(R"({"type":"hello","password":"hunter2"})")},
       0,
       1,
       "The message has fields that are not expected."},
      {"a type the host does not know",
       {Frame(R"({"type":"hunter2"})")},
       0,
       1,
       "The message's \"type\" is not one the host knows."},
  };
  const QJsonObject answer{{"type", "hello"}, {"version", KORVANE_VERSION}};
  for (const auto& c : cases) {
    const HostRun run = RunHost(c.pieces);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.what;
    // ASSERT rather than EXPECT, so a wrong count ends the case before answers are compared.
    ASSERT_EQ(run.answers.size(), c.answers) << c.what;
    for (const std::string& text : run.answers) EXPECT_EQ(ParseMessage(text).object, answer);
    // An empty reason means no log file may exist at all, so its mode must read 0.
    if (*c.logged == '\0') {
      EXPECT_EQ(run.logMode, 0u) << c.what << ": no line, no file";
    } else {
      EXPECT_EQ(run.logMode, 0600u) << c.what;
      EXPECT_EQ(run.folderMode, 0700u) << c.what;
      EXPECT_THAT(run.log, HasSubstr(c.logged)) << c.what;
      // Exactly one line break means exactly one log line.
      EXPECT_EQ(std::count(run.log.begin(), run.log.end(), '\n'), 1) << c.what;
    }
    // What the sender wrote never reaches the log.
    EXPECT_THAT(run.log, ::testing::Not(HasSubstr("hunter2"))) << c.what;
  }
}

}  // namespace
}  // namespace korvane::native_host
