/*
 * Runs page operations synchronously. Call closes the open write group, splices the queued writes
 * and releases into the argument JSON, and waits in Await's nested event loop for the transport's
 * reply. When the reply is null, Call installs the page library and sends the same text once more.
 * The reply's head reports lost writes and changed values, and the changed values go to registered
 * observers. QueueWrite batches consecutive writes to one document and collection into a group. A
 * generation counter grows after clicks and at the next event-loop turn outside Await; a turn that
 * arrives inside Await is deferred until the loop ends.
 */
#include "platform/html/PageChannel.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include "platform/Error.h"

namespace korvane::html {
namespace {

// `text` as a JSON string literal; runs that need no escape are copied whole.
void AppendJsonString(QString& out, QStringView text) {
  out += QLatin1Char('"');
  qsizetype run = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    // Characters from 0x20 up other than quote and backslash stay in the current run; for a"b the
    // run "a" is copied, then \", and the next run starts at b.
    if (c >= 0x20 && c != u'"' && c != u'\\') continue;
    out += text.sliced(run, i - run);
    if (c < 0x20)
      out += QStringLiteral("\\u%1").arg(static_cast<int>(c), 4, 16, QLatin1Char('0'));
    else
      out += QLatin1Char('\\') + QChar(c);
    run = i + 1;
  }
  // Copies the run after the last escape, or the whole text when nothing needed escaping.
  out += text.sliced(run);
  out += QLatin1Char('"');
}

QString JsonText(const QJsonValue& value) {
  const QJsonDocument document =
      value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
  return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}

// For example, 2500 ms gives "2.5".
QString SecondsText(std::chrono::milliseconds timeout) {
  return QString::number(static_cast<double>(timeout.count()) / 1000.0);
}

}  // namespace

PageChannel::PageChannel(std::unique_ptr<PageTransport> transport,
                         std::chrono::milliseconds callTimeout)
    : transport_(std::move(transport)), callTimeout_(callTimeout) {}

// Writes still queued are dropped: a destructor never waits on a page (it
// may run while an error unwinds); every command flushes before it ends.
PageChannel::~PageChannel() = default;

QJsonArray PageChannel::PathJson(const std::vector<int>& path) {
  QJsonArray json;
  for (int position : path) json.append(position);
  return json;
}

bool PageChannel::Gone() const {
  return transport_->Gone();
}

void PageChannel::ThrowIfGone() const {
  if (Gone()) throw PageGoneError("The page is no longer available.");
}

bool PageChannel::Evaluate(const QString& script, quint32 world, std::chrono::milliseconds timeout,
                           QVariant& result) {
  return Await(
      [&](PageTransport::ValueHandler done) {
        transport_->StartScript(script, world, std::move(done));
      },
      timeout, result);
}

bool PageChannel::Await(const std::function<void(PageTransport::ValueHandler)>& start,
                        std::chrono::milliseconds timeout, QVariant& result) {
  ThrowIfGone();
  struct Answer {
    bool done = false;
    QVariant value;
    QPointer<QEventLoop> loop;
  };
  // The answer is shared with the handler, so a reply that comes after Await has returned still
  // writes into a live object; the QPointer reads null once the local loop is gone, so quit is not
  // called on it.
  auto answer = std::make_shared<Answer>();
  QEventLoop loop;
  answer->loop = &loop;
  ++roundTrips_;
  start([answer](QVariant value) {
    answer->done = true;
    answer->value = std::move(value);
    if (answer->loop) answer->loop->quit();
  });
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  transport_->WakeWhenGone(&loop, [&loop] { loop.quit(); });
  timer.start(timeout);
  // User input waits: a second command must not start inside this one.
  if (!answer->done) {
    // The outer value is restored afterwards, so nested Awaits leave waiting_ as they found it.
    const bool outerWaiting = waiting_;
    waiting_ = true;
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    waiting_ = outerWaiting;
  }
  // A turn that fired while the loop ran was held back; it is posted again now that the loop is
  // over.
  if (turnDeferred_) {
    turnDeferred_ = false;
    PostTurn();
  }
  if (answer->done) {
    result = answer->value;
    return true;
  }
  // No answer: a gone page throws, otherwise it was a time-out and false is answered.
  ThrowIfGone();
  return false;
}

QJsonValue PageChannel::Call(const QString& op, QJsonObject args, RowLists* rows) {
  ThrowIfGone();
  CloseWriteGroup();
  args.insert(QStringLiteral("op"), op);
  args.insert(QStringLiteral("releases"), releases_);
  // The writes are JSON text already: appended, not converted value by value.
  QString argsText = JsonText(args);
  // Compact JSON ends in its closing brace; {"op":"flush","releases":[]} becomes
  // {"op":"flush","releases":[],"writes":[...]}.
  argsText.chop(1);  // the closing brace
  argsText += QStringLiteral(",\"writes\":[") + writesText_ + QStringLiteral("]}");
  const bool hadWrites = !writesText_.isEmpty();
  // The queue is emptied before the call, so a throw below drops these writes; they are then
  // counted as lost only when the page answers without "wrote".
  writesText_.clear();
  releases_ = QJsonArray();
  QVariant answer = CallOrThrow(argsText);
  // A null reply means the document has no library yet; it is installed and the same text sent
  // once more.
  if (answer.isNull()) {  // a document that was running before we came
    InstallOrThrow();
    answer = CallOrThrow(argsText);
  }
  // A click runs page code, so the generation grows at once rather than at the next turn.
  if (op == QLatin1String("click")) NotePageCodeRan();
  ExpireAtNextTurn();
  PageReply reply = ParsePageReply(answer.toString());
  const QJsonObject& head = reply.answer;
  // A reply without "wrote" means the batch was not applied.
  if (!head.contains(QStringLiteral("wrote"))) {
    if (hadWrites) ++lostWrites_;
    throw Error("The page gave no answer; it may have been replaced.");
  }
  lostWrites_ += head.value(QStringLiteral("lost")).toInt();
  // Observers hear of changed values before any error below throws, so the values that applied
  // writes changed still reach them.
  TellObservers(head.value(QStringLiteral("changed")).toArray());
  if (head.contains(QStringLiteral("err")))
    throw Error(head.value(QStringLiteral("err")).toString().toStdString());
  // Rows are handed out only when the operation succeeded.
  if (rows != nullptr) *rows = std::move(reply.rowLists);
  return head.value(QStringLiteral("ok"));
}

// The library's reply travels as a QVariant string; none is a null QVariant.
QVariant PageChannel::CallOrThrow(const QString& argsJson) {
  QVariant answer;
  const bool answered = Await(
      [&](PageTransport::ValueHandler done) {
        transport_->StartCall(argsJson, [done = std::move(done)](std::optional<QString> reply) {
          // A missing reply maps to a null QVariant, which Call reads as a missing library.
          done(reply ? QVariant(*reply) : QVariant());
        });
      },
      callTimeout_, answer);
  if (!answered) ThrowTimeout();
  return answer;
}

void PageChannel::InstallOrThrow() {
  QVariant answer;
  // The install's answer is ignored; only a time-out throws.
  const bool answered =
      Await([&](PageTransport::ValueHandler done) { transport_->StartInstall(std::move(done)); },
            callTimeout_, answer);
  if (!answered) ThrowTimeout();
}

void PageChannel::ThrowTimeout() const {
  throw Error(
      ("The page did not answer within " + SecondsText(callTimeout_) + " seconds.").toStdString());
}

void PageChannel::ExpireAtNextTurn() {
  // At most one turn is posted at a time.
  if (turnPending_) return;
  turnPending_ = true;
  PostTurn();
}

void PageChannel::PostTurn() {
  // With turnWatcher_ as the context, the posted slot is dropped if the channel is destroyed
  // first.
  QTimer::singleShot(0, &turnWatcher_, [this] {
    // A zero timer can fire inside Await's nested loop, which does not count as a turn; it is
    // marked deferred and posted again after the loop.
    if (waiting_) {
      turnDeferred_ = true;
      return;
    }
    turnPending_ = false;
    NotePageCodeRan();
  });
}

void PageChannel::Flush() {
  // The open group is checked too, because Call closes it into the queue.
  if (!writesText_.isEmpty() || !groupText_.isEmpty()) {
    if (Gone()) {
      writesText_.clear();
      groupText_.clear();
      lostWrites_ = 0;
      throw Error("The page is no longer available; the values were not written.");
    }
    // The "flush" operation only carries the queued writes.
    Call(QStringLiteral("flush"), {});
  }
  // Losses since the last Flush are reported once, then reset.
  if (lostWrites_ > 0) {
    lostWrites_ = 0;
    throw Error("The page has changed since it was read; some values were not written.");
  }
}

void PageChannel::Observe(int token, int collection, std::weak_ptr<CollectionObserver> observer) {
  // Expired observers are purged on each registration, so the map does not keep dead entries.
  std::erase_if(observers_, [](const auto& entry) { return entry.second.expired(); });
  observers_[{token, collection}] = std::move(observer);
}

// changed: [[token, collection, [index, value, ...]], ...]
void PageChannel::TellObservers(const QJsonArray& changed) {
  for (const QJsonValue& group : changed) {
    const QJsonArray fields = group.toArray();
    const auto found = observers_.find({fields.at(0).toInt(), fields.at(1).toInt()});
    if (found == observers_.end()) continue;
    const std::shared_ptr<CollectionObserver> observer = found->second.lock();
    if (!observer) continue;
    const QJsonArray items = fields.at(2).toArray();
    // Items come in pairs; [3,"x",5,"y"] gives ValueChanged(3, "x") and ValueChanged(5, "y"), and
    // an odd last item is ignored.
    for (qsizetype i = 0; i + 1 < items.size(); i += 2)
      observer->ValueChanged(items.at(i).toInt(), items.at(i + 1).toString().toStdString());
  }
}

void PageChannel::QueueWrite(const DocumentRef& document, int collection, int index,
                             const std::string& value) {
  // A write joins the open group only for the same collection, document token and frame path.
  const bool sameGroup = !groupText_.isEmpty() && groupCollection_ == collection &&
                         groupDocument_.token == document.token &&
                         groupDocument_.path == document.path;
  if (!sameGroup) {
    CloseWriteGroup();
    groupDocument_ = document;
    groupCollection_ = collection;
  }
  if (!groupText_.isEmpty()) groupText_ += QLatin1Char(',');
  // Writes of "a" to index 2 and "b" to index 4 give the group text 2,"a",4,"b".
  groupText_ += QString::number(index) + QLatin1Char(',');
  AppendJsonString(groupText_, QString::fromStdString(value));
}

void PageChannel::CloseWriteGroup() {
  if (groupText_.isEmpty()) return;
  if (!writesText_.isEmpty()) writesText_ += QLatin1Char(',');
  // The group becomes [path,token,collection,[index,value,...]], e.g. [[0],3,1,[2,"a"]].
  writesText_ += QLatin1Char('[') + JsonText(PathJson(groupDocument_.path)) + QLatin1Char(',') +
                 QString::number(groupDocument_.token) + QLatin1Char(',') +
                 QString::number(groupCollection_) + QStringLiteral(",[") + groupText_ +
                 QStringLiteral("]]");
  groupText_.clear();
}

void PageChannel::QueueRelease(const DocumentRef& document, int collection) {
  // Releases wait in releases_ and travel with the next Call.
  releases_.append(QJsonArray{PathJson(document.path), document.token, collection});
}

int PageChannel::ReserveTokens(int count) {
  // Returns the first of count consecutive tokens: starting at 1, ReserveTokens(3) answers 1 and
  // the next reservation starts at 4.
  const int first = nextToken_;
  nextToken_ += count;
  return first;
}

std::string PageChannel::ConfirmedTopAddress(const std::string& documentAddress) const {
  ThrowIfGone();
  const QUrl shown = transport_->ShownAddress();
  const QUrl read(QString::fromStdString(documentAddress));
  if (read.adjusted(QUrl::RemoveFragment) != shown.adjusted(QUrl::RemoveFragment))
    throw Error("The page is still changing; try again once it has loaded.");
  return shown.toString(QUrl::FullyEncoded).toStdString();
}

bool PageChannel::EndRenderer() {
  return transport_->EndRenderer();
}

}  // namespace korvane::html
