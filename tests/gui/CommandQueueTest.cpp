#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/ui/CommandQueue.h"
#include "platform/ui/Dialogs.h"

namespace korvane::ui {
namespace {

using ::testing::ElementsAre;

// Waits the way a page call does, in a nested event loop that holds back user
// input, while a timer inside it runs `during`. The loop goes on a while
// afterwards, so that anything wrongly started inside it shows.
void NestedPageCall(const std::function<void()>& during) {
  QEventLoop loop;
  QTimer::singleShot(0, &loop, [&] {
    during();
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
  });
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

class CommandQueueTest : public ::testing::Test {
 protected:
  CommandQueueTest() { InstallDialogs(&dialogs); }
  ~CommandQueueTest() override { InstallDialogs(nullptr); }

  // A command that logs its start and end, and in between waits like a page
  // call while `during` runs.
  CommandQueue::Command Logged(const std::string& name, std::function<void()> during = {}) {
    return [this, name, during] {
      log.push_back(name + " start");
      EXPECT_EQ(++depth, 1) << name << " started inside another command";
      EXPECT_EQ(queue.RunningName(), name);
      if (during) NestedPageCall(during);
      log.push_back(name + " end");
      --depth;
    };
  }

  void Ask(const std::string& name, std::function<void()> during = {}) {
    queue.RunCommand(name, Logged(name, std::move(during)));
  }

  // Turns the top-level event loop until the line is empty.
  void RunWaiting() {
    QDeadlineTimer deadline(5000);
    while ((queue.Running() || queue.Waiting() > 0) && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_FALSE(queue.Running());
    EXPECT_EQ(queue.Waiting(), 0u);
  }

  ScriptedDialogs dialogs;
  CommandQueue queue;
  std::vector<std::string> log;
  int depth = 0;
};

TEST_F(CommandQueueTest, ACommandAskedForDuringAPageCallRunsAfterTheRunningOneFromTheEventLoop) {
  for (const auto& [first, second] : {std::pair{"A", "B"}, std::pair{"B", "A"}}) {
    log.clear();
    Ask(first, [&, second = second] {
      EXPECT_TRUE(queue.Running());
      Ask(second);
    });
    // The first ended; the second waits for the event loop.
    EXPECT_THAT(log, ElementsAre(std::string(first) + " start", std::string(first) + " end"));
    EXPECT_FALSE(queue.Running());
    EXPECT_EQ(queue.Waiting(), 1u);

    RunWaiting();
    EXPECT_THAT(log, ElementsAre(std::string(first) + " start", std::string(first) + " end",
                                 std::string(second) + " start", std::string(second) + " end"));
  }
}

TEST_F(CommandQueueTest, WaitingCommandsRunInTheOrderAsked) {
  Ask("A", [&] {
    Ask("B", [&] { Ask("E"); });
    Ask("C");
    Ask("D");
  });
  // Asked from the top level while others wait: it goes behind them.
  Ask("late");
  RunWaiting();
  EXPECT_THAT(log, ElementsAre("A start", "A end", "B start", "B end", "C start", "C end",
                               "D start", "D end", "late start", "late end", "E start", "E end"));
}

TEST_F(CommandQueueTest, AFailingCommandIsReportedAndTheOnesAfterItStillRun) {
  Ask("A", [&] {
    queue.RunCommand("broken", [] { throw Error("The page is no longer available."); });
    queue.RunCommand("odd", [] { throw 42; });
    Ask("C");
  });
  RunWaiting();
  EXPECT_THAT(log, ElementsAre("A start", "A end", "C start", "C end"));
  ASSERT_EQ(dialogs.Shown().size(), 2u);
  EXPECT_EQ(dialogs.Shown()[0].caption, "Error");
  EXPECT_EQ(dialogs.Shown()[0].text, "The page is no longer available.");
  EXPECT_EQ(dialogs.Shown()[0].icon, Icon::Warning);
  EXPECT_EQ(dialogs.Shown()[1].text, "The command odd failed.");

  // Run at once, the error is reported the same way and RunCommand returns.
  EXPECT_NO_THROW(queue.RunCommand("direct", [] { throw Error("No page."); }));
  EXPECT_EQ(dialogs.Shown().back().text, "No page.");
  EXPECT_FALSE(queue.Running());
}

TEST_F(CommandQueueTest, APostedCommandStartsFromTheEventLoopNeverInsideTheCall) {
  EXPECT_TRUE(queue.PostCommand("A", Logged("A")));
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(queue.Waiting(), 1u);
  // Asked for at once afterwards, a command still goes behind the posted one.
  Ask("B");
  EXPECT_TRUE(log.empty());
  // Posted while one runs, it waits for that one like any other.
  queue.PostCommand("C", Logged("C", [&] { queue.PostCommand("D", Logged("D")); }));
  RunWaiting();
  EXPECT_THAT(log, ElementsAre("A start", "A end", "B start", "B end", "C start", "C end",
                               "D start", "D end"));
}

// A waiting command starts from a turn of its own, after the events posted
// before it: started inside their delivery, its page call's nested loop would
// hold back the posted events behind it (the web engine's wake-ups among
// them) for as long as it waits.
TEST_F(CommandQueueTest, EventsPostedBeforeACommandStartsAreDeliveredBeforeIt) {
  QObject receiver;
  const auto postMark = [&](const std::string& mark) {
    QMetaObject::invokeMethod(
        &receiver, [this, mark] { log.push_back(mark); }, Qt::QueuedConnection);
  };
  const CommandQueue::Command first = Logged("A", [] {});
  queue.PostCommand("A", [&] {
    first();
    postMark("posted as A ended");
  });
  queue.PostCommand("B", Logged("B", [] {}));
  postMark("posted after both were asked for");
  RunWaiting();
  EXPECT_THAT(log, ElementsAre("posted after both were asked for", "A start", "A end",
                               "posted as A ended", "B start", "B end"));
}

TEST_F(CommandQueueTest, RequestsBeyondTheCapAreDroppedAndTheLineStillRuns) {
  int ran = 0;
  Ask("A", [&] {
    for (std::size_t i = 0; i < CommandQueue::kMaxWaiting; ++i)
      EXPECT_TRUE(queue.PostCommand("P", [&] { ++ran; }));
    EXPECT_FALSE(queue.PostCommand("over", [&] { ran += 1000; }));
    EXPECT_FALSE(queue.RunCommand("over", [&] { ran += 1000; }));
    EXPECT_EQ(queue.Waiting(), CommandQueue::kMaxWaiting);
  });
  RunWaiting();
  EXPECT_EQ(ran, static_cast<int>(CommandQueue::kMaxWaiting));
  // Room again once the line has run.
  EXPECT_TRUE(queue.RunCommand("after", [&] { ++ran; }));
  EXPECT_EQ(ran, static_cast<int>(CommandQueue::kMaxWaiting) + 1);
}

}  // namespace
}  // namespace korvane::ui
