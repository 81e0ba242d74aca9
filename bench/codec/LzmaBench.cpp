// Decoding a 3 MB manifest-like body: throughput, and the peak resident
// memory of one decode (input, output and decoder state).
#include "common/utils/LzmaUtil.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/QZHeapHooks.h"

namespace {

const size_t kBodySize = 3 * 1000 * 1000;

// Path records with shared prefixes, sizes and checksums, like a manifest.
std::string manifest_body() {
  std::string body;
  // Fixed seed: x steps through a 32-bit sequence that wraps on overflow, so each run builds the
  // same body and timings stay comparable.
  uint32_t x = 7;
  const char* folders[] = {"ui/main/", "ui/icons/skill/", "maps/town/tiles/", "sounds/effect/",
                           "mdp/body/"};
  for (int i = 0; body.size() < kBodySize; ++i) {
    x = x * 1103515245u + 12345u;
    body += folders[i % 5];
    body += "asset_" + std::to_string(i) + ".png";
    body += '\0';
    const uint32_t fields[3] = {x, x >> 3, static_cast<uint32_t>(i)};
    body.append(reinterpret_cast<const char*>(fields), sizeof(fields));
  }
  // The loop stops only after a whole record has passed the limit, so the last record is cut here
  // to make the body exactly kBodySize, the length the decode check compares against.
  body.resize(kBodySize);
  return body;
}

std::vector<unsigned char> packed_body() {
  const std::string body = manifest_body();
  std::vector<unsigned char> out(body.size() + 1024);
  // n goes in as the room in out and comes back as the packed length, which the resize below trims
  // to.
  uint32_t n = static_cast<uint32_t>(out.size());
  LzmaUtil().compress(reinterpret_cast<const unsigned char*>(body.data()),
                      static_cast<uint32_t>(body.size()), out.data(), &n);
  out.resize(n);
  return out;
}

// Heap accounting for the peak-memory figure: every malloc and free of
// this program is counted here (bench/support/QZHeapHooks.h).
std::atomic<long> g_heapNow{0};
std::atomic<long> g_heapPeak{0};

void heap_add(long n) {
  // fetch_add returns the value before the addition, so n is added again to get the total after
  // this change.
  const long now = g_heapNow.fetch_add(n) + n;
  long peak = g_heapPeak.load();
  // A failed exchange reloads peak with the current value, so the loop ends once this total is
  // stored or another thread has recorded one at least as high.
  while (now > peak && !g_heapPeak.compare_exchange_weak(peak, now)) {
  }
}

void BM_LzmaDecodeManifest(benchmark::State& state) {
  const auto packed = packed_body();
  std::vector<unsigned char> out(kBodySize + 4096);
  for (auto _ : state) {
    // Set again on every pass, because the previous decode left its output length in n.
    uint32_t n = static_cast<uint32_t>(out.size());
    if (!LzmaUtil().decompress(packed.data(), static_cast<uint32_t>(packed.size()), out.data(),
                               &n) ||
        n != kBodySize)
      state.SkipWithError("decode failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodySize));
  state.counters["packed_KB"] = double(packed.size()) / 1024.0;
}
BENCHMARK(BM_LzmaDecodeManifest)->Unit(benchmark::kMillisecond);

void BM_LzmaDecodePeakMemory(benchmark::State& state) {
  // The decoder's own heap on top of the caller's input and output.
  const auto packed = packed_body();
  std::vector<unsigned char> out(kBodySize + 4096);
  long extra = 0;
  for (auto _ : state) {
    const long base = g_heapNow.load();
    // Lowering the peak to the current level leaves out packed and out, which are already
    // allocated: a base of 4,000,000 bytes and a peak of 4,100,000 give 100,000 extra.
    g_heapPeak.store(base);
    uint32_t n = static_cast<uint32_t>(out.size());
    LzmaUtil().decompress(packed.data(), static_cast<uint32_t>(packed.size()), out.data(), &n);
    extra = std::max(extra, g_heapPeak.load() - base);
  }
  state.counters["decoder_heap_KB"] = double(extra) / 1024.0;
  state.counters["input_KB"] = double(packed.size()) / 1024.0;
  state.counters["output_KB"] = double(out.size()) / 1024.0;
  state.counters["peak_total_KB"] = double(extra + long(packed.size()) + long(out.size())) / 1024.0;
}
BENCHMARK(BM_LzmaDecodePeakMemory)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

// Runs inside an allocation, so it must not allocate; heap_add touches only atomics.
void qzbenchOnAlloc(void*, size_t nBytes) {
  heap_add(long(nBytes));
}
void qzbenchOnFree(void*, size_t nBytes) {
  heap_add(-long(nBytes));
}
