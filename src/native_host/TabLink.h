#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace korvane::native_host {

// The line to one tab for the length of one command: the calls waiting for
// their reply, the address the browser shows, and whether the tab is gone.
class TabLink {
 public:
  // Sends one message to the extension; false when it could not be written.
  using Sender = std::function<bool(const QJsonObject& message)>;
  using Handler = std::function<void(std::optional<QString> reply)>;

  TabLink(Sender send, QUrl address);
  TabLink(const TabLink&) = delete;
  TabLink& operator=(const TabLink&) = delete;

  // Sends a request of `type` (with `fields`) under a new id; `handler` runs
  // when its reply comes. Throws PageGoneError once the tab is gone.
  void Request(const char* type, QJsonObject fields, Handler handler);
  // A reply from the extension. One whose id is unknown (never asked, or
  // answered already) is dropped.
  void Deliver(std::int64_t id, std::optional<QString> reply);
  // The tab shows another address: its top document was replaced.
  void SetAddress(QUrl address) { address_ = std::move(address); }
  // The tab was closed, or the connection ended: every wait ends.
  void SetGone();

  bool Gone() const { return gone_; }
  const QUrl& Address() const { return address_; }
  void WakeWhenGone(QObject* receiver, std::function<void()> wake);
  bool Send(const QJsonObject& message);

 private:
  Sender send_;
  QUrl address_;
  bool gone_ = false;
  std::int64_t nextId_ = 1;
  std::map<std::int64_t, Handler> waiting_;
  std::vector<std::pair<QPointer<QObject>, std::function<void()>>> wakes_;
};

}  // namespace korvane::native_host
