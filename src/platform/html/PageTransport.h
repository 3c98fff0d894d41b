#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <optional>

class QObject;

namespace korvane::html {

// The isolated world of the sites' completion scripts, apart from the
// page's own scripts and from the page library's world: QtWebEngine's
// UserWorld + 1, which its transport checks.
inline constexpr quint32 kScriptWorld = 3;

// What the page layer needs of the line to one page: running the page
// library there, and knowing when the page is gone. Every request is
// asynchronous: it starts, and its handler runs once when the answer comes,
// possibly before the request returns, or never when the page goes or the
// answer is lost. PageChannel waits for the handler in a nested event loop
// with its time-out, so a transport whose answers arrive through the event
// loop (a message from a content script) serves it as well as one whose
// engine calls back (runJavaScript). An answer that comes after the wait
// ended is dropped by the handler.
class PageTransport {
 public:
  // The reply text of a library call, or none when the document has no
  // library yet (it was running before the transport came).
  using CallHandler = std::function<void(std::optional<QString> reply)>;
  using ValueHandler = std::function<void(QVariant value)>;

  virtual ~PageTransport() = default;

  // Runs the page library in the top document with `argsJson`, a JSON
  // object, passed as it is: never spliced into code.
  virtual void StartCall(const QString& argsJson, CallHandler handler) = 0;
  // Installs the library into the top document, where it has none.
  virtual void StartInstall(ValueHandler handler) = 0;
  // Runs a script of our own (a completion script) in the isolated world
  // `world`; a transport that cannot run scripts throws Error.
  virtual void StartScript(const QString& script, quint32 world, ValueHandler handler) = 0;

  // Whether the page or its render process is gone; costs no request.
  virtual bool Gone() const = 0;
  // Calls `wake` whenever the page or its render process goes, for as long
  // as `receiver` lives: a wait for an answer that will never come ends.
  virtual void WakeWhenGone(QObject* receiver, std::function<void()> wake) = 0;

  // The top document's address as the browser shows it, never as the page
  // says it.
  virtual QUrl ShownAddress() const = 0;
  // Ends the page's render process, the only way to stop a script that
  // never returns; answers false, ending nothing, when that would end
  // another page too.
  virtual bool EndRenderer() = 0;
};

}  // namespace korvane::html
