// The guard that keeps a fill that starts by itself from looping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bar/commands/AutoFillGuard.h"

namespace korvane::bar {
namespace {

using namespace std::chrono_literals;
using Clock = AutoFillGuard::Clock;

// Each load in turn, with its time from the start and whether it is filled.
struct Load {
  const char* address;
  std::chrono::milliseconds at;
  bool filled;
};

void Play(const std::vector<Load>& loads) {
  AutoFillGuard guard;
  const Clock::time_point start = Clock::now();
  for (const Load& load : loads)
    EXPECT_EQ(guard.Admit(QUrl(QString::fromLatin1(load.address)), start + load.at), load.filled)
        << load.address << " at " << load.at.count() << " ms";
}

// A failed sign-in that answers with the same page under a new query each
// time is one page; so is a page that only moves to an anchor.
TEST(AutoFillGuard, APageIsOneWhateverItsQueryAndFragment) {
  Play({
      {"https://a.example/login", 0ms, true},
      {"https://a.example/login?attempt=2", 2s, false},
      {"https://a.example/login?attempt=3#error", 4s, false},
      {"https://a.example/login?", 6s, false},
      {"https://a.example/login/", 7s, true},  // another path is another page
      {"https://b.example/login", 8s, true},
      {"http://a.example/login", 9s, true},
  });
}

// Ten seconds after it was filled, a page is filled again; loads that were
// turned away in between do not make the wait longer.
TEST(AutoFillGuard, APageIsFilledAgainOnceItsTimeHasPassed) {
  Play({
      {"https://a.example/login?attempt=1", 0ms, true},
      {"https://a.example/login?attempt=2", 9999ms, false},
      {"https://a.example/login?attempt=3", 10s, true},
      {"https://a.example/login?attempt=4", 15s, false},
      {"https://a.example/login?attempt=5", 20s, true},
  });
}

// A sign-in that answers through a page in between (the form, then a page
// that sends the browser back to it) still loops through the same page.
TEST(AutoFillGuard, EveryRecentPageIsRemembered) {
  Play({
      {"https://a.example/login", 0ms, true},
      {"https://a.example/check", 1s, true},
      {"https://a.example/login?failed", 2s, false},
      {"https://a.example/check", 3s, false},
      {"https://a.example/check", 11s, true},
  });
}

}  // namespace
}  // namespace korvane::bar
