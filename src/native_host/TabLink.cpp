/*
 * Carries one command's calls to its tab. Request tags each call with the next id and files its
 * handler in waiting_, and Deliver runs and removes the handler for a reply's id. SetGone ends the
 * link, dropping every pending handler and running the wakes of receivers still alive. A failed
 * write in Send leads to SetGone as well.
 */
#include "native_host/TabLink.h"

#include "platform/Error.h"

namespace korvane::native_host {

TabLink::TabLink(Sender send, QUrl address)
    : send_(std::move(send)), address_(std::move(address)) {}

bool TabLink::Send(const QJsonObject& message) {
  if (gone_) return false;
  if (send_(message)) return true;
  SetGone();
  return false;
}

void TabLink::Request(const char* type, QJsonObject fields, Handler handler) {
  if (gone_) throw PageGoneError("The page is no longer available.");
  const std::int64_t id = nextId_++;
  fields.insert(QStringLiteral("type"), QString::fromLatin1(type));
  fields.insert(QStringLiteral("id"), static_cast<qint64>(id));
  waiting_.emplace(id, std::move(handler));
  // A failed write ends the tab's line, which wakes the wait.
  Send(fields);
}

void TabLink::Deliver(std::int64_t id, std::optional<QString> reply) {
  const auto found = waiting_.find(id);
  if (found == waiting_.end()) return;
  // The handler is taken out and erased before it runs, so the map entry is not touched
  // afterwards, whatever the handler does to waiting_.
  const Handler handler = std::move(found->second);
  waiting_.erase(found);
  handler(std::move(reply));
}

void TabLink::SetGone() {
  if (gone_) return;
  gone_ = true;
  waiting_.clear();
  // A wake may add or end waits: run a copy.
  const auto wakes = std::exchange(wakes_, {});
  for (const auto& [receiver, wake] : wakes)
    if (!receiver.isNull()) wake();
}

void TabLink::WakeWhenGone(QObject* receiver, std::function<void()> wake) {
  std::erase_if(wakes_, [](const auto& entry) { return entry.first.isNull(); });
  wakes_.emplace_back(receiver, std::move(wake));
}

}  // namespace korvane::native_host
