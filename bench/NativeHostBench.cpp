// The native host as the browser starts it for every command: a new
// process, whose first answer the extension waits for.
#ifdef KORVANE_BENCH_QT
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <chrono>
#include <stdexcept>
#include <string>

#include "native_host/MessageFraming.h"

namespace korvane::bench {
namespace {

using Clock = std::chrono::steady_clock;

// Starts the host, sends {"type":"hello"} and waits for its whole answer.
// Answers the time from the start of the process to that answer.
double HostStartToFirstAnswer(const QProcessEnvironment& environment) {
  QProcess host;
  host.setProcessEnvironment(environment);
  const auto start = Clock::now();
  host.start(QStringLiteral(KORVANE_NATIVE_HOST), {QStringLiteral("chrome-extension://bench/")});
  const std::string hello = native_host::Frame(R"({"type":"hello"})");
  host.write(hello.data(), static_cast<qint64>(hello.size()));
  native_host::MessageReader reader;
  for (;;) {
    if (!host.waitForReadyRead(5000)) throw std::runtime_error("the host gave no answer");
    const QByteArray bytes = host.readAllStandardOutput();
    reader.Append(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    const native_host::ReadResult answer = reader.Next();
    if (!answer.error.empty()) throw std::runtime_error(answer.error);
    if (answer.status == native_host::ReadStatus::Message) break;
  }
  const auto end = Clock::now();
  host.closeWriteChannel();
  if (!host.waitForFinished(5000)) host.kill();
  return std::chrono::duration<double>(end - start).count();
}

// Target: under 300 ms from the host's process start to its first answer.
void BM_NativeHostStart(benchmark::State& state) {
  try {
    QTemporaryDir scratch;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KORVANE_NATIVE_HOST_LOG"), scratch.filePath("host.log"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), scratch.filePath("config"));
    environment.insert(QStringLiteral("KORVANE_REGISTRY_ROOT"), scratch.filePath("registry"));
    double total = 0;
    for (auto _ : state) {
      const double seconds = HostStartToFirstAnswer(environment);
      total += seconds;
      state.SetIterationTime(seconds);
    }
    state.counters["first_answer_ms"] = total / static_cast<double>(state.iterations()) * 1e3;
  } catch (const std::exception& error) {
    state.SkipWithError(error.what());
  }
}
BENCHMARK(BM_NativeHostStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace korvane::bench
#endif
