// korvane-browser started as a user starts it: what it says on standard error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "EventLoopWaits.h"
#include "platform/shell/WebEngineStart.h"
#include "support/ChildProcess.h"
#include "support/ScopedVariable.h"
#include "support/TempEnvironment.h"

namespace korvane::browser {
namespace {

int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The sandbox notice is the one line of the start, and the engine's GL
// report and info lines stay out of it; logging rules the user sets still
// win (here: the page's console, which is quiet otherwise).
TEST(BrowserProgram, StartsQuietlyWithOneLineAboutTheSandbox) {
  test::TempEnvironment env;
  const std::string log = env.Root() + "/browser.log";
  {
    const test::ScopedVariable rules("QT_LOGGING_RULES", "js=true");
    test::ChildProcess browser(
        {KORVANE_BROWSER, "--no-sandbox", KORVANE_FIXTURES_DIR "/console.html"}, log);
    EXPECT_TRUE(test::WaitFor([&] {
      return browser.Output().find("a line of the page's console") != std::string::npos;
    })) << browser.Output();
  }

  const std::string output = test::ReadTextFile(log);
  const std::string notice = ::geteuid() == 0 ? shell::kRootSandboxNotice : shell::kNoSandboxNotice;
  EXPECT_EQ(Occurrences(output, notice), 1) << output;
  for (const char* chatter : {"qt.webenginecontext", "GL Type", "Sandboxing disabled"})
    EXPECT_EQ(output.find(chatter), std::string::npos) << chatter << " in:\n" << output;
}

}  // namespace
}  // namespace korvane::browser
