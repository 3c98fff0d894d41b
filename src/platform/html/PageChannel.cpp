#include "platform/html/PageChannel.h"

#include <signal.h>

#include <QEventLoop>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTimer>
#include <QWebEnginePage>

#include "platform/Error.h"

namespace korvane::html {
namespace {

// Runs in the page's main world as (library)(key, args). The page owns every
// builtin there and may find the registry by listing the window's own
// properties; what it can forge that way is only its own content. Two things
// it cannot forge are what the callers rely on: `location` (unforgeable), and
// the SecurityError of a frame from another origin. A registry answers only to
// the token it was created with and to the document it was made for, so a
// navigated frame never receives what was meant for the one before. Writes
// to one collection travel as one group, checked against its registry once.
// The reply travels as one JSON text: converting a nest of arrays value by
// value between the engine's processes costs several times more.
const char kPageLibrary[] = R"JS((function (K, a) {
'use strict';
const own = Object.prototype.hasOwnProperty;
const getAttr = Element.prototype.getAttribute;
const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
const click = HTMLElement.prototype.click;
const dispatch = EventTarget.prototype.dispatchEvent;
const byTag = Document.prototype.getElementsByTagName;
const stringify = JSON.stringify;
function fail(text) { throw {korvane: text}; }
function message(e) {
  if (e !== null && typeof e === 'object' && own.call(e, 'korvane')) return e.korvane;
  try { return String(e); } catch (x) { return 'Error'; }
}
function frameWindow(path) {
  let w = window;
  for (let i = 0; i < path.length; ++i) {
    if (path[i] >= w.length) fail('The frame is no longer there.');
    w = w[path[i]];
  }
  return w;
}
function bind(path, token) {
  const w = frameWindow(path);
  const d = w.document;
  const r = own.call(w, K) ? w[K] : null;
  if (r && r.doc === d) return r.token;
  Object.defineProperty(w, K, {value: {doc: d, token: token, colls: []}, configurable: true});
  return token;
}
function registry(path, token) {
  const w = frameWindow(path);
  const r = own.call(w, K) ? w[K] : null;
  if (!r || r.token !== token || r.doc !== w.document) fail('The page has changed since it was read.');
  return r;
}
function collection(o) {
  const els = registry(o.path, o.token).colls[o.cid];
  if (!els) fail('The page has changed since it was read.');
  return els;
}
// Inputs of one form mostly follow each other: its action is read once.
let actionForm = null, formAction = null;
function props(el) {
  try {
    const form = el.form;
    const vcard = getAttr.call(el, 'vcard_name');
    if (form !== actionForm) {
      formAction = form ? getAttr.call(form, 'action') : null;
      actionForm = form;
    }
    const action = formAction;
    return [String(el.type), String(el.id), String(el.name), String(el.value),
            form ? '1' : '0', action === null ? '' : String(action),
            vcard === null ? '0' : '1', vcard === null ? '' : String(vcard)];
  } catch (e) { return [message(e)]; }
}
// Rows travel as one text, each as its field count and "|", then each field
// as its length in UTF-16 units, ":" and the text: page text needs no escaping
// and the reader on the other side does no parsing of its own.
function pack(fields) {
  let out = fields.length + '|';
  for (let i = 0; i < fields.length; ++i) out += fields[i].length + ':' + fields[i];
  return out;
}
function frameList(path, firstToken) {
  const n = frameWindow(path).length;
  const out = [];
  for (let i = 0; i < n; ++i) {
    try {
      const framePath = path.concat([i]);
      const token = bind(framePath, firstToken + i);
      out[i] = [1, token, String(frameWindow(framePath).location.href)];
    } catch (e) { out[i] = [0, message(e)]; }
  }
  return out;
}
function rows(els) {
  const out = [];
  for (let i = 0; i < els.length; ++i) out[i] = props(els[i]);
  return out;
}
// The events are made by the element's own window; most elements share one.
let eventDocument = null, EventOfDocument = null;
function write(el, value) {
  setValue.call(el, value);
  const d = el.ownerDocument;
  if (d !== eventDocument) {
    EventOfDocument = (d.defaultView || window).Event;
    eventDocument = d;
  }
  dispatch.call(el, new EventOfDocument('input', {bubbles: true}));
  dispatch.call(el, new EventOfDocument('change', {bubbles: true}));
}
// A new collection of the document's inputs with their rows, and its frames.
// Rows of elements go apart from the reply, after a line break (a JSON text
// has none of its own): they are the bulk of the answer, and the reader on the
// other side takes that one shape faster than any JSON.
let rowsOut = null;
function readInputs(o, r) {
  const els = Array.prototype.slice.call(byTag.call(r.doc, 'input'));
  r.colls.push(els);
  rowsOut = rows(els);
  return [r.colls.length - 1, frameList(o.path, o.firstToken)];
}
// g: [path, token, cid, [index, value, index, value, ...]]
function writeGroup(g) {
  let els;
  try { els = collection({path: g[0], token: g[1], cid: g[2]}); } catch (e) { return 0; }
  const items = g[3];
  let wrote = 0;
  for (let i = 0; i + 1 < items.length; i += 2) {
    try { write(els[items[i]], items[i + 1]); ++wrote; } catch (e) {}
  }
  return wrote;
}
const ops = {
  flush: function () { return null; },
  // The top document bound, with its address, inputs and frames: what a walk
  // over the page reads first.
  bind: function (o) {
    const token = bind(o.path, o.token);
    const found = readInputs(o, registry(o.path, token));
    return [token, String(frameWindow(o.path).location.href), found[0], found[1]];
  },
  check: function (o) { registry(o.path, o.token); return frameWindow(o.path).location.origin; },
  url: function (o) { registry(o.path, o.token); return frameWindow(o.path).location.href; },
  cookie: function (o) { return String(registry(o.path, o.token).doc.cookie); },
  inputs: function (o) { return readInputs(o, registry(o.path, o.token)); },
  refresh: function (o) { rowsOut = rows(collection(o)); return null; },
  frames: function (o) {
    registry(o.path, o.token);
    return frameList(o.path, o.firstToken);
  },
  click: function (o) { click.call(collection(o)[o.index]); return null; },
};
let wrote = 0;
for (let i = 0; i < a.writes.length; ++i) wrote += writeGroup(a.writes[i]);
for (let i = 0; i < a.releases.length; ++i) {
  const r = a.releases[i];
  try { registry(r[0], r[1]).colls[r[2]] = null; } catch (e) {}
}
let reply;
try { reply = {wrote: wrote, ok: ops[a.op](a)}; }
catch (e) { reply = {wrote: wrote, err: message(e)}; }
const text = stringify(reply);
return rowsOut === null ? text : text + '\n' + stringify(rowsOut);
}))JS";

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

}  // namespace

PageChannel::PageChannel(QWebEnginePage* page, std::chrono::milliseconds callTimeout)
    : page_(page), callTimeout_(callTimeout), registryKey_(RandomKey()) {}

PageChannel::~PageChannel() {
  FlushQuietly();
}

QJsonArray PageChannel::PathJson(const std::vector<int>& path) {
  QJsonArray json;
  for (int position : path) json.append(position);
  return json;
}

void PageChannel::ThrowIfGone() const {
  if (page_.isNull()) throw Error("The page is no longer available.");
  const qint64 pid = page_->renderProcessPid();
  if (pid == 0 || pid == endedPid_) throw Error("The page is no longer available.");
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

QJsonValue PageChannel::Call(const QString& op, QJsonObject args, QString* rows) {
  ThrowIfGone();
  CloseWriteGroup();
  args.insert(QStringLiteral("op"), op);
  args.insert(QStringLiteral("writes"), writes_);
  args.insert(QStringLiteral("releases"), releases_);
  static const QString library = QString::fromLatin1(kPageLibrary);
  const QString script = library + QLatin1Char('(') + JsonText(QJsonArray{registryKey_}) +
                         QStringLiteral("[0],") + JsonText(args) + QLatin1Char(')');
  const bool hadWrites = !writes_.isEmpty();
  writes_ = QJsonArray();
  releases_ = QJsonArray();
  QVariant answer;
  if (!Evaluate(script, 0, callTimeout_, answer))
    throw Error(("The page did not answer within " + SecondsText(callTimeout_) + " seconds.")
                    .toStdString());
  const QString text = answer.toString();
  const qsizetype rowsStart = text.indexOf(QLatin1Char('\n'));
  const QJsonObject reply =
      QJsonDocument::fromJson(
          QStringView(text).first(rowsStart < 0 ? text.size() : rowsStart).toUtf8())
          .object();
  if (hadWrites || reply.value(QStringLiteral("wrote")).toInt() > 0 || op == QLatin1String("click"))
    NotePageCodeRan();
  ExpireAtNextTurn();
  if (!reply.contains(QStringLiteral("wrote")))
    throw Error("The page gave no answer; it may have been replaced.");
  if (reply.contains(QStringLiteral("err")))
    throw Error(reply.value(QStringLiteral("err")).toString().toStdString());
  if (rows != nullptr) *rows = rowsStart < 0 ? QString() : text.sliced(rowsStart + 1);
  return reply.value(QStringLiteral("ok"));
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
  if (writes_.isEmpty() && groupItems_.isEmpty()) return;
  Call(QStringLiteral("flush"), {});
}

void PageChannel::FlushQuietly() noexcept {
  try {
    Flush();
  } catch (...) {
    // A page that is gone keeps nothing to write into.
  }
}

void PageChannel::QueueWrite(const DocumentRef& document, int collection, int index,
                             const std::string& value) {
  const bool sameGroup = !groupItems_.isEmpty() && groupCollection_ == collection &&
                         groupDocument_.token == document.token &&
                         groupDocument_.path == document.path;
  if (!sameGroup) {
    CloseWriteGroup();
    groupDocument_ = document;
    groupCollection_ = collection;
  }
  groupItems_.append(index);
  groupItems_.append(QString::fromStdString(value));
}

void PageChannel::CloseWriteGroup() {
  if (groupItems_.isEmpty()) return;
  writes_.append(QJsonArray{PathJson(groupDocument_.path), groupDocument_.token, groupCollection_,
                            groupItems_});
  groupItems_ = QJsonArray();
}

void PageChannel::QueueRelease(const DocumentRef& document, int collection) {
  releases_.append(QJsonArray{PathJson(document.path), document.token, collection});
}

int PageChannel::ReserveTokens(int count) {
  const int first = nextToken_;
  nextToken_ += count;
  return first;
}

void PageChannel::EndRenderer() {
  if (page_.isNull()) return;
  const qint64 pid = page_->renderProcessPid();
  if (pid <= 0) return;
  QEventLoop loop;
  QObject::connect(page_.data(), &QWebEnginePage::renderProcessTerminated, &loop,
                   &QEventLoop::quit);
  QObject::connect(page_.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
  QTimer::singleShot(3000, &loop, &QEventLoop::quit);
  ::kill(static_cast<pid_t>(pid), SIGKILL);
  endedPid_ = pid;
  // Until the browser has seen the end, a reload would be cancelled by it.
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace korvane::html
