// PageChannel over a transport whose answers arrive later through the event
// loop, as messages from a content script do: the nested wait, the time-out,
// the end of the page and the library's late installation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <deque>

#include "platform/Error.h"
#include "platform/html/PageChannel.h"

namespace korvane::html {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

// Answers each request from a script after `delay`; a request without a
// scripted answer is never answered.
class ScriptedTransport : public PageTransport {
 public:
  struct Answer {
    std::optional<QString> reply;  // none: the document has no library
  };
  std::deque<Answer> answers;
  std::vector<QString> requests;  // "call <args>", "install", "script <text>"
  std::chrono::milliseconds delay = 5ms;
  QUrl shown;
  bool gone = false;

  void StartCall(const QString& argsJson, CallHandler handler) override {
    requests.push_back(QStringLiteral("call ") + argsJson);
    AnswerLater([handler](const Answer& a) { handler(a.reply); });
  }
  void StartInstall(ValueHandler handler) override {
    requests.push_back(QStringLiteral("install"));
    AnswerLater([handler](const Answer&) { handler(true); });
  }
  void StartScript(const QString& script, quint32, ValueHandler handler) override {
    requests.push_back(QStringLiteral("script ") + script);
    AnswerLater([handler](const Answer& a) { handler(a.reply.value_or(QString())); });
  }
  bool Gone() const override { return gone; }
  void WakeWhenGone(QObject* receiver, std::function<void()> wake) override {
    watchers_.emplace_back(receiver, std::move(wake));
  }
  QUrl ShownAddress() const override { return shown; }
  bool EndRenderer() override { return false; }

  void GoAway() {
    gone = true;
    for (auto& [receiver, wake] : watchers_)
      if (receiver) wake();
  }

 private:
  void AnswerLater(std::function<void(const Answer&)> deliver) {
    if (answers.empty()) return;
    Answer answer = answers.front();
    answers.pop_front();
    QTimer::singleShot(delay, [deliver, answer] { deliver(answer); });
  }
  std::vector<std::pair<QPointer<QObject>, std::function<void()>>> watchers_;
};

struct Line {
  ScriptedTransport* transport;
  std::unique_ptr<PageChannel> channel;
};

Line MakeLine(std::chrono::milliseconds timeout = 2s) {
  auto transport = std::make_unique<ScriptedTransport>();
  ScriptedTransport* raw = transport.get();
  return {raw, std::make_unique<PageChannel>(std::move(transport), timeout)};
}

const QString kOk = QStringLiteral(R"({"wrote":0,"lost":0,"changed":[],"ok":"fine"})");

TEST(PageChannelTransportTest, AnAnswerThatComesLaterThroughTheEventLoopEndsTheWait) {
  Line line = MakeLine();
  line.transport->answers = {{kOk}};
  EXPECT_EQ(line.channel->Call(QStringLiteral("url"), {{"token", 3}}).toString(), "fine");
  ASSERT_EQ(line.transport->requests.size(), 1u);
  EXPECT_THAT(line.transport->requests[0].toStdString(),
              HasSubstr(R"("op":"url","releases":[],"token":3,"writes":[])"));
  EXPECT_EQ(line.channel->RoundTrips(), 1);
}

TEST(PageChannelTransportTest, ADocumentWithoutTheLibraryGetsItThenTheSameCallAgain) {
  Line line = MakeLine();
  line.channel->QueueWrite({{}, 1}, 0, 2, "v\"1");
  line.transport->answers = {{std::nullopt}, {QString()}, {kOk}};
  EXPECT_EQ(line.channel->Call(QStringLiteral("check"), {}).toString(), "fine");
  const auto& requests = line.transport->requests;
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[1], "install");
  // The writes travel with the call, and again with its repetition.
  EXPECT_EQ(requests[0], requests[2]);
  EXPECT_THAT(requests[2].toStdString(), HasSubstr(R"("writes":[[[],1,0,[2,"v\"1"]]])"));
}

TEST(PageChannelTransportTest, NoAnswerWithinTheTimeOutThrowsAndALateAnswerIsDropped) {
  Line line = MakeLine(50ms);
  line.transport->delay = 300ms;
  line.transport->answers = {{kOk}};
  try {
    line.channel->Call(QStringLiteral("url"), {});
    FAIL() << "no time-out";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "The page did not answer within 0.05 seconds.");
  }
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 400) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  // A new call is answered by its own answer, not by the late one.
  line.transport->delay = 5ms;
  line.transport->answers = {{kOk}};
  EXPECT_EQ(line.channel->Call(QStringLiteral("url"), {}).toString(), "fine");
}

TEST(PageChannelTransportTest, APageThatGoesDuringTheWaitEndsItAtOnce) {
  Line line = MakeLine(10s);
  QTimer::singleShot(20ms, [&] { line.transport->GoAway(); });
  QElapsedTimer clock;
  clock.start();
  EXPECT_THROW(line.channel->Call(QStringLiteral("url"), {}), PageGoneError);
  EXPECT_LT(clock.elapsed(), 2000);
  // Then no request starts at all, and queued writes are reported lost.
  line.channel->QueueWrite({{}, 1}, 0, 0, "x");
  EXPECT_THROW(line.channel->Call(QStringLiteral("url"), {}), PageGoneError);
  EXPECT_THROW(line.channel->Flush(), Error);
  EXPECT_EQ(line.transport->requests.size(), 1u);
}

TEST(PageChannelTransportTest, TheTopAddressIsTheOneShownOnceTheDocumentIsAtIt) {
  const struct {
    const char* shown;
    const char* document;
    const char* confirmed;  // nullptr: refused
  } cases[] = {
      {"https://a.example/p?q=1", "https://a.example/p?q=1", "https://a.example/p?q=1"},
      {"https://a.example/p#top", "https://a.example/p#other", "https://a.example/p#top"},
      {"https://a.example/a b", "https://a.example/a%20b", "https://a.example/a%20b"},
      {"https://a.example/next", "https://a.example/before", nullptr},
      {"https://bank.example/", "https://a.example/", nullptr},
  };
  for (const auto& c : cases) {
    Line line = MakeLine();
    line.transport->shown = QUrl(QString::fromLatin1(c.shown));
    if (c.confirmed) {
      EXPECT_EQ(line.channel->ConfirmedTopAddress(c.document), c.confirmed) << c.shown;
    } else {
      EXPECT_THROW(line.channel->ConfirmedTopAddress(c.document), Error) << c.shown;
    }
  }
}

}  // namespace
}  // namespace korvane::html
