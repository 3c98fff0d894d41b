#pragma once

#include <QPointer>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/html/Page.h"
#include "platform/html/PageChannel.h"
#include "platform/html/PageReplies.h"

class QWebEnginePage;

// The page interfaces over a QWebEnginePage. A collection is read with all
// its elements' properties in one call and keeps its elements by identity;
// written values are gathered and applied ahead of the next call into the page
// (a click, a script, any fresh read) or by Flush(), whose answer carries the
// values the page's own script changed in reaction. Readings (inputs, a
// document's address, its frames and their documents) are kept and read
// again once a click or a script of ours may have changed the page, and
// between commands. A walk over a page thus costs one call per document, and
// a second walk none.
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
  // QWebEnginePage::url() in QUrl::FullyEncoded form: the default form
  // decodes blanks and non-ASCII letters, which location.href keeps encoded.
  std::string Address() override;
  void Stop() override;
  void Navigate(const std::string& address) override;
  // Applies the gathered writes; a command calls it before it returns.
  // Nothing is written by the destructor.
  void Flush() override;
  int RoundTrips() const { return channel_->RoundTrips(); }

 private:
  // Throws once the page is gone.
  QWebEnginePage& Page() const;

  QPointer<QWebEnginePage> page_;
  std::shared_ptr<PageChannel> channel_;
};

class CollectionState;

class WebEngineDocument : public Document, public std::enable_shared_from_this<WebEngineDocument> {
 public:
  // `url` is the address read when the document was bound.
  WebEngineDocument(std::shared_ptr<PageChannel> channel, DocumentRef ref, std::string url);
  ~WebEngineDocument() override;
  // Binds the top document of the channel's page; its address, inputs and
  // frames come along in the same call.
  static std::shared_ptr<WebEngineDocument> BindTop(const std::shared_ptr<PageChannel>& channel);
  std::string Url() override;
  std::shared_ptr<InputCollection> Inputs() override;
  std::shared_ptr<InputCollection> Buttons() override;
  std::shared_ptr<FrameCollection> Frames() override;
  void FillCommonFields(const std::vector<std::string>& values) override;
  std::string Cookie() override;
  void Flush() override;
  // The document of frame `index`, as `frame` lists it; kept while the
  // frame shows that document.
  std::shared_ptr<Document> FrameDocument(int index, const FrameEntry& frame);

  // For the page's script engine: applies the gathered writes and answers
  // the origin the document still shows; throws once it was replaced.
  QString CheckedOrigin();
  PageChannel& Channel() const { return *channel_; }
  const DocumentRef& Ref() const { return ref_; }

 private:
  QJsonObject RefJson() const;
  // Keeps the frames the page listed (and bound) until page code may have
  // run; `rowLists` holds the inputs read with them (after the document's).
  void KeepFrames(const QJsonValue& answer, RowLists& rowLists);
  void KeepUnreadInputs(int collection, ElementRows rows);
  bool Fresh(std::uint64_t generation) const;
  // Lets the page forget the inputs read at binding that were never asked for.
  void DropUnreadInputs();

  std::shared_ptr<PageChannel> channel_;
  DocumentRef ref_;
  std::string url_;
  std::uint64_t urlGeneration_;
  std::optional<std::vector<FrameEntry>> frames_;
  std::map<int, std::shared_ptr<WebEngineDocument>> frameDocuments_;
  std::shared_ptr<CollectionState> inputs_;  // the last reading of the inputs
  std::uint64_t inputsGeneration_ = 0;
  std::uint64_t framesGeneration_ = 0;
  struct UnreadInputs {
    int collection = 0;
    ElementRows rows;
    std::uint64_t generation = 0;
  };
  std::optional<UnreadInputs> unreadInputs_;  // read at binding, not yet asked for
};

}  // namespace korvane::html
