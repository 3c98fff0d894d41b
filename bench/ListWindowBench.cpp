// The saved-URL list window opened on a settings file of 10,000 sites.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>

#include "SettingsCorpus.h"
#include "app/SiteListModel.h"
#include "app/TfrmMain.h"
#include "settings/SettingsFile.h"
#include "support/TempEnvironment.h"

namespace korvane::bench {
namespace {

using Clock = std::chrono::steady_clock;

// From nothing to the list on screen: the window created and filled (every
// address read and sorted), shown and painted once. Target: under 300 ms.
void BM_ListWindow(benchmark::State& state) {
  test::TempEnvironment env;
  test::WriteTextFile(env.SettingsFile(), GenerateSettingsText(10000, 10));
  settings::SettingsStartup();
  int rows = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    {
      app::TfrmMain window([](QWidget*, const std::string&) {}, [](const QUrl&) { return true; });
      window.show();
      QApplication::processEvents();
      rows = window.Model().rowCount();
      state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    QApplication::processEvents();  // the closed window's deferred deletions, untimed
  }
  state.counters["rows"] = rows;
  settings::SettingsShutdown();
}

}  // namespace

BENCHMARK(BM_ListWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace korvane::bench
