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
// navigated frame never receives what was meant for the one before.
const char kPageLibrary[] = R"JS((function (K, a) {
'use strict';
const own = Object.prototype.hasOwnProperty;
const getAttr = Element.prototype.getAttribute;
const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
const click = HTMLElement.prototype.click;
const dispatch = EventTarget.prototype.dispatchEvent;
const byTag = Document.prototype.getElementsByTagName;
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
function props(el) {
  try {
    const form = el.form;
    const vcard = getAttr.call(el, 'vcard_name');
    const action = form ? getAttr.call(form, 'action') : null;
    return [String(el.type), String(el.id), String(el.name), String(el.value),
            form ? 1 : 0, action === null ? '' : String(action),
            vcard === null ? 0 : 1, vcard === null ? '' : String(vcard)];
  } catch (e) { return [message(e)]; }
}
function rows(els) {
  const out = [];
  for (let i = 0; i < els.length; ++i) out[i] = props(els[i]);
  return out;
}
function write(w) {
  const els = collection({path: w[0], token: w[1], cid: w[2]});
  const el = els[w[3]];
  setValue.call(el, w[4]);
  const view = el.ownerDocument.defaultView || window;
  dispatch.call(el, new view.Event('input', {bubbles: true}));
  dispatch.call(el, new view.Event('change', {bubbles: true}));
}
const ops = {
  flush: function () { return null; },
  bind: function (o) { return bind(o.path, o.token); },
  check: function (o) { registry(o.path, o.token); return frameWindow(o.path).location.origin; },
  url: function (o) { registry(o.path, o.token); return frameWindow(o.path).location.href; },
  cookie: function (o) { return String(registry(o.path, o.token).doc.cookie); },
  inputs: function (o) {
    const r = registry(o.path, o.token);
    const els = Array.prototype.slice.call(byTag.call(r.doc, 'input'));
    r.colls.push(els);
    return [r.colls.length - 1, rows(els)];
  },
  refresh: function (o) { return rows(collection(o)); },
  frames: function (o) {
    registry(o.path, o.token);
    const n = frameWindow(o.path).length;
    const out = [];
    for (let i = 0; i < n; ++i) {
      try { out[i] = [1, bind(o.path.concat([i]), o.firstToken + i)]; }
      catch (e) { out[i] = [0, message(e)]; }
    }
    return out;
  },
  click: function (o) { click.call(collection(o)[o.index]); return null; },
};
let wrote = 0;
for (let i = 0; i < a.writes.length; ++i) {
  try { write(a.writes[i]); ++wrote; } catch (e) {}
}
for (let i = 0; i < a.releases.length; ++i) {
  const r = a.releases[i];
  try { registry(r[0], r[1]).colls[r[2]] = null; } catch (e) {}
}
try { return {wrote: wrote, ok: ops[a.op](a)}; }
catch (e) { return {wrote: wrote, err: message(e)}; }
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
  if (!answer->done) loop.exec(QEventLoop::ExcludeUserInputEvents);
  if (answer->done) {
    result = answer->value;
    return true;
  }
  ThrowIfGone();
  return false;
}

QVariant PageChannel::Call(const QString& op, QJsonObject args) {
  ThrowIfGone();
  args.insert(QStringLiteral("op"), op);
  args.insert(QStringLiteral("writes"), writes_);
  args.insert(QStringLiteral("releases"), releases_);
  const QString script = QString::fromLatin1(kPageLibrary) + QLatin1Char('(') +
                         JsonText(QJsonArray{registryKey_}) + QStringLiteral("[0],") +
                         JsonText(args) + QLatin1Char(')');
  const bool hadWrites = !writes_.isEmpty();
  writes_ = QJsonArray();
  releases_ = QJsonArray();
  QVariant answer;
  if (!Evaluate(script, 0, callTimeout_, answer))
    throw Error(("The page did not answer within " + SecondsText(callTimeout_) + " seconds.")
                    .toStdString());
  const QVariantMap reply = answer.toMap();
  if (hadWrites || reply.value(QStringLiteral("wrote")).toInt() > 0 || op == QLatin1String("click"))
    NotePageCodeRan();
  if (!reply.contains(QStringLiteral("wrote")))
    throw Error("The page gave no answer; it may have been replaced.");
  if (reply.contains(QStringLiteral("err")))
    throw Error(reply.value(QStringLiteral("err")).toString().toStdString());
  return reply.value(QStringLiteral("ok"));
}

void PageChannel::Flush() {
  if (writes_.isEmpty()) return;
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
  writes_.append(QJsonArray{PathJson(document.path), document.token, collection, index,
                            QString::fromStdString(value)});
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
