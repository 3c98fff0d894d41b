/*
 * Turns the summed seconds of both fills into their ratio and per-fill milliseconds.
 */
#include "HandWrittenRatio.h"

namespace korvane::bench {

void ReportAgainstHandWritten(benchmark::State& state, double ours, double bare) {
  const double fills = static_cast<double>(state.iterations());
  state.counters["ratio"] = ours / bare;
  // For example, 0.6 s over 30 fills gives 20 ms.
  state.counters["fill_ms"] = ours / fills * 1e3;
  state.counters["hand_ms"] = bare / fills * 1e3;
}

}  // namespace korvane::bench
