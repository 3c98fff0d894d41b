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

// Load pressed in the popup, to the command's end as the popup hears it,
// against the hand-written fill of the same values run in the page. Target:
// "ratio" of 3 or below. "round_trips" counts the host's requests that the
// extension answered, "messages" every message between them, per Load;
// where the time goes: "first_message_ms" from Load pressed to the host's
// first message (the host's start), "page_calls_ms" from the host's
// requests to their replies (the page library's work and the messaging
// through the tab); the rest is the host's own work and the end's message.
void BM_LoadUrlExtension(benchmark::State& state) {
  WithBrowser(state, [&state](BrowserDriver& driver) {
    const QJsonValue last = driver.Values().last();
    driver.Tell({{QStringLiteral("clear"), kClearInputs},
                 {QStringLiteral("hand"), HandWrittenFill(driver.Values())}});
    driver.Run("load");  // the first page call and the first host of the browser
    double ours = 0, bare = 0, inPage = 0, firstMessage = 0, pageCalls = 0;
    QJsonObject answer;
    for (auto _ : state) {
      answer = driver.Run("load");
      if (answer.value(QLatin1String("loaded")) != last ||
          answer.value(QLatin1String("handed")) != last)
        return state.SkipWithError("a fill did not reach the page");
      ours += Milliseconds(answer, "load_ms") / 1e3;
      bare += Milliseconds(answer, "hand_ms") / 1e3;
      inPage += Milliseconds(answer, "hand_page_ms");
      firstMessage += Milliseconds(answer, "first_message_ms");
      pageCalls += Milliseconds(answer, "page_ms");
      state.SetIterationTime(Milliseconds(answer, "load_ms") / 1e3);
    }
    ReportAgainstHandWritten(state, ours, bare);
    const double runs = static_cast<double>(state.iterations());
    state.counters["hand_in_page_ms"] = inPage / runs;
    state.counters["first_message_ms"] = firstMessage / runs;
    state.counters["page_calls_ms"] = pageCalls / runs;
    state.counters["round_trips"] = answer.value(QLatin1String("round_trips")).toDouble();
    state.counters["messages"] = answer.value(QLatin1String("messages")).toDouble();
  });
}
BENCHMARK(BM_LoadUrlExtension)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// A popup opened for the page's tab until the command it asks for has
// started: the popup's load (from its navigation's start), Load pressed to
// the background's connectNative, and from there to the host's first
// message. Target: under 100 ms.
void BM_PopupToCommand(benchmark::State& state) {
  WithBrowser(state, [&state](BrowserDriver& driver) {
    driver.Tell({{QStringLiteral("clear"), kClearInputs},
                 {QStringLiteral("hand"), HandWrittenFill(driver.Values())}});
    driver.Run("popup");
    double load = 0, click = 0, first = 0;
    for (auto _ : state) {
      const QJsonObject answer = driver.Run("popup");
      const double parts[] = {Milliseconds(answer, "popup_load_ms"),
                              Milliseconds(answer, "click_to_connect_ms"),
                              Milliseconds(answer, "connect_to_first_ms")};
      load += parts[0];
      click += parts[1];
      first += parts[2];
      state.SetIterationTime((parts[0] + parts[1] + parts[2]) / 1e3);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["popup_load_ms"] = load / runs;
    state.counters["click_to_connect_ms"] = click / runs;
    state.counters["connect_to_first_ms"] = first / runs;
    state.counters["popup_to_command_ms"] = (load + click + first) / runs;
  });
}
BENCHMARK(BM_PopupToCommand)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace
}  // namespace korvane::bench
#endif
