#pragma once

// What the benchmarks on real pages share: loading a page, one round trip
// into it, a site record saved for every input of a page, and the
// hand-written fill that the fills are measured against.
#include <QJsonArray>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <chrono>

#include "platform/html/Page.h"

class QWebEnginePage;

namespace korvane::bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

// Loads `url` and waits for it; throws when the load fails.
void LoadPage(QWebEnginePage& page, const QUrl& url);
// One round trip into the page's main world, waited for as the adapter does.
QVariant RunInPage(QWebEnginePage& page, const QString& script);
// All 17 common fields, each "common <key>".
void SetEveryCommonField();
// A site record with one input record per input of the page and of its
// frames, keyed as the options dialog keys them, and every common field set.
// Answers the values in the order of the walk.
QJsonArray SaveSiteOf(html::Document& document);

// Clears the inputs and lets the page lay itself out again, as a page the
// user looks at has: the fill reads where inputs are on the page, and must
// not be charged for the layout that the clearing left undone.
extern const QString kClearInputs;
// What a page author would write to fill the inputs in one go, with the
// events of typing: one script whose value is the last input's value.
QString HandWrittenFill(const QJsonArray& values);

}  // namespace korvane::bench
