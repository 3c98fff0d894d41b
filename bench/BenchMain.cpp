// main() of korvane_bench: Google Benchmark's, with a QApplication around
// the runs for the benchmarks that drive QtWebEngine.
#include <benchmark/benchmark.h>

#ifdef KORVANE_BENCH_QT
#include <QApplication>
#include <QtGlobal>
#endif

namespace {

#ifdef KORVANE_BENCH_QT
void SetDefault(const char* name, const char* value) {
  if (qEnvironmentVariableIsEmpty(name)) qputenv(name, value);
}
#endif

int RunBenchmarks() {
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
#ifdef KORVANE_BENCH_QT
  // As the e2e tests run: no display, no sandbox (runs as root), no GPU.
  SetDefault("QT_QPA_PLATFORM", "offscreen");
  SetDefault("QTWEBENGINE_DISABLE_SANDBOX", "1");
  SetDefault("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
#endif
  return RunBenchmarks();
}
