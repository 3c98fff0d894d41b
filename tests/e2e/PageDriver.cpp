/*
 * Turns one QWebEnginePage's asynchronous loads and script calls into blocking calls for tests.
 * Each finished load bumps a counter and records whether it succeeded. Waits compare that counter
 * against a value taken before the action, so a load that finishes before the wait starts is still
 * seen. Every wait spins short nested event loops, so Qt signals and script callbacks are
 * delivered in the meantime.
 */
#include "PageDriver.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>
#include <stdexcept>

PageDriver::PageDriver() : page_(std::make_unique<QWebEnginePage>()) {
  // The page itself is the context object, so the connection ends when Close drops the page.
  QObject::connect(page_.get(), &QWebEnginePage::loadFinished, page_.get(), [this](bool ok) {
    ++loadsFinished_;
    lastLoadOk_ = ok;
  });
}

PageDriver::~PageDriver() = default;

void PageDriver::Load(const QUrl& url) {
  page_->load(url);
  // A page whose renderer was ended may report that failure first.
  bool loaded = false;
  // Each try waits for one more finished load than counted so far. A load that finished but failed
  // gets one more wait.
  for (int attempt = 0; attempt < 2 && !loaded; ++attempt)
    loaded = WaitForLoad(loadsFinished_) && lastLoadOk_;
  if (!loaded) throw std::runtime_error("page did not load: " + url.toString().toStdString());
}

bool PageDriver::WaitForLoad(int before, int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  // Nested 10 ms loops let loadFinished arrive. The function returns false only when the count
  // never moved within the time allowed.
  while (loadsFinished_ == before && clock.elapsed() < milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return loadsFinished_ != before;
}

QVariant PageDriver::Eval(const QString& expression) {
  // The shared pair and the QPointer guard cover a callback that arrives after this function has
  // returned on timeout. In that case the callback writes to the pair it shares and skips quitting
  // a loop that no longer exists.
  auto answer = std::make_shared<std::pair<bool, QVariant>>();
  QEventLoop loop;
  QPointer<QEventLoop> guard(&loop);
  // World 0 is the main world, the one the page's own script runs in.
  page_->runJavaScript(expression, 0, [answer, guard](const QVariant& value) {
    *answer = {true, value};
    if (guard) guard->quit();
  });
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  // The loop is entered only when no answer has arrived yet, so an answer that is already in never
  // waits for the timer.
  if (!answer->first) loop.exec();
  if (!answer->first) throw std::runtime_error("page did not answer: " + expression.toStdString());
  return answer->second;
}

bool PageDriver::WaitUntil(const QString& expression, int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds) {
    // Each poll is a full Eval, which throws if the page does not answer. The polls are 20 ms
    // apart.
    if (Eval(expression).toBool()) return true;
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return false;
}
