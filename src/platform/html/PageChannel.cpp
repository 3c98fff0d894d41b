#include "platform/html/PageChannel.h"

#include <signal.h>

#include <QEventLoop>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineScriptCollection>

#include "platform/Error.h"
#include "platform/html/PageLibrarySource.h"

namespace korvane::html {
namespace {

// Installs the page library (page-library.js, embedded by the build) under
// the key, unless a library is there already. It runs when each document is
// created, in kLibraryWorld; into a document that was already running it is
// installed at the first call. The file's declaration stays local to this
// function.
QString InstallScript(const QString& keyJson) {
  return QStringLiteral(
             "(function () { 'use strict'; const K = %1;"
             " if (Object.prototype.hasOwnProperty.call(window, K)) return true;\n%2\n"
             "Object.defineProperty(window, K, {value: korvanePageLibrary()}); return true; })()")
      .arg(keyJson, QString::fromLatin1(kPageLibrarySource));
}

// One call of the library; null when the document has none yet.
QString CallScript(const QString& keyJson, const QString& argsJson) {
  return QStringLiteral(
             "(function () { const f = window[%1];"
             " return typeof f === 'function' ? f(%2) : null; })()")
      .arg(keyJson, argsJson);
}

// `text` as a JSON string literal; runs that need no escape are copied whole.
void AppendJsonString(QString& out, QStringView text) {
  out += QLatin1Char('"');
  qsizetype run = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c >= 0x20 && c != u'"' && c != u'\\') continue;
    out += text.sliced(run, i - run);
    if (c < 0x20)
      out += QStringLiteral("\\u%1").arg(static_cast<int>(c), 4, 16, QLatin1Char('0'));
    else
      out += QLatin1Char('\\') + QChar(c);
    run = i + 1;
  }
  out += text.sliced(run);
  out += QLatin1Char('"');
}

QString JsonText(const QJsonValue& value) {
  const QJsonDocument document =
      value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
  return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}

// A name the page cannot guess, so another site cannot plant a registry
// that our handles would accept.
QString RandomKey() {
  quint32 words[4];
  QRandomGenerator::system()->fillRange(words);
  QString key = QStringLiteral("__korvane_");
  for (quint32 word : words) key += QString::number(word, 16);
  return key;
}

QString SecondsText(std::chrono::milliseconds timeout) {
  return QString::number(static_cast<double>(timeout.count()) / 1000.0);
}

// Every page a channel was made for, to tell whether a render process is
// shared before it is ended.
std::vector<QPointer<QWebEnginePage>>& KnownPages() {
  static std::vector<QPointer<QWebEnginePage>> pages;
  return pages;
}

void Remember(QWebEnginePage* page) {
  auto& pages = KnownPages();
  std::erase_if(pages, [](const QPointer<QWebEnginePage>& known) { return known.isNull(); });
  for (const auto& known : pages)
    if (known == page) return;
  pages.emplace_back(page);
}

bool SharesProcess(const QWebEnginePage* page, qint64 pid) {
  for (const auto& known : KnownPages())
    if (!known.isNull() && known != page && known->renderProcessPid() == pid) return true;
  return false;
}

}  // namespace

PageChannel::PageChannel(QWebEnginePage* page, std::chrono::milliseconds callTimeout)
    : page_(page), callTimeout_(callTimeout), registryKey_(RandomKey()) {
  keyJson_ = JsonText(QJsonArray{registryKey_});
  keyJson_ = keyJson_.sliced(1, keyJson_.size() - 2);  // the string alone
  installScript_ = InstallScript(keyJson_);
  if (page_.isNull()) return;
  Remember(page_.data());
  installer_.setName(registryKey_);
  installer_.setInjectionPoint(QWebEngineScript::DocumentCreation);
  installer_.setWorldId(kLibraryWorld);
  installer_.setRunsOnSubFrames(false);
  installer_.setSourceCode(installScript_);
  page_->scripts().insert(installer_);
}

// Writes still queued are dropped: a destructor never waits on a page (it
// may run while an error unwinds); every command flushes before it ends.
PageChannel::~PageChannel() {
  if (!page_.isNull()) page_->scripts().remove(installer_);
}

QJsonArray PageChannel::PathJson(const std::vector<int>& path) {
  QJsonArray json;
  for (int position : path) json.append(position);
  return json;
}

bool PageChannel::Gone() const {
  if (page_.isNull()) return true;
  const qint64 pid = page_->renderProcessPid();
  return pid == 0 || pid == endedPid_;
}

void PageChannel::ThrowIfGone() const {
  if (Gone()) throw PageGoneError("The page is no longer available.");
}

bool PageChannel::Evaluate(const QString& script, quint32 world, std::chrono::milliseconds timeout,
                           QVariant& result) {
  ThrowIfGone();
  struct Answer {
    bool done = false;
    QVariant value;
    QPointer<QEventLoop> loop;
  };
  auto answer = std::make_shared<Answer>();
  QEventLoop loop;
  answer->loop = &loop;
  ++roundTrips_;
  page_->runJavaScript(script, world, [answer](const QVariant& value) {
    answer->done = true;
    answer->value = value;
    if (answer->loop) answer->loop->quit();
  });
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  QObject::connect(page_.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
  QObject::connect(page_.data(), &QWebEnginePage::renderProcessTerminated, &loop,
                   &QEventLoop::quit);
  timer.start(timeout);
  // User input waits: a second command must not start inside this one.
  if (!answer->done) {
    const bool outerWaiting = waiting_;
    waiting_ = true;
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    waiting_ = outerWaiting;
  }
  if (turnDeferred_) {
    turnDeferred_ = false;
    PostTurn();
  }
  if (answer->done) {
    result = answer->value;
    return true;
  }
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
  argsText.chop(1);  // the closing brace
  argsText += QStringLiteral(",\"writes\":[") + writesText_ + QStringLiteral("]}");
  const QString script = CallScript(keyJson_, argsText);
  const bool hadWrites = !writesText_.isEmpty();
  writesText_.clear();
  releases_ = QJsonArray();
  QVariant answer = EvaluateOrThrow(script);
  if (answer.isNull()) {  // a document that was running before we came
    EvaluateOrThrow(installScript_);
    answer = EvaluateOrThrow(script);
  }
  if (op == QLatin1String("click")) NotePageCodeRan();
  ExpireAtNextTurn();
  PageReply reply = ParsePageReply(answer.toString());
  const QJsonObject& head = reply.answer;
  if (!head.contains(QStringLiteral("wrote"))) {
    if (hadWrites) ++lostWrites_;
    throw Error("The page gave no answer; it may have been replaced.");
  }
  lostWrites_ += head.value(QStringLiteral("lost")).toInt();
  TellObservers(head.value(QStringLiteral("changed")).toArray());
  if (head.contains(QStringLiteral("err")))
    throw Error(head.value(QStringLiteral("err")).toString().toStdString());
  if (rows != nullptr) *rows = std::move(reply.rowLists);
  return head.value(QStringLiteral("ok"));
}

QVariant PageChannel::EvaluateOrThrow(const QString& script) {
  QVariant answer;
  if (!Evaluate(script, kLibraryWorld, callTimeout_, answer))
    throw Error(("The page did not answer within " + SecondsText(callTimeout_) + " seconds.")
                    .toStdString());
  return answer;
}

void PageChannel::ExpireAtNextTurn() {
  if (turnPending_) return;
  turnPending_ = true;
  PostTurn();
}

void PageChannel::PostTurn() {
  QTimer::singleShot(0, &turnWatcher_, [this] {
    if (waiting_) {
      turnDeferred_ = true;
      return;
    }
    turnPending_ = false;
    NotePageCodeRan();
  });
}

void PageChannel::Flush() {
  if (!writesText_.isEmpty() || !groupText_.isEmpty()) {
    if (Gone()) {
      writesText_.clear();
      groupText_.clear();
      lostWrites_ = 0;
      throw Error("The page is no longer available; the values were not written.");
    }
    Call(QStringLiteral("flush"), {});
  }
  if (lostWrites_ > 0) {
    lostWrites_ = 0;
    throw Error("The page has changed since it was read; some values were not written.");
  }
}

void PageChannel::Observe(int token, int collection, std::weak_ptr<CollectionObserver> observer) {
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
    for (qsizetype i = 0; i + 1 < items.size(); i += 2)
      observer->ValueChanged(items.at(i).toInt(), items.at(i + 1).toString().toStdString());
  }
}

void PageChannel::QueueWrite(const DocumentRef& document, int collection, int index,
                             const std::string& value) {
  const bool sameGroup = !groupText_.isEmpty() && groupCollection_ == collection &&
                         groupDocument_.token == document.token &&
                         groupDocument_.path == document.path;
  if (!sameGroup) {
    CloseWriteGroup();
    groupDocument_ = document;
    groupCollection_ = collection;
  }
  if (!groupText_.isEmpty()) groupText_ += QLatin1Char(',');
  groupText_ += QString::number(index) + QLatin1Char(',');
  AppendJsonString(groupText_, QString::fromStdString(value));
}

void PageChannel::CloseWriteGroup() {
  if (groupText_.isEmpty()) return;
  if (!writesText_.isEmpty()) writesText_ += QLatin1Char(',');
  writesText_ += QLatin1Char('[') + JsonText(PathJson(groupDocument_.path)) + QLatin1Char(',') +
                 QString::number(groupDocument_.token) + QLatin1Char(',') +
                 QString::number(groupCollection_) + QStringLiteral(",[") + groupText_ +
                 QStringLiteral("]]");
  groupText_.clear();
}

void PageChannel::QueueRelease(const DocumentRef& document, int collection) {
  releases_.append(QJsonArray{PathJson(document.path), document.token, collection});
}

int PageChannel::ReserveTokens(int count) {
  const int first = nextToken_;
  nextToken_ += count;
  return first;
}

std::string PageChannel::ConfirmedTopAddress(const std::string& documentAddress) const {
  ThrowIfGone();
  const QUrl shown = page_->url();
  const QUrl read(QString::fromStdString(documentAddress));
  if (read.adjusted(QUrl::RemoveFragment) != shown.adjusted(QUrl::RemoveFragment))
    throw Error("The page is still changing; try again once it has loaded.");
  return shown.toString(QUrl::FullyEncoded).toStdString();
}

bool PageChannel::EndRenderer() {
  if (page_.isNull()) return true;
  const qint64 pid = page_->renderProcessPid();
  if (pid <= 0) return true;
  if (SharesProcess(page_.data(), pid)) return false;
  QEventLoop loop;
  QObject::connect(page_.data(), &QWebEnginePage::renderProcessTerminated, &loop,
                   &QEventLoop::quit);
  QObject::connect(page_.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
  QTimer::singleShot(3000, &loop, &QEventLoop::quit);
  ::kill(static_cast<pid_t>(pid), SIGKILL);
  endedPid_ = pid;
  // Until the browser has seen the end, a reload would be cancelled by it.
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  return true;
}

}  // namespace korvane::html
