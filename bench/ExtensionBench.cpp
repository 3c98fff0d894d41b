// The browser extension with the real native host in headless Chromium,
// driven by tests/browser/extension-bench.mjs (node and puppeteer-core, as
// the browser tests drive it): a new host per command, as the browser
// starts it. The driver answers times measured in the browser; the scripts
// compared with are this program's own.
#ifdef KORVANE_BENCH_QT
#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <stdexcept>
#include <string>
#include <utility>

#include "HandWrittenRatio.h"
#include "WebBenchSupport.h"

namespace korvane::bench {
namespace {

const QString kDriver = QStringLiteral(KORVANE_SOURCE_DIR "/tests/browser/extension-bench.mjs");

QString ChromiumProgram() {
  const QString chosen = qEnvironmentVariable("KORVANE_CHROMIUM");
  return chosen.isEmpty() ? QStringLiteral("/usr/bin/chromium") : chosen;
}

// Why the extension's benchmarks cannot run here; empty when they can.
std::string WhyNoBrowser() {
  if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
    return "node is not installed: the extension's benchmarks drive Chromium through it";
  if (!QFileInfo(ChromiumProgram()).isExecutable())
    return "Chromium is not installed (" + ChromiumProgram().toStdString() +
           "; KORVANE_CHROMIUM names another)";
  if (!QFileInfo::exists(
          QStringLiteral(KORVANE_SOURCE_DIR "/tests/browser/node_modules/puppeteer-core")))
    return "puppeteer-core is missing: run scripts/setup.sh (npm ci in tests/browser)";
  return {};
}

// The driver's process: one JSON object a line each way. Its end of input
// closes the browser.
class BrowserDriver {
 public:
  BrowserDriver() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KORVANE_BUILD_DIR"), QStringLiteral(KORVANE_BUILD_DIR));
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStandardPaths::findExecutable(QStringLiteral("node")), {kDriver});
    const QJsonObject ready = Answer(60000);
    values_ = ready.value(QLatin1String("values")).toArray();
    if (values_.isEmpty()) throw std::runtime_error("the driver saved no values");
  }
  BrowserDriver(const BrowserDriver&) = delete;
  BrowserDriver& operator=(const BrowserDriver&) = delete;
  ~BrowserDriver() {
    process_.closeWriteChannel();
    if (!process_.waitForFinished(20000)) process_.kill();
    process_.waitForFinished(5000);
  }

  // The saved values, in the order of the page's inputs.
  const QJsonArray& Values() const { return values_; }
  void Tell(const QJsonObject& request) {
    process_.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
  }
  // One run in the browser; throws when it failed.
  QJsonObject Run(const char* what) {
    Tell({{QStringLiteral("run"), QString::fromLatin1(what)}});
    QJsonObject answer = Answer(60000);
    const QString error = answer.value(QLatin1String("error")).toString();
    if (!error.isEmpty()) throw std::runtime_error("the command failed: " + error.toStdString());
    return answer;
  }

 private:
  QJsonObject Answer(int milliseconds) {
    while (!process_.canReadLine())
      if (!process_.waitForReadyRead(milliseconds))
        throw std::runtime_error("the browser's driver gave no answer");
    const QJsonObject answer = QJsonDocument::fromJson(process_.readLine()).object();
    if (answer.contains(QLatin1String("failed")))
      throw std::runtime_error("the browser's driver failed: " +
                               answer.value(QLatin1String("failed")).toString().toStdString());
    return answer;
  }

  QProcess process_;
  QJsonArray values_;
};

double Milliseconds(const QJsonObject& answer, const char* name) {
  return answer.value(QLatin1String(name)).toDouble();
}

// Runs `body` with a driver, or skips with the reason it cannot.
template <typename Body>
void WithBrowser(benchmark::State& state, Body body) {
  if (const std::string why = WhyNoBrowser(); !why.empty()) return state.SkipWithError(why.c_str());
  try {
    BrowserDriver driver;
    body(driver);
  } catch (const std::exception& error) {
    state.SkipWithError(error.what());
  }
}

// The sums of a series of Loads in milliseconds, each checked to have
// reached the page, as the hand-written fill after it.
struct LoadSeries {
  explicit LoadSeries(QJsonValue expected) : lastValue(std::move(expected)) {}
  void Add(const QJsonObject& answer) {
    if (answer.value(QLatin1String("loaded")) != lastValue ||
        answer.value(QLatin1String("handed")) != lastValue)
      throw std::runtime_error("a fill did not reach the page");
    load += Milliseconds(answer, "load_ms");
    hand += Milliseconds(answer, "hand_ms");
    handInPage += Milliseconds(answer, "hand_page_ms");
    firstMessage += Milliseconds(answer, "first_message_ms");
    pageCalls += Milliseconds(answer, "page_ms");
    ++runs;
    last = answer;
  }

  QJsonValue lastValue;
  double load = 0, hand = 0, handInPage = 0, firstMessage = 0, pageCalls = 0, runs = 0;
  QJsonObject last;
};

constexpr int kColdLoads = 15;

// Load pressed in the popup, to the command's end as the popup hears it,
// against the hand-written fill of the same values run in the page. Target:
// "ratio" of 3 or below. An open popup keeps its next command's host
// started; "cold_ms" and "cold_ratio" are a Load asked for with no popup
// open (as the shortcuts ask), whose host starts with it. "round_trips"
// counts the host's requests that the extension answered, "messages" every
// message between them, per Load. Where the time goes: "first_message_ms"
// from Load asked for to the host's first message (with the host's start
// when cold), "page_calls_ms" from the host's requests to their replies
// (the page library's work and the messaging through the tab); the rest is
// the host's own work and the end's message.
void BM_LoadUrlExtension(benchmark::State& state) {
  WithBrowser(state, [&state](BrowserDriver& driver) {
    driver.Tell({{QStringLiteral("clear"), kClearInputs},
                 {QStringLiteral("hand"), HandWrittenFill(driver.Values())}});
    driver.Run("load");  // the first page call and the first host of the browser
    LoadSeries popup(driver.Values().last());
    for (auto _ : state) {
      const QJsonObject answer = driver.Run("load");
      popup.Add(answer);
      state.SetIterationTime(Milliseconds(answer, "load_ms") / 1e3);
    }
    ReportAgainstHandWritten(state, popup.load / 1e3, popup.hand / 1e3);
    state.counters["hand_in_page_ms"] = popup.handInPage / popup.runs;
    state.counters["first_message_ms"] = popup.firstMessage / popup.runs;
    state.counters["page_calls_ms"] = popup.pageCalls / popup.runs;
    state.counters["round_trips"] = popup.last.value(QLatin1String("round_trips")).toDouble();
    state.counters["messages"] = popup.last.value(QLatin1String("messages")).toDouble();

    LoadSeries cold(driver.Values().last());
    for (int run = 0; run < kColdLoads; ++run) cold.Add(driver.Run("cold"));
    state.counters["cold_ms"] = cold.load / cold.runs;
    state.counters["cold_ratio"] = cold.load / cold.hand;
    state.counters["cold_first_message_ms"] = cold.firstMessage / cold.runs;
  });
}
BENCHMARK(BM_LoadUrlExtension)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// A popup opened for the page's tab, no other open, until the command it
// asks for has started: the popup's load (from its navigation's start),
// then Load pressed, as soon as it has loaded, to the host's first message.
// The host was started as the popup opened ("started_before_click_ms"
// earlier). Target: "popup_to_command_ms" under 100 ms.
void BM_PopupToCommand(benchmark::State& state) {
  WithBrowser(state, [&state](BrowserDriver& driver) {
    driver.Tell({{QStringLiteral("clear"), kClearInputs},
                 {QStringLiteral("hand"), HandWrittenFill(driver.Values())}});
    driver.Run("popup");
    double load = 0, click = 0, ahead = 0;
    for (auto _ : state) {
      const QJsonObject answer = driver.Run("popup");
      const double popupLoad = Milliseconds(answer, "popup_load_ms");
      const double clickToFirst = Milliseconds(answer, "click_to_first_ms");
      load += popupLoad;
      click += clickToFirst;
      ahead += Milliseconds(answer, "started_before_click_ms");
      state.SetIterationTime((popupLoad + clickToFirst) / 1e3);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["popup_load_ms"] = load / runs;
    state.counters["click_to_first_ms"] = click / runs;
    state.counters["started_before_click_ms"] = ahead / runs;
    state.counters["popup_to_command_ms"] = (load + click) / runs;
  });
}
BENCHMARK(BM_PopupToCommand)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace
}  // namespace korvane::bench
#endif
