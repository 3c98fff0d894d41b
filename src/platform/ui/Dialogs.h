#pragma once

#include <optional>
#include <string>
#include <vector>

// Message boxes and the small dialogs that ask the user one thing.
namespace korvane::ui {

inline constexpr const char* kAppTitle = "IE Korvane";

enum class Icon { None, Warning, Question, Information };

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // True for dialogs that open real windows; the environment's scripted
  // dialogs take their place (see CurrentDialogs).
  virtual bool OpensWindows() const { return false; }
  // A box with an OK button only.
  virtual void Message(const std::string& caption, const std::string& text, Icon icon) = 0;
  // A box with Yes and No; true for Yes.
  virtual bool AskYesNo(const std::string& caption, const std::string& text, Icon icon) = 0;
  // A one-line text prompt; nullopt on Cancel. With `hidden` the text shows
  // as dots, as a password input shows it.
  virtual std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                              const std::string& initial, bool hidden = false) = 0;
  // File choosers starting in `startFolder`; nullopt on Cancel. `filter` is in
  // Qt's form, "XML files (*.xml);;All files (*)" ("*.*" would hide names
  // without a dot). Open accepts an existing file only; Save asks before
  // overwriting one.
  virtual std::optional<std::string> OpenFileName(const std::string& caption,
                                                  const std::string& filter,
                                                  const std::string& startFolder) = 0;
  virtual std::optional<std::string> SaveFileName(const std::string& caption,
                                                  const std::string& filter,
                                                  const std::string& startFolder) = 0;
  // A window of the product's own (the options dialog) answered in place of
  // a person: true for OK, false for Cancel. Dialogs that open windows answer
  // nothing (nullopt): the person does, in the window.
  virtual std::optional<bool> AnswerForWindow(const std::string& caption) {
    (void)caption;
    return std::nullopt;
  }
};

// The process's dialogs: whatever was installed with InstallDialogs, else
// ScriptedDialogs. When KORVANE_UI_LOG or KORVANE_UI_ANSWERS is set, installed
// dialogs that open windows are passed over for the scripted ones, so that
// tests and automation never wait on a window.
Dialogs& CurrentDialogs();
// The caller keeps ownership; nullptr returns to the default choice above.
void InstallDialogs(Dialogs* dialogs);
// True when the environment asks for scripted dialogs.
bool ScriptedByEnvironment();

// The plain message box: application title as caption, OK.
void ShowMessage(const std::string& text);

// One box as shown, for logs and test recorders.
struct ShownBox {
  std::string kind;  // "message", "yesno", "input", "hidden input", "open", "save", "window"
  std::string caption;
  std::string text;    // the file dialogs' filter
  std::string answer;  // "OK", "Yes", "No", "Cancel" or the text given
  Icon icon = Icon::None;
  std::string folder = {};  // the file dialogs' start folder
};

// Dialogs that open no window. Every box is kept in Shown() and, when
// KORVANE_UI_LOG names a file, appended to it as one tab-separated line
// (kind, caption, text, answer, and for file dialogs the start folder; tabs
// and line breaks escaped as \t, \n).
// Boxes that ask take the next answer from the queue (seeded from the
// comma-separated KORVANE_UI_ANSWERS), or Cancel/No once it has run out.
class ScriptedDialogs : public Dialogs {
 public:
  // Reads KORVANE_UI_LOG and KORVANE_UI_ANSWERS.
  static ScriptedDialogs FromEnvironment();
  ScriptedDialogs() = default;

  void QueueAnswers(const std::vector<std::string>& answers);
  const std::vector<ShownBox>& Shown() const { return shown_; }
  void ClearShown() { shown_.clear(); }

  void Message(const std::string& caption, const std::string& text, Icon icon) override;
  bool AskYesNo(const std::string& caption, const std::string& text, Icon icon) override;
  std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                      const std::string& initial, bool hidden = false) override;
  std::optional<std::string> OpenFileName(const std::string& caption, const std::string& filter,
                                          const std::string& startFolder) override;
  std::optional<std::string> SaveFileName(const std::string& caption, const std::string& filter,
                                          const std::string& startFolder) override;
  // "OK" answers OK; anything else, or no answer left, Cancel.
  std::optional<bool> AnswerForWindow(const std::string& caption) override;

 private:
  std::optional<std::string> FileName(const char* kind, const std::string& caption,
                                      const std::string& filter, const std::string& startFolder);
  std::optional<std::string> NextAnswer();
  void Record(ShownBox box);

  std::vector<std::string> answers_;
  std::size_t nextAnswer_ = 0;
  std::vector<ShownBox> shown_;
  std::string logPath_;
};

}  // namespace korvane::ui
