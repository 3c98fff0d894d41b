#include "native_host/ExtensionPage.h"

#include <utility>

#include "platform/Error.h"
#include "platform/html/WebEnginePage.h"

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

void ExtensionTransport::StartCall(const QString& argsJson, CallHandler handler) {
  link_->Request("call", {{QStringLiteral("args"), argsJson}}, std::move(handler));
}

void ExtensionTransport::StartInstall(ValueHandler handler) {
  link_->Request("install", {}, [handler = std::move(handler)](std::optional<QString> reply) {
    handler(reply ? QVariant(*reply) : QVariant());
  });
}

void ExtensionTransport::StartScript(const QString&, quint32, ValueHandler) {
  throw Error(kNoScriptsInTab);
}

QUrl ExtensionTransport::ShownAddress() const {
  if (link_->Gone()) throw PageGoneError("The page is no longer available.");
  return link_->Address();
}

ExtensionBrowser::ExtensionBrowser(std::shared_ptr<TabLink> link,
                                   std::chrono::milliseconds callTimeout)
    : link_(link),
      channel_(std::make_shared<html::PageChannel>(
          std::make_unique<ExtensionTransport>(std::move(link)), callTimeout)) {}

std::shared_ptr<html::Document> ExtensionBrowser::CurrentDocument() {
  return html::WebEngineDocument::BindTop(channel_);
}

std::string ExtensionBrowser::Address() {
  if (link_->Gone()) throw PageGoneError("The page is no longer available.");
  return link_->Address().toString(QUrl::FullyEncoded).toStdString();
}

void ExtensionBrowser::Navigate(const std::string& address) {
  const QUrl url(QString::fromStdString(address));
  if (!url.isValid() || url.isRelative())
    throw Error("\"" + address + "\" is no address the browser can open.");
  if (!link_->Send({{QStringLiteral("type"), QStringLiteral("navigate")},
                    {QStringLiteral("url"), url.toString(QUrl::FullyEncoded)}}))
    throw PageGoneError("The page is no longer available.");
}

void ExtensionBrowser::Flush() {
  channel_->Flush();
}

}  // namespace korvane::native_host
