#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>
#include <memory>

class QWebEnginePage;

// Drives one QWebEnginePage for a test: loads a page and waits for it (its
// frames included), and checks the page through the browser itself.
class PageDriver {
 public:
  PageDriver();
  ~PageDriver();

  QWebEnginePage* Page() const { return page_.get(); }
  // Loads `url` and waits for the load to finish; throws on failure.
  void Load(const QUrl& url);
  // Loads finished so far; WaitForLoad(count) waits for one more than that.
  int Loads() const { return loadsFinished_; }
  bool WaitForLoad(int loadsBefore, int milliseconds = 10000);
  // Evaluates `expression` in the page's main world (null reads as invalid).
  QVariant Eval(const QString& expression);
  QString Text(const QString& expression) { return Eval(expression).toString(); }
  // Polls `expression` until it is true.
  bool WaitUntil(const QString& expression, int milliseconds = 10000);
  // Drops the page now, as a closed tab would.
  void Close() { page_.reset(); }

 private:
  std::unique_ptr<QWebEnginePage> page_;
  int loadsFinished_ = 0;
  bool lastLoadOk_ = false;
};
