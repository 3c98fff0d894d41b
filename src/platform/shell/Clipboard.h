#pragma once

#include <chrono>
#include <string>

namespace korvane::shell {

// The system clipboard, as plain text.
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual void SetText(const std::string& text) = 0;
  // Puts a secret on the clipboard for `keep`: then it is taken off again,
  // unless the clipboard holds something else by that time.
  virtual void SetSecret(const std::string& text, std::chrono::milliseconds keep) = 0;
};

// Keeps the last text put on it; the clipboard of a process that installed no
// other (tests, tools without a display).
class RecordingClipboard : public Clipboard {
 public:
  void SetText(const std::string& text) override {
    text_ = text;
    ++writes_;
    secretKeep_ = {};
  }
  void SetSecret(const std::string& text, std::chrono::milliseconds keep) override {
    SetText(text);
    secretKeep_ = keep;
  }
  const std::string& Text() const { return text_; }
  int Writes() const { return writes_; }
  // How long the last text stays, when it was a secret; zero otherwise.
  std::chrono::milliseconds SecretKeep() const { return secretKeep_; }

 private:
  std::string text_;
  int writes_ = 0;
  std::chrono::milliseconds secretKeep_{};
};

// The process's clipboard. Until InstallClipboard is called it is a
// RecordingClipboard. The caller keeps ownership of what it installs;
// nullptr restores the recorder.
Clipboard& CurrentClipboard();
void InstallClipboard(Clipboard* clipboard);

}  // namespace korvane::shell
