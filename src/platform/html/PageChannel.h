#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QVariant>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/html/PageReplies.h"
#include "platform/html/PageTransport.h"

class QWebEnginePage;

namespace korvane::html {

// Where a document lives: frame positions from the top window, and the token
// of the registry that pins it (a navigated frame no longer answers to it).
struct DocumentRef {
  std::vector<int> path;
  int token = 0;
};

// Told the values that changed in a collection that was read: what the
// page's own script set in reaction to our writes, or a value an element
// would not take. The answer to the writes carries them, so nothing is read
// twice.
class CollectionObserver {
 public:
  virtual ~CollectionObserver() = default;
  virtual void ValueChanged(int index, const std::string& value) = 0;
};

// The synchronous line to one page, over a transport (today a
// QWebEnginePage). Every page call runs in the library's own isolated world,
// where the browser's same-origin rule decides what a frame may be read; the
// page library that serves the calls is installed in each document once and
// keeps the elements that C++ holds. Writes wait in a queue and travel ahead
// of the next call, so nothing of the page can run between them and that
// call; its answer carries the values they changed.
class PageChannel {
 public:
  PageChannel(QWebEnginePage* page, std::chrono::milliseconds callTimeout);
  PageChannel(std::unique_ptr<PageTransport> transport, std::chrono::milliseconds callTimeout);
  ~PageChannel();
  PageChannel(const PageChannel&) = delete;
  PageChannel& operator=(const PageChannel&) = delete;

  // Applies the queued writes, then runs the page operation `op` with
  // `args`; answers its result or throws Error with the page's message. The
  // rows of elements that the operation read come apart: the document's
  // first, then its frames'.
  QJsonValue Call(const QString& op, QJsonObject args, RowLists* rows = nullptr);
  // Applies the queued writes now. Throws when the page is gone, or when
  // writes since the last Flush could not reach their document because it
  // was replaced. Every command ends with it; nothing flushes on its own.
  void Flush();

  void QueueWrite(const DocumentRef& document, int collection, int index, const std::string& value);
  void QueueRelease(const DocumentRef& document, int collection);
  // Lets `observer` hear of the changed values of a collection read under
  // the document token `token`.
  void Observe(int token, int collection, std::weak_ptr<CollectionObserver> observer);

  // Tokens for documents bound from now on; `count` are reserved.
  int ReserveTokens(int count);

  // Grows whenever page code may have changed more than values (a click, a
  // script), and when the event loop turns between calls, as it does between
  // two commands: what was read before it is read again. Our writes do not
  // count: their answer carries the values they changed.
  std::uint64_t Generation() const { return generation_; }
  void NotePageCodeRan() { ++generation_; }
  int RoundTrips() const { return roundTrips_; }

  // Runs `script` in `world` and waits at most `timeout`. Answers false on
  // time-out; throws when the page or its renderer is gone.
  bool Evaluate(const QString& script, quint32 world, std::chrono::milliseconds timeout,
                QVariant& result);
  // The top document's address as the browser itself shows it
  // (QWebEnginePage::url()), after checking that the document the library
  // reads, at `documentAddress`, is the one shown there (not the one still
  // shown while another loads). This address alone picks a site record.
  std::string ConfirmedTopAddress(const std::string& documentAddress) const;
  // Ends the page's render process: the only way to stop a script that
  // never returns. The page stays dead until it is reloaded. Answers false,
  // and ends nothing, when another page of this process shares the render
  // process: ending it would end that page too.
  bool EndRenderer();

  static QJsonArray PathJson(const std::vector<int>& path);

  // Throws when the page or its render process is gone; costs no call.
  void ThrowIfGone() const;

 private:
  bool Gone() const;
  // Starts one request of the transport with the handler it is given, and
  // waits for the answer at most `timeout`. Answers false on time-out;
  // throws when the page or its renderer is gone.
  bool Await(const std::function<void(PageTransport::ValueHandler)>& start,
             std::chrono::milliseconds timeout, QVariant& result);
  // One library call with the call time-out; null when the document has no
  // library yet. A time-out throws.
  QVariant CallOrThrow(const QString& argsJson);
  void InstallOrThrow();
  [[noreturn]] void ThrowTimeout() const;
  // Grows the generation at the next turn of the event loop outside Await.
  void ExpireAtNextTurn();
  void PostTurn();
  // Moves the writes gathered for one collection into the queue.
  void CloseWriteGroup();
  void TellObservers(const QJsonArray& changed);

  std::unique_ptr<PageTransport> transport_;
  std::chrono::milliseconds callTimeout_;
  std::map<std::pair<int, int>, std::weak_ptr<CollectionObserver>> observers_;
  int lostWrites_ = 0;
  QString writesText_;  // groups of writes to one collection, in order, as JSON
  DocumentRef groupDocument_;
  int groupCollection_ = 0;
  QString groupText_;  // index, value, ... of the group still open, as JSON
  QJsonArray releases_;
  int nextToken_ = 1;
  std::uint64_t generation_ = 0;
  QObject turnWatcher_;  // receives the next turn of the event loop
  bool turnPending_ = false;
  bool waiting_ = false;       // inside Await's own loop, which does not count
  bool turnDeferred_ = false;  // the turn came during Await's loop
  int roundTrips_ = 0;
};

}  // namespace korvane::html
