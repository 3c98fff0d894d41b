/*
 * Carries page calls to a tab over a TabLink: ExtensionBrowser builds a PageChannel over an
 * ExtensionTransport that shares its link, while navigation and the address go straight to the
 * link. A refused install is kept in a shared flag that blocks later calls.
 */
#include "native_host/ExtensionPage.h"

#include <utility>

#include "platform/Error.h"
#include "platform/html/WebEnginePage.h"

namespace korvane::native_host {

void ExtensionTransport::StartCall(const QString& argsJson, CallHandler handler) {
  if (*installRefused_) throw Error(kNoAccess);
  link_->Request("call", {{QStringLiteral("args"), argsJson}}, std::move(handler));
}

void ExtensionTransport::StartInstall(ValueHandler handler) {
  link_->Request(
      "install", {},
      [handler = std::move(handler), refused = installRefused_](std::optional<QString> reply) {
        *refused = !reply;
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

// link_ is declared before channel_, so it takes its copy before the link is moved into the
// transport.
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
  // Relative or unparsable text is refused before anything is sent.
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
