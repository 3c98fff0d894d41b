/*
 * Waits by turning the Qt event loop until a condition holds or time runs out; the page helpers
 * wait on a flag that their QtWebEngine callback sets.
 */
#include "EventLoopWaits.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWebEnginePage>

namespace korvane::test {

bool WaitFor(const std::function<bool()>& condition, int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (!condition() && timer.elapsed() < milliseconds) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    // processEvents leaves the deleteLater deletions of this loop level pending, so they are sent
    // here; windows that delete themselves on close then go away during the wait.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Checked once more so that a timeout still answers the final state.
  return condition();
}

void Settle(int milliseconds) {
  WaitFor([] { return false; }, milliseconds);
}

QVariant EvalIn(QWebEnginePage* page, const QString& script) {
  QVariant answer;
  bool done = false;
  page->runJavaScript(script, [&](const QVariant& value) {
    answer = value;
    done = true;
  });
  WaitFor([&] { return done; });
  return answer;
}

QString PageText(QWebEnginePage* page) {
  QString text;
  bool done = false;
  page->toPlainText([&](const QString& plain) {
    text = plain;
    done = true;
  });
  WaitFor([&] { return done; });
  return text;
}

QUrl FixtureFile(const char* name) {
  return QUrl::fromLocalFile(QStringLiteral(KORVANE_FIXTURES_DIR "/") + name);
}

}  // namespace korvane::test
