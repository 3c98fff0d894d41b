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

void CommandQueue::RunCommand(std::string name, Command command) {
  waiting_.push_back({std::move(name), std::move(command)});
  // With others waiting, a turn is already posted and this one goes behind.
  if (running_ || waiting_.size() > 1) return;
  RunNext();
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
