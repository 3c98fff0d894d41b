#pragma once

// How the fills report their time against the hand-written fill's. Apart
// from WebBenchSupport, which korvane_realforms shares without the
// benchmark library.
#include <benchmark/benchmark.h>

namespace korvane::bench {

// The fill's time (`ours`) against the hand-written fill's (`bare`), in
// seconds over all iterations: the ratio and each per fill.
void ReportAgainstHandWritten(benchmark::State& state, double ours, double bare);

}  // namespace korvane::bench
