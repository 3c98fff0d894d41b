#pragma once

#include <QString>
#include <QUrl>
#include <chrono>
#include <map>

namespace korvane::bar {

// A fill that starts by itself is not started again for the same page
// within this time.
inline constexpr std::chrono::seconds kAutoFillRepeat{10};

// The page an automatic fill is noted under: its address without query and
// fragment. A failed sign-in often answers with the same page under a new
// query each time (login?attempt=2, ...), and a default record, or the
// record saved without the query, still matches it.
QString AutoFillKey(const QUrl& address);

// Keeps a page that answers its own submit with itself from being filled,
// and submitted again through its saved click, in a loop. Every page filled
// within kAutoFillRepeat is remembered, not only the last one, so a loop
// through a page in between (A, B, A) is caught too.
class AutoFillGuard {
 public:
  using Clock = std::chrono::steady_clock;

  // Whether a fill of `address` may start at `now`; when it may, the page
  // is noted as filled at `now`.
  bool Admit(const QUrl& address, Clock::time_point now = Clock::now());

 private:
  std::map<QString, Clock::time_point> filled_;
};

}  // namespace korvane::bar
