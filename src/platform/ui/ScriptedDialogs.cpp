/*
 * Implements the dialogs that open no window. Each box takes its answer from one shared queue,
 * keeps a record in memory and, when a log path is set, appends an escaped tab-separated line to
 * that file. FromEnvironment seeds the log path and the queue, and QueueAnswers adds more. Every
 * asking box takes the next answer, whatever its kind, so a script must list answers in the order
 * the boxes appear. An exhausted queue yields nullopt, and each box turns that into its declining
 * answer.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/ui/Dialogs.h"

namespace korvane::ui {
namespace {

// Empty pieces are kept: "a,,b" gives "a", "", "b", and "a," gives "a" then "", because the loop
// runs once more when start equals the size.
std::vector<std::string> SplitAnswers(const std::string& list) {
  std::vector<std::string> answers;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    answers.push_back(list.substr(start, comma - start));
    start = comma + 1;
  }
  return answers;
}

// Keeps one box on one line of the log.
std::string Escape(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      // Backslashes are doubled so that a literal backslash followed by t stays distinct from an
      // escaped tab.
      case '\\':
        escaped += "\\\\";
        break;
      case '\t':
        escaped += "\\t";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\r':
        escaped += "\\r";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// Appends one line to the log. The boxes may show passwords, so a new log is
// readable by the user alone, and a symlink planted at its path is not
// followed. A log that cannot be written loses the line: the box itself still
// counts.
void AppendToLog(const std::string& path, std::string_view line) {
  // With O_APPEND each write lands at the file's current end, and the 0600 mode applies only when
  // the call creates the file.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  while (!line.empty()) {
    const ssize_t written = ::write(fd, line.data(), line.size());
    // A write interrupted by a signal is retried. A short write loops on the rest. Zero or any
    // other error gives up on the remaining bytes.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    line.remove_prefix(static_cast<std::size_t>(written));
  }
  ::close(fd);
}

// Only these five spellings count as Yes: "true", "1" or "OK" answer No.
bool IsYes(const std::string& answer) {
  return answer == "Yes" || answer == "yes" || answer == "YES" || answer == "Y" || answer == "y";
}

}  // namespace

ScriptedDialogs ScriptedDialogs::FromEnvironment() {
  ScriptedDialogs dialogs;
  // An empty KORVANE_UI_LOG leaves logPath_ empty, so Record writes no file.
  if (const char* log = std::getenv("KORVANE_UI_LOG")) dialogs.logPath_ = log;
  // An empty list queues nothing, rather than one empty answer.
  if (const char* answers = std::getenv("KORVANE_UI_ANSWERS"); answers && *answers) {
    dialogs.QueueAnswers(SplitAnswers(answers));
  }
  return dialogs;
}

void ScriptedDialogs::QueueAnswers(const std::vector<std::string>& answers) {
  answers_.insert(answers_.end(), answers.begin(), answers.end());
}

// The queue is never trimmed and nextAnswer_ only moves forward. Answers queued after it has run
// out therefore become the next ones.
std::optional<std::string> ScriptedDialogs::NextAnswer() {
  if (nextAnswer_ >= answers_.size()) return std::nullopt;
  return answers_[nextAnswer_++];
}

void ScriptedDialogs::Record(ShownBox box) {
  if (!logPath_.empty()) {
    std::string line =
        box.kind + '\t' + Escape(box.caption) + '\t' + Escape(box.text) + '\t' + Escape(box.answer);
    // Only file dialogs add the folder column, so their lines have five fields and all others
    // four.
    if (box.kind == "open" || box.kind == "save") line += '\t' + Escape(box.folder);
    AppendToLog(logPath_, line + '\n');
  }
  shown_.push_back(std::move(box));
}

void ScriptedDialogs::Message(const std::string& caption, const std::string& text, Icon icon) {
  Record({"message", caption, text, "OK", icon});
}

bool ScriptedDialogs::AskYesNo(const std::string& caption, const std::string& text, Icon icon) {
  // With no answer left this reads "No". Any answer not spelled as a yes, "OK" for one, also gives
  // No.
  bool yes = IsYes(NextAnswer().value_or("No"));
  Record({"yesno", caption, text, yes ? "Yes" : "No", icon});
  return yes;
}

std::optional<std::string> ScriptedDialogs::InputBox(const std::string& caption,
                                                     const std::string& prompt,
                                                     const std::string& initial, bool hidden) {
  (void)initial;
  // An empty scripted piece returns an empty string, not Cancel; only an exhausted queue cancels.
  // The initial text is neither returned nor logged.
  std::optional<std::string> answer = NextAnswer();
  Record(
      {hidden ? "hidden input" : "input", caption, prompt, answer.value_or("Cancel"), Icon::None});
  return answer;
}

std::optional<std::string> ScriptedDialogs::FileName(const char* kind, const std::string& caption,
                                                     const std::string& filter,
                                                     const std::string& startFolder) {
  std::optional<std::string> answer = NextAnswer();
  // The filter fills the record's text column, and the scripted answer is returned as the chosen
  // path.
  Record({kind, caption, filter, answer.value_or("Cancel"), Icon::None, startFolder});
  return answer;
}

std::optional<std::string> ScriptedDialogs::OpenFileName(const std::string& caption,
                                                         const std::string& filter,
                                                         const std::string& startFolder) {
  return FileName("open", caption, filter, startFolder);
}

std::optional<std::string> ScriptedDialogs::SaveFileName(const std::string& caption,
                                                         const std::string& filter,
                                                         const std::string& startFolder) {
  return FileName("save", caption, filter, startFolder);
}

std::optional<bool> ScriptedDialogs::AnswerForWindow(const std::string& caption) {
  // The optional compares unequal to "OK" when the queue is empty, so running out answers Cancel.
  // The match is case-sensitive, unlike IsYes.
  const bool ok = NextAnswer() == "OK";
  Record({"window", caption, "", ok ? "OK" : "Cancel", Icon::None});
  return ok;
}

}  // namespace korvane::ui
