#include "platform/html/WebEnginePageTransport.h"

#include <signal.h>

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScriptCollection>
#include <vector>

#include "platform/Error.h"
#include "platform/html/PageChannel.h"
#include "platform/html/PageLibrarySource.h"

namespace korvane::html {
namespace {

// Installs the page library (page-library.js, embedded by the build) under
// the key, unless a library is there already. The file's declaration stays
// local to this function.
QString InstallScript(const QString& keyJson) {
  return QStringLiteral(
             "(function () { 'use strict'; const K = %1;"
             " if (Object.prototype.hasOwnProperty.call(window, K)) return true;\n%2\n"
             "Object.defineProperty(window, K, {value: korvanePageLibrary()}); return true; })()")
      .arg(keyJson, QString::fromUtf8(kPageLibrarySource));
}

// One call of the library; null when the document has none yet.
QString CallScript(const QString& keyJson, const QString& argsJson) {
  return QStringLiteral(
             "(function () { const f = window[%1];"
             " return typeof f === 'function' ? f(%2) : null; })()")
      .arg(keyJson, argsJson);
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

// `text` as a JavaScript string literal.
QString StringLiteral(const QString& text) {
  const QString array =
      QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
  return array.sliced(1, array.size() - 2);
}

// Every page a transport was made for, to tell whether a render process is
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

WebEnginePageTransport::WebEnginePageTransport(QWebEnginePage* page) : page_(page) {
  const QString key = RandomKey();
  keyJson_ = StringLiteral(key);
  installScript_ = InstallScript(keyJson_);
  if (page_.isNull()) return;
  Remember(page_.data());
  installer_.setName(key);
  installer_.setInjectionPoint(QWebEngineScript::DocumentCreation);
  installer_.setWorldId(kLibraryWorld);
  installer_.setRunsOnSubFrames(false);
  installer_.setSourceCode(installScript_);
  page_->scripts().insert(installer_);
}

WebEnginePageTransport::~WebEnginePageTransport() {
  if (!page_.isNull()) page_->scripts().remove(installer_);
}

void WebEnginePageTransport::StartCall(const QString& argsJson, CallHandler handler) {
  StartScript(CallScript(keyJson_, argsJson), kLibraryWorld,
              [handler = std::move(handler)](const QVariant& value) {
                handler(value.isNull() ? std::nullopt : std::optional(value.toString()));
              });
}

void WebEnginePageTransport::StartInstall(ValueHandler handler) {
  StartScript(installScript_, kLibraryWorld, std::move(handler));
}

void WebEnginePageTransport::StartScript(const QString& script, quint32 world,
                                         ValueHandler handler) {
  if (Gone()) throw PageGoneError("The page is no longer available.");
  page_->runJavaScript(script, world,
                       [handler = std::move(handler)](const QVariant& value) { handler(value); });
}

bool WebEnginePageTransport::Gone() const {
  if (page_.isNull()) return true;
  const qint64 pid = page_->renderProcessPid();
  return pid == 0 || pid == endedPid_;
}

void WebEnginePageTransport::WakeWhenGone(QObject* receiver, std::function<void()> wake) {
  if (page_.isNull()) return;
  QObject::connect(page_.data(), &QObject::destroyed, receiver, wake);
  QObject::connect(page_.data(), &QWebEnginePage::renderProcessTerminated, receiver, wake);
}

QUrl WebEnginePageTransport::ShownAddress() const {
  if (page_.isNull()) throw PageGoneError("The page is no longer available.");
  return page_->url();
}

bool WebEnginePageTransport::EndRenderer() {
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

// Here rather than beside the other constructor: the channel itself needs no
// web engine.
PageChannel::PageChannel(QWebEnginePage* page, std::chrono::milliseconds callTimeout)
    : PageChannel(std::make_unique<WebEnginePageTransport>(page), callTimeout) {}

}  // namespace korvane::html
