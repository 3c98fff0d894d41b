#pragma once

#include <QTimer>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>

namespace korvane::ui {

// Runs the process's commands (the bar's buttons, the editor's dialogs) one at
// a time, on the GUI thread. A command that calls into a page waits in a
// nested event loop, and a timer or page signal handled there may ask for
// another command: that one waits in line and starts from the event loop once
// the running one has ended, never inside it. Waiting commands run in the
// order asked, one per turn of the event loop, so readings taken by one
// command have expired when the next starts. A turn is a timer: a waiting
// command never starts inside Qt's delivery of posted events, so the events
// posted before it (the web engine's own wake-ups among them) are delivered
// first and are never held under its page calls.
//
// Errors: the queue is every command's top-level handler, so commands need no
// catch of their own. An exception that leaves a command ends that command
// only: its text is shown in a warning box captioned "Error" (through
// CurrentDialogs(), while the command still counts as running, so nothing
// starts under the box), and the commands after it run as usual. Nothing
// escapes into Qt's event loop, and RunCommand never throws a command's error.
//
// The line is capped: a page that asks for commands in a loop must not pile
// up work for minutes. Requests beyond kMaxWaiting waiting commands are
// dropped.
class CommandQueue {
 public:
  using Command = std::function<void()>;

  static constexpr std::size_t kMaxWaiting = 64;

  CommandQueue();

  // Runs `command` at once when no command is running and none is waiting,
  // else puts it at the end of the line. `name` names it in diagnostics.
  // False when the line was full and the command dropped. For requests made
  // from user input; one handled inside a posted event or an engine
  // callback uses PostCommand, whose command starts from a turn of its own.
  bool RunCommand(std::string name, Command command);
  // Puts `command` at the end of the line; it starts from the event loop,
  // never inside this call. For requests made where waiting is impossible:
  // a page's call into C++ waits for its answer, and a command run inside it
  // could never call back into that page. False when dropped.
  bool PostCommand(std::string name, Command command);

  bool Running() const { return running_; }
  // The running command's name; empty when none runs.
  const std::string& RunningName() const { return runningName_; }
  std::size_t Waiting() const { return waiting_.size(); }

 private:
  struct Pending {
    std::string name;
    Command command;
  };

  bool Enqueue(std::string name, Command command);
  void RunNext();
  void PostNext();
  static void Execute(const Pending& pending);

  std::deque<Pending> waiting_;
  bool running_ = false;
  std::string runningName_;
  // The next turn: a zero-time timer, dropped with the queue.
  QTimer turn_;
};

// The queue the whole process shares.
CommandQueue& ProcessCommandQueue();

}  // namespace korvane::ui
