// Ours beside its reference in one benchmark: each iteration runs both, in
// an order drawn from a fixed seed, and times each; the counters give each
// one's mean time (ms) and their ratio, ours over the reference. Run with
// --benchmark_repetitions and --benchmark_enable_random_interleaving, the
// medians of the ratio are the figure to read.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

namespace qzbench {

// Each run returns false when it failed (the benchmark then stops).
template <class Ours, class Reference>
void runSideBySide(benchmark::State& state, Ours&& ours, Reference&& reference) {
  std::mt19937 order(20261229);
  double oursSeconds = 0;
  double referenceSeconds = 0;
  auto timed = [](auto& run, double* total) {
    const auto start = std::chrono::steady_clock::now();
    const bool ok = run();
    *total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return ok;
  };
  for (auto _ : state) {
    const bool oursFirst = (order() & 1u) != 0;
    const bool ok = oursFirst ? timed(ours, &oursSeconds) && timed(reference, &referenceSeconds)
                              : timed(reference, &referenceSeconds) && timed(ours, &oursSeconds);
    if (!ok) {
      state.SkipWithError("a run failed");
      return;
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = oursSeconds * 1e3 / n;
  state.counters["reference_ms"] = referenceSeconds * 1e3 / n;
  state.counters["ratio"] = referenceSeconds > 0 ? oursSeconds / referenceSeconds : 0;
}

}  // namespace qzbench
