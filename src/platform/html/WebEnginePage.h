#pragma once

#include <chrono>
#include <memory>

#include "platform/html/Page.h"
#include "platform/html/PageChannel.h"

class QWebEnginePage;

// The page interfaces over a QWebEnginePage. A collection is read with all
// its elements' properties in one call and keeps its elements by identity;
// written values are gathered and applied ahead of the next call into the page
// (a click, a script, any fresh read) or by Flush(). Element reads answer
// from the last reading and read again once page code that a write, a click
// or a script of ours set off may have run.
// Calls wait in a nested event loop that holds back user input. Never call
// from inside a callback of the web engine (a JavaScript dialog handler, a
// navigation request): the page cannot answer then and the call times out.
namespace korvane::html {

class WebEngineBrowser : public WebBrowser {
 public:
  // The page must outlive no one: a page that is gone makes calls throw.
  explicit WebEngineBrowser(QWebEnginePage* page,
                            std::chrono::milliseconds callTimeout = std::chrono::seconds(10));
  ~WebEngineBrowser() override;
  std::shared_ptr<Document> CurrentDocument() override;
  // Applies the gathered writes; a command calls it before it returns.
  void Flush();
  int RoundTrips() const { return channel_->RoundTrips(); }

 private:
  std::shared_ptr<PageChannel> channel_;
};

class WebEngineDocument : public Document {
 public:
  WebEngineDocument(std::shared_ptr<PageChannel> channel, DocumentRef ref);
  ~WebEngineDocument() override;
  std::string Url() override;
  std::shared_ptr<InputCollection> Inputs() override;
  std::shared_ptr<FrameCollection> Frames() override;
  std::string Cookie() override;
  void Flush();

  // For the page's script engine: applies the gathered writes and answers
  // the origin the document still shows; throws once it was replaced.
  QString CheckedOrigin();
  PageChannel& Channel() const { return *channel_; }
  const DocumentRef& Ref() const { return ref_; }

 private:
  QJsonObject RefJson() const;

  std::shared_ptr<PageChannel> channel_;
  DocumentRef ref_;
};

}  // namespace korvane::html
