// FillPage against the in-memory page: the cost of the form engine itself,
// without a browser, as the settings document grows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "SettingsCorpus.h"
#include "fakes/FakeDocument.h"
#include "formfill/PageFill.h"
#include "settings/SettingsFile.h"
#include "settings/SiteLookup.h"
#include "support/TempEnvironment.h"

namespace korvane::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPageInputs = 50;
constexpr int kOtherSiteInputs = 5;

double Seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

// The page of the last site record (the one a scan in document order would
// reach last): one text input per input record of the site, in a form whose
// action completes the records' keys. Fresh per fill, so every fill writes.
std::shared_ptr<fakes::FakeDocument> MakePage(const std::string& url) {
  auto page = std::make_shared<fakes::FakeDocument>(url, nullptr);
  for (int i = 0; i < kPageInputs; ++i) {
    const std::string field = "field" + std::to_string(i);
    page->AddInput({.id = field, .name = field, .formAction = "login.php"});
  }
  return page;
}

// The argument is the number of site records in the settings file. Reports
// the time per input of the whole fill and, apart, the one FindSite it makes.
void BM_FillPageInMemory(benchmark::State& state) {
  const int sites = static_cast<int>(state.range(0));
  const int target = sites - 1;
  test::TempEnvironment env;
  test::WriteTextFile(env.SettingsFile(),
                      GenerateSettingsText(sites, kOtherSiteInputs, target, kPageInputs));
  settings::SettingsStartup();
  const std::string url = SiteUrl(target);
  settings::FindSite(url, false, true);  // builds the site index once

  double fill = 0, findSite = 0;
  for (auto _ : state) {
    std::shared_ptr<fakes::FakeDocument> page = MakePage(url);
    const auto start = Clock::now();
    benchmark::DoNotOptimize(settings::FindSite(url, false, true));
    const auto middle = Clock::now();
    formfill::FillPage(page, false);
    const auto end = Clock::now();
    findSite += Seconds(middle - start);
    fill += Seconds(end - middle);
    state.SetIterationTime(Seconds(end - middle));
    if (page->Elements().back()->CurrentValue().empty()) state.SkipWithError("no value was put in");
  }
  const double fills = static_cast<double>(state.iterations());
  state.counters["per_input_us"] = fill / fills / kPageInputs * 1e6;
  state.counters["find_site_us"] = findSite / fills * 1e6;
  state.counters["sites"] = sites;
  settings::SettingsShutdown();
}
BENCHMARK(BM_FillPageInMemory)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvane::bench
