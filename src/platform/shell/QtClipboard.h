#pragma once

#include <QString>
#include <QTimer>

#include "platform/shell/Clipboard.h"

namespace korvane::shell {

// The system clipboard through Qt; needs a QGuiApplication. A secret still
// on the clipboard when this object goes is taken off with it.
class QtClipboard : public Clipboard {
 public:
  QtClipboard();
  ~QtClipboard() override;
  void SetText(const std::string& text) override;
  void SetSecret(const std::string& text, std::chrono::milliseconds keep) override;

 private:
  void TakeOffSecret();

  QTimer takeOff_;  // runs while a secret is on the clipboard
  QString secret_;
};

}  // namespace korvane::shell
