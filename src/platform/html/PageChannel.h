#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWebEngineScript>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QWebEnginePage;

namespace korvane::html {

// Where a document lives: frame positions from the top window, and the token
// of the registry that pins it (a navigated frame no longer answers to it).
struct DocumentRef {
  std::vector<int> path;
  int token = 0;
};

// The synchronous line to one QWebEnginePage. Every page call runs in the
// page's main world, so the browser's same-origin rule decides what a frame
// may be read; the page library that serves the calls is installed in each
// document once, under a random key, and keeps the elements that C++ holds. Writes wait in a queue
// and travel ahead of the next call, so nothing of the page can run between them and that call.
class PageChannel {
 public:
  PageChannel(QWebEnginePage* page, std::chrono::milliseconds callTimeout);
  ~PageChannel();
  PageChannel(const PageChannel&) = delete;
  PageChannel& operator=(const PageChannel&) = delete;

  // Applies the queued writes, then runs the page operation `op` with
  // `args`; answers its result or throws Error with the page's message. The
  // rows of elements that the operation read come apart, as JSON text.
  QJsonValue Call(const QString& op, QJsonObject args, QString* rows = nullptr);
  // Applies the queued writes now; a lost page throws.
  void Flush();
  // Flush for destructors: never throws.
  void FlushQuietly() noexcept;

  void QueueWrite(const DocumentRef& document, int collection, int index, const std::string& value);
  void QueueRelease(const DocumentRef& document, int collection);

  // Tokens for documents bound from now on; `count` are reserved.
  int ReserveTokens(int count);

  // Grows whenever page code may have run (applied writes fire events, a
  // click, a script), and when the event loop turns between calls, as it
  // does between two commands: what was read before it is read again.
  std::uint64_t Generation() const { return generation_; }
  void NotePageCodeRan() { ++generation_; }
  int RoundTrips() const { return roundTrips_; }

  // Runs `script` in `world` and waits at most `timeout`. Answers false on
  // time-out; throws when the page or its renderer is gone.
  bool Evaluate(const QString& script, quint32 world, std::chrono::milliseconds timeout,
                QVariant& result);
  // Throws unless `address`, as the top document's script reported it, has
  // the origin of the address the browser itself shows. Everything a page
  // script answers could be forged by the page; this one the fill trusts to
  // choose whose saved values go into the page.
  void ConfirmTopAddress(const std::string& address) const;
  // Ends the page's render process: the only way to stop a script that
  // never returns. The page stays dead until it is reloaded.
  void EndRenderer();

  static QJsonArray PathJson(const std::vector<int>& path);

 private:
  void ThrowIfGone() const;
  // Evaluate in the main world with the call time-out; a time-out throws.
  QVariant EvaluateOrThrow(const QString& script);
  // Grows the generation at the next turn of the event loop outside Evaluate.
  void ExpireAtNextTurn();
  void PostTurn();
  // Moves the writes gathered for one collection into the queue.
  void CloseWriteGroup();

  QPointer<QWebEnginePage> page_;
  std::chrono::milliseconds callTimeout_;
  QString registryKey_;
  QString keyJson_;             // the key as a JavaScript string literal
  QString installScript_;       // makes the page library under the key
  QWebEngineScript installer_;  // runs installScript_ in every new document
  QJsonArray writes_;           // groups of writes to one collection, in order
  DocumentRef groupDocument_;
  int groupCollection_ = 0;
  QJsonArray groupItems_;  // index, value, ... of the group still open
  QJsonArray releases_;
  qint64 endedPid_ = 0;
  int nextToken_ = 1;
  std::uint64_t generation_ = 0;
  QObject turnWatcher_;  // receives the next turn of the event loop
  bool turnPending_ = false;
  bool waiting_ = false;       // inside Evaluate's own loop, which does not count
  bool turnDeferred_ = false;  // the turn came during Evaluate's loop
  int roundTrips_ = 0;
};

}  // namespace korvane::html
