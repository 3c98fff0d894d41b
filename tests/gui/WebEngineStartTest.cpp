/*
 * Tests how the web engine is started. DecideWebEngineStart maps the arguments, whether the
 * process runs as root and the verbose variable's value to three outputs: sandbox off, verbose,
 * and a notice for the user. PrepareWebEngine applies that decision: it removes the program's own
 * switches from argv, sets the sandbox variable, and writes the notice to the given stream.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "platform/shell/WebEngineStart.h"

namespace korvane::shell {
namespace {

TEST(WebEngineStart, SandboxAndChatterFollowTheUserTheSwitchesAndTheVariable) {
  const struct {
    std::vector<std::string> args;
    bool root;
    const char* verboseVariable;
    bool sandboxOff;
    bool verbose;
    const char* notice;
  } cases[] = {
      {{}, false, nullptr, false, false, ""},
      {{}, true, nullptr, true, false, kRootSandboxNotice},
      {{"--no-sandbox"}, false, nullptr, true, false, kNoSandboxNotice},
      {{"--no-sandbox"}, true, nullptr, true, false, kRootSandboxNotice},
      {{"page.html", "--verbose"}, false, nullptr, false, true, ""},
      {{}, false, "1", false, true, ""},
      {{}, false, "0", false, false, ""},
      {{}, false, "", false, false, ""},
      // Only the exact switches count: the page's address may hold anything.
      {{"--no-sandboxes", "https://a.example/?--verbose"}, false, nullptr, false, false, ""},
  };
  for (const auto& c : cases) {
    const WebEngineStart start = DecideWebEngineStart(c.args, c.root, c.verboseVariable);
    const std::string label = ::testing::PrintToString(c.args) + (c.root ? " as root" : "");
    EXPECT_EQ(start.sandboxOff, c.sandboxOff) << label;
    EXPECT_EQ(start.verbose, c.verbose) << label;
    EXPECT_EQ(start.notice, c.notice) << label;
  }
}

// Of five arguments, --no-sandbox and --verbose must be removed. argc drops to 3, the remaining
// arguments close up in order, and the null terminator moves to index 3.
TEST(WebEngineStart, TheProgramsOwnSwitchesNeverSeeTheEngineSwitches) {
  std::string names[] = {"korvane-browser", "--no-sandbox", "page.html", "--verbose", "-x"};
  char* argv[] = {names[0].data(), names[1].data(), names[2].data(),
                  names[3].data(), names[4].data(), nullptr};
  int argc = 5;
  // PrepareWebEngine sets this variable for the whole process, so it is unset afterwards unless it
  // was already set, keeping later tests unaffected.
  const bool sandboxWasOff = std::getenv("QTWEBENGINE_DISABLE_SANDBOX") != nullptr;
  std::ostringstream err;
  // --verbose leaves the logging variables alone; only the sandbox's is set.
  PrepareWebEngine(argc, argv, err);
  if (!sandboxWasOff) ::unsetenv("QTWEBENGINE_DISABLE_SANDBOX");
  ASSERT_EQ(argc, 3);
  EXPECT_STREQ(argv[1], "page.html");
  EXPECT_STREQ(argv[2], "-x");
  EXPECT_EQ(argv[3], nullptr);
  // Which notice is written depends on whether the test itself runs as root.
  EXPECT_EQ(err.str(),
            std::string(::geteuid() == 0 ? kRootSandboxNotice : kNoSandboxNotice) + "\n");
}

}  // namespace
}  // namespace korvane::shell
