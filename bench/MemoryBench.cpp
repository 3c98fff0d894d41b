// Peak memory of loading a 10 MB settings file, counted allocation by
// allocation: every operator new and every pugixml allocation goes through
// the counters below.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <pugixml.hpp>

#include "SettingsCorpus.h"
#include "settings/SettingsFile.h"
#include "settings/SiteLookup.h"
#include "support/TempEnvironment.h"

namespace {

std::atomic<long long> liveBytes{0};
std::atomic<long long> peakBytes{0};

void* CountedAllocate(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block != nullptr) {
    long long now = liveBytes += static_cast<long long>(malloc_usable_size(block));
    long long peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
  }
  return block;
}

// Out of line: inlined into operator delete, GCC would take std::free for a
// mismatched pair.
[[gnu::noinline]] void CountedFree(void* block) {
  if (block == nullptr) return;
  liveBytes -= static_cast<long long>(malloc_usable_size(block));
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* block = CountedAllocate(size)) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void operator delete(void* block) noexcept {
  CountedFree(block);
}
void operator delete[](void* block) noexcept {
  CountedFree(block);
}
void operator delete(void* block, std::size_t) noexcept {
  CountedFree(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  CountedFree(block);
}

namespace korvane::bench {
namespace {

// Peak bytes held while a 10 MB file is loaded and its site index built,
// over the file size. Target: ratio under 4.
void BM_LoadedSettingsPeakMemory(benchmark::State& state) {
  pugi::set_memory_management_functions(CountedAllocate, CountedFree);
  std::string text = GenerateSettingsText(10000, 10);
  const double fileBytes = static_cast<double>(text.size());
  test::TempEnvironment env;
  test::WriteTextFile(env.SettingsFile(), text);
  text = std::string();
  double peak = 0, resident = 0;
  for (auto _ : state) {
    long long before = liveBytes.load();
    peakBytes = before;
    settings::SettingsStartup();
    benchmark::DoNotOptimize(settings::FindSite(SiteUrl(1), false, false));
    peak = static_cast<double>(peakBytes.load() - before);
    resident = static_cast<double>(liveBytes.load() - before);
    settings::SettingsShutdown();
  }
  state.counters["file_MB"] = fileBytes / 1e6;
  state.counters["peak_MB"] = peak / 1e6;
  state.counters["resident_MB"] = resident / 1e6;
  state.counters["ratio"] = peak / fileBytes;
}
BENCHMARK(BM_LoadedSettingsPeakMemory)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane::bench
