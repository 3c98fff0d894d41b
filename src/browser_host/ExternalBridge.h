#pragma once

#include <QObject>
#include <QString>

namespace korvane::browser_host {

class TEmbeddedWB;

// What the page's external object talks to over the web channel: the name
// of each member the page read.
class ExternalBridge : public QObject {
  Q_OBJECT
 public:
  explicit ExternalBridge(TEmbeddedWB* view);
  Q_INVOKABLE void memberRead(const QString& name);

 private:
  TEmbeddedWB* view_;
};

// The page script that defines `window.external`, for members named in
// `names` (upper case). Runs in the page's main world when its document is
// created, so that the page's own scripts find it in place and cannot
// replace it.
QString ExternalObjectScript(const QStringList& names);

}  // namespace korvane::browser_host
