#include "platform/ui/CommandQueue.h"

#include <QtGlobal>
#include <exception>
#include <utility>

#include "platform/ui/Dialogs.h"

namespace korvane::ui {
namespace {

void ReportError(const std::string& text) {
  try {
    CurrentDialogs().Message("Error", text, Icon::Warning);
  } catch (...) {
    // The box itself failed (out of memory): the error must not reach Qt.
    qCritical("%s", text.c_str());
  }
}

}  // namespace

CommandQueue::CommandQueue() {
  turn_.setSingleShot(true);
  turn_.setInterval(0);
  QObject::connect(&turn_, &QTimer::timeout, [this] { RunNext(); });
}

bool CommandQueue::RunCommand(std::string name, Command command) {
  if (!Enqueue(std::move(name), std::move(command))) return false;
  // With others waiting, a turn is already posted and this one goes behind.
  if (!running_ && waiting_.size() == 1) RunNext();
  return true;
}

bool CommandQueue::PostCommand(std::string name, Command command) {
  if (!Enqueue(std::move(name), std::move(command))) return false;
  // A running command posts the next turn when it ends; with others
  // waiting, one is posted already.
  if (!running_ && waiting_.size() == 1) PostNext();
  return true;
}

bool CommandQueue::Enqueue(std::string name, Command command) {
  if (waiting_.size() >= kMaxWaiting) {
    qWarning("Too many commands waiting: %s dropped.", name.c_str());
    return false;
  }
  waiting_.push_back({std::move(name), std::move(command)});
  return true;
}

void CommandQueue::RunNext() {
  if (running_ || waiting_.empty()) return;
  const Pending next = std::move(waiting_.front());
  waiting_.pop_front();
  running_ = true;
  runningName_ = next.name;
  Execute(next);
  running_ = false;
  runningName_.clear();
  if (!waiting_.empty()) PostNext();
}

// The next command starts from a fresh turn of the event loop, not from the
// stack of the one that just ended: the page's readings expire and pending
// deletions and repaints happen in between, and a long line never deepens the
// stack. The turn is a timer, never a posted event: a command's page call
// waits in a nested event loop, and one begun inside Qt's delivery of posted
// events could leave the web engine's own wake-up, a posted event too,
// undelivered, so that the page's answer waited out the call's time limit.
// Events posted before the turn are delivered before the command starts.
void CommandQueue::PostNext() {
  if (!turn_.isActive()) turn_.start();
}

void CommandQueue::Execute(const Pending& pending) {
  try {
    pending.command();
  } catch (const std::exception& error) {
    ReportError(error.what());
  } catch (...) {
    ReportError("The command " + pending.name + " failed.");
  }
}

CommandQueue& ProcessCommandQueue() {
  static CommandQueue queue;
  return queue;
}

}  // namespace korvane::ui
