#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/html/Page.h"
#include "platform/html/PageChannel.h"
#include "platform/html/PageTransport.h"

// The page layer over a browser tab that the extension reaches: each page
// call travels as a message to the extension, whose content script runs the
// page library in the tab and sends the reply back. The answers come in
// through the host's reader, from the event loop, while PageChannel waits in
// its nested loop.
namespace korvane::native_host {

// Said when a completion script would have to run in the tab: the
// extension's content scripts may not evaluate code.
inline constexpr const char* kNoScriptsInTab =
    "This browser does not let IE Korvane run a site's script in its pages; the site's "
    "saved values were filled without it.";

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

// PageTransport over a TabLink. A call sends {"type":"call","id","args"}
// (the arguments as JSON text) and takes the reply's text, or null where
// the document has no library; an install sends {"type":"install","id"}.
class ExtensionTransport : public html::PageTransport {
 public:
  explicit ExtensionTransport(std::shared_ptr<TabLink> link) : link_(std::move(link)) {}
  void StartCall(const QString& argsJson, CallHandler handler) override;
  void StartInstall(ValueHandler handler) override;
  // Throws Error (kNoScriptsInTab).
  void StartScript(const QString& script, quint32 world, ValueHandler handler) override;
  bool Gone() const override { return link_->Gone(); }
  void WakeWhenGone(QObject* receiver, std::function<void()> wake) override {
    link_->WakeWhenGone(receiver, std::move(wake));
  }
  // The tab's address from the browser's tabs API, never the page's word.
  QUrl ShownAddress() const override;
  // No script of ours ever runs in the tab, so there is none to stop.
  bool EndRenderer() override { return false; }

 private:
  std::shared_ptr<TabLink> link_;
};

// The browser interface over one tab.
class ExtensionBrowser : public html::WebBrowser {
 public:
  explicit ExtensionBrowser(std::shared_ptr<TabLink> link,
                            std::chrono::milliseconds callTimeout = std::chrono::seconds(10));
  std::shared_ptr<html::Document> CurrentDocument() override;
  std::string Address() override;
  // The tab's loading is the browser's to stop; nothing to do here.
  void Stop() override {}
  // Asks the extension to load `address` in the tab: {"type":"navigate","url"}.
  void Navigate(const std::string& address) override;
  void Flush() override;
  int RoundTrips() const { return channel_->RoundTrips(); }

 private:
  std::shared_ptr<TabLink> link_;
  std::shared_ptr<html::PageChannel> channel_;
};

}  // namespace korvane::native_host
