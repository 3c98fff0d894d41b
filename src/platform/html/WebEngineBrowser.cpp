#include <QUrl>
#include <QWebEnginePage>

#include "platform/Error.h"
#include "platform/html/WebEnginePage.h"

// The browser over a QWebEnginePage, apart from the documents
// (WebEnginePage.cpp), which need only the channel: a program without a web
// engine links those without one.
namespace korvane::html {

WebEngineBrowser::WebEngineBrowser(QWebEnginePage* page, std::chrono::milliseconds callTimeout)
    : page_(page), channel_(std::make_shared<PageChannel>(page, callTimeout)) {}

WebEngineBrowser::~WebEngineBrowser() = default;

std::shared_ptr<Document> WebEngineBrowser::CurrentDocument() {
  return WebEngineDocument::BindTop(channel_);
}

QWebEnginePage& WebEngineBrowser::Page() const {
  if (page_.isNull()) throw Error("The page is no longer available.");
  return *page_;
}

std::string WebEngineBrowser::Address() {
  return Page().url().toString(QUrl::FullyEncoded).toStdString();
}

void WebEngineBrowser::Stop() {
  Page().triggerAction(QWebEnginePage::Stop);
}

// A page whose renderer has ended can still be navigated: that loads it
// afresh.
void WebEngineBrowser::Navigate(const std::string& address) {
  const QUrl url(QString::fromStdString(address));
  if (!url.isValid() || url.isRelative())
    throw Error("\"" + address + "\" is no address the browser can open.");
  Page().load(url);
}

void WebEngineBrowser::Flush() {
  channel_->Flush();
}

}  // namespace korvane::html
