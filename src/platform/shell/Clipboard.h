#pragma once

#include <string>

namespace korvane::shell {

// The system clipboard, as plain text.
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual void SetText(const std::string& text) = 0;
};

// Keeps the last text put on it; the clipboard of a process that installed no
// other (tests, tools without a display).
class RecordingClipboard : public Clipboard {
 public:
  void SetText(const std::string& text) override {
    text_ = text;
    ++writes_;
  }
  const std::string& Text() const { return text_; }
  int Writes() const { return writes_; }

 private:
  std::string text_;
  int writes_ = 0;
};

// The process's clipboard. Until InstallClipboard is called it is a
// RecordingClipboard. The caller keeps ownership of what it installs;
// nullptr restores the recorder.
Clipboard& CurrentClipboard();
void InstallClipboard(Clipboard* clipboard);

}  // namespace korvane::shell
