#include "platform/ui/CommandQueue.h"

#include <QMetaObject>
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
// stack.
void CommandQueue::PostNext() {
  QMetaObject::invokeMethod(
      &turns_, [this] { RunNext(); }, Qt::QueuedConnection);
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
