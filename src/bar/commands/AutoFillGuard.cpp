/*
 * Admit first drops pages filled kAutoFillRepeat or longer ago, then notes the page under
 * AutoFillKey.
 */
#include "bar/commands/AutoFillGuard.h"

namespace korvane::bar {

QString AutoFillKey(const QUrl& address) {
  return address.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
}

bool AutoFillGuard::Admit(const QUrl& address, Clock::time_point now) {
  std::erase_if(filled_,
                [now](const auto& entry) { return now - entry.second >= kAutoFillRepeat; });
  // try_emplace leaves an existing entry's time as it was.
  const auto [where, added] = filled_.try_emplace(AutoFillKey(address), now);
  return added;
}

}  // namespace korvane::bar
