#pragma once

// Waiting as a running program does: by turning the event loop, never inside
// a call into a page (a bar command must be able to start meanwhile, and
// deferred deletions must run).
#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>

class QWebEnginePage;

namespace korvane::test {

// Turns the event loop until `condition` holds or the time is up; answers
// the condition.
bool WaitFor(const std::function<bool()>& condition, int milliseconds = 20000);
// Turns the event loop for the given time.
void Settle(int milliseconds);
// Runs `script` in the page's main world and waits for its answer.
QVariant EvalIn(QWebEnginePage* page, const QString& script);
// The page's text, as a person reads it.
QString PageText(QWebEnginePage* page);
// A fixture file's address.
QUrl FixtureFile(const char* name);

}  // namespace korvane::test
