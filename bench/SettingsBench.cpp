// Loading, saving and looking up sites in a settings file of realistic size.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <pugixml.hpp>
#include <random>

#include "SettingsCorpus.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Dialogs.h"
#include "settings/SettingsDocument.h"
#include "settings/SettingsFile.h"
#include "settings/SiteLookup.h"
#include "support/TempEnvironment.h"

namespace korvane::bench {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

// A settings store started on a generated file in a temp folder.
class LoadedStore {
 public:
  LoadedStore(int sites, int inputsPerSite) : text_(GenerateSettingsText(sites, inputsPerSite)) {
    test::WriteTextFile(env_.SettingsFile(), text_);
    settings::SettingsStartup();
  }
  ~LoadedStore() { settings::SettingsShutdown(); }
  const std::string& Text() const { return text_; }
  const test::TempEnvironment& Env() const { return env_; }

 private:
  test::TempEnvironment env_;
  std::string text_;
};

// LoadSettings against a bare pugixml parse of the same bytes, measured in
// the same run. Target: ratio under 1.3.
void BM_LoadSettings(benchmark::State& state) {
  LoadedStore store(10000, 10);
  double ours = 0, bare = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    settings::LoadSettings();
    auto middle = Clock::now();
    pugi::xml_document doc;
    doc.load_buffer(store.Text().data(), store.Text().size(), settings::ParseFlags());
    benchmark::DoNotOptimize(doc.first_child());
    ours += Seconds(middle - start);
    bare += Seconds(Clock::now() - middle);
    state.SetIterationTime(Seconds(middle - start));
  }
  state.counters["ratio"] = ours / bare;
  state.counters["file_MB"] = static_cast<double>(store.Text().size()) / 1e6;
}
BENCHMARK(BM_LoadSettings)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

// SaveSettings (atomic, synced) against a bare save to memory plus one write
// and sync of the same bytes in the same folder. Target: ratio under 2.
void BM_SaveSettings(benchmark::State& state) {
  LoadedStore store(10000, 10);
  const std::string plainPath = shell::FolderOf(settings::SettingsPath) + "plain.xml";
  double ours = 0, bare = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    settings::SaveSettings();
    auto middle = Clock::now();
    std::string bytes = settings::SerializeDocument(*settings::SettingsDoc);
    int fd = ::open(plainPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
    ::fsync(fd);
    ::close(fd);
    ours += Seconds(middle - start);
    bare += Seconds(Clock::now() - middle);
    state.SetIterationTime(Seconds(middle - start));
  }
  state.counters["ratio"] = ours / bare;
}
BENCHMARK(BM_SaveSettings)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

// Exact lookups of existing addresses; the argument is the number of sites.
void BM_FindSiteExact(benchmark::State& state) {
  const int sites = static_cast<int>(state.range(0));
  LoadedStore store(sites, 1);
  std::vector<std::string> urls;
  std::mt19937 random(42);
  for (int i = 0; i < 1024; ++i) urls.push_back(SiteUrl(static_cast<int>(random() % sites)));
  settings::FindSite(urls[0], false, false);  // builds the index once
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(settings::FindSite(urls[next++ & 1023], false, false));
  }
}
BENCHMARK(BM_FindSiteExact)->Arg(100)->Arg(1000)->Arg(10000);

// Addresses with another query: no exact record, served by the default
// record of the address before "?" (every fifth site has one).
void BM_FindSiteDefault(benchmark::State& state) {
  const int sites = static_cast<int>(state.range(0));
  LoadedStore store(sites, 1);
  std::vector<std::string> urls;
  for (int i = 0; i < 1024; ++i) {
    std::string url = SiteUrl((i * 5) % sites);
    urls.push_back(url.substr(0, url.find('?')) + "?other=" + std::to_string(i));
  }
  settings::FindSite(urls[0], false, true);
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(settings::FindSite(urls[next++ & 1023], false, true));
  }
}
BENCHMARK(BM_FindSiteDefault)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace
}  // namespace korvane::bench
