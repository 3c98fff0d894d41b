// The line to one tab: requests under ids, replies matched to them, and the
// end of the tab waking whatever waits.
#include <gtest/gtest.h>

#include <QJsonObject>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "native_host/TabLink.h"
#include "platform/Error.h"

namespace korvane::native_host {
namespace {

// Stands in for the host's output: it records each message the link hands over and reports
// writable as the result of the send.
struct Recorder {
  std::vector<QJsonObject> sent;
  bool writable = true;
  TabLink::Sender Sender() {
    return [this](const QJsonObject& message) {
      sent.push_back(message);
      return writable;
    };
  }
};

TEST(TabLinkTest, RepliesReachTheirOwnRequestOnceAndStrayOnesAreDropped) {
  Recorder out;
  TabLink link(out.Sender(), QUrl("https://example.org/a"));
  std::vector<std::string> answers;
  auto keep = [&](const char* name) {
    return [&answers, name](std::optional<QString> reply) {
      answers.push_back(std::string(name) + "=" +
                        (reply ? reply->toStdString() : std::string("null")));
    };
  };
  // Ids are given out from 1 upward, one per request. The extra fields sit next to type and id,
  // and an empty set gives just type and id.
  link.Request("call", {{"args", "{}"}}, keep("first"));
  link.Request("install", {}, keep("second"));
  ASSERT_EQ(out.sent.size(), 2u);
  EXPECT_EQ(out.sent[0], (QJsonObject{{"type", "call"}, {"id", 1}, {"args", "{}"}}));
  EXPECT_EQ(out.sent[1], (QJsonObject{{"type", "install"}, {"id", 2}}));

  // Only the first reply to id 2 and the reply to id 1 may reach a callback. A second reply to 2,
  // the unknown id 99, and ids 0 and -1 (never given out) are dropped. A reply of nullopt reaches
  // its callback as no text.
  const struct {
    std::int64_t id;
    std::optional<QString> reply;
  } replies[] = {
      {2, std::nullopt},      // out of order
      {2, QString("again")},  // answered already
      {99, QString("never asked")},
      {0, QString("none")},
      {-1, QString("none")},
      {1, QString("ok")},
  };
  for (const auto& r : replies) link.Deliver(r.id, r.reply);
  // The order shows that callbacks run when their reply is delivered, not in the order of the
  // requests.
  EXPECT_EQ(answers, (std::vector<std::string>{"second=null", "first=ok"}));
}

TEST(TabLinkTest, TheTabsEndWakesLiveWaitsAndRefusesNewRequests) {
  // The tab's end comes either from SetGone or from a send the sender reports as failed, and both
  // ways must leave the same state.
  for (const bool byWriteFailure : {false, true}) {
    SCOPED_TRACE(byWriteFailure ? "a write that fails" : "the tab closed");
    Recorder out;
    TabLink link(out.Sender(), QUrl("https://example.org/"));
    int woken = 0, late = 0;
    QObject alive;
    auto gone = std::make_unique<QObject>();
    link.WakeWhenGone(&alive, [&] { ++woken; });
    link.WakeWhenGone(gone.get(), [&] { ++late; });
    // The watched object is destroyed before the tab ends, so its callback must never run.
    gone.reset();  // its wait ended before the tab did
    bool answered = false;
    link.Request("call", {}, [&](std::optional<QString>) { answered = true; });
    if (byWriteFailure) {
      out.writable = false;
      // A single failed write must be enough to mark the link gone.
      EXPECT_FALSE(link.Send({{"type", "status"}, {"text", ""}}));
    } else {
      link.SetGone();
    }
    EXPECT_TRUE(link.Gone());
    EXPECT_EQ(woken, 1);
    EXPECT_EQ(late, 0);
    // A second SetGone must wake nothing again.
    link.SetGone();
    EXPECT_EQ(woken, 1) << "woken once";
    // A request still waiting at the end is never answered, even by a reply with its id.
    link.Deliver(1, QString("too late"));
    EXPECT_FALSE(answered);
    const std::size_t sent = out.sent.size();
    EXPECT_THROW(link.Request("call", {}, [](std::optional<QString>) {}), PageGoneError);
    EXPECT_FALSE(link.Send({{"type", "status"}, {"text", ""}}));
    EXPECT_EQ(out.sent.size(), sent) << "nothing goes out once the tab is gone";
  }
}

}  // namespace
}  // namespace korvane::native_host
