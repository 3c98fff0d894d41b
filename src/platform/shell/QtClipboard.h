#pragma once

#include "platform/shell/Clipboard.h"

namespace korvane::shell {

// The system clipboard through Qt; needs a QGuiApplication.
class QtClipboard : public Clipboard {
 public:
  void SetText(const std::string& text) override;
};

}  // namespace korvane::shell
