#pragma once

#include <QPointer>
#include <QWebEngineScript>

#include "platform/html/PageTransport.h"

class QWebEnginePage;

namespace korvane::html {

// The isolated world the page library lives in: the page's own scripts
// cannot see or replace anything in it, and the browser's same-origin rule
// still refuses frames from another origin.
inline constexpr quint32 kLibraryWorld = QWebEngineScript::ApplicationWorld;
static_assert(kScriptWorld == QWebEngineScript::UserWorld + 1);

// The line to a QWebEnginePage: runJavaScript in the library's isolated
// world. The page library is installed in each document when it is created,
// as a fixed property of the world's window under a random key; into a
// document that was already running it is installed on request.
class WebEnginePageTransport : public PageTransport {
 public:
  explicit WebEnginePageTransport(QWebEnginePage* page);
  ~WebEnginePageTransport() override;
  WebEnginePageTransport(const WebEnginePageTransport&) = delete;
  WebEnginePageTransport& operator=(const WebEnginePageTransport&) = delete;

  void StartCall(const QString& argsJson, CallHandler handler) override;
  void StartInstall(ValueHandler handler) override;
  void StartScript(const QString& script, quint32 world, ValueHandler handler) override;
  bool Gone() const override;
  void WakeWhenGone(QObject* receiver, std::function<void()> wake) override;
  QUrl ShownAddress() const override;
  bool EndRenderer() override;

 private:
  QPointer<QWebEnginePage> page_;
  QString keyJson_;             // the random key as a JavaScript string literal
  QString installScript_;       // makes the page library under the key
  QWebEngineScript installer_;  // runs installScript_ in every new document
  qint64 endedPid_ = 0;
};

}  // namespace korvane::html
