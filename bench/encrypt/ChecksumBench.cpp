// CRC-16, CRC-32 and MD5 throughput over packet-sized to large blocks.
#include "common/encrypt/CRC32.h"
#include "common/encrypt/crc16.h"
#include "common/encrypt/md5.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

std::vector<unsigned char> block(size_t n) {
  std::vector<unsigned char> data(n);
  for (size_t i = 0; i < n; ++i) data[i] = static_cast<unsigned char>(i * 131 + 7);
  return data;
}

void BM_Crc16(benchmark::State& state) {
  const auto data = block(static_cast<size_t>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(crc_16_calc(data.data(), static_cast<unsigned>(data.size())));
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc16)->Arg(16)->Arg(1024)->Arg(64 * 1024);

void BM_Crc32(benchmark::State& state) {
  const auto data = block(static_cast<size_t>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(calc_crc32(data.data(), static_cast<unsigned>(data.size())));
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc32)->Arg(16)->Arg(1024)->Arg(64 * 1024);

void BM_Md5(benchmark::State& state) {
  const auto data = block(static_cast<size_t>(state.range(0)));
  char out[33];
  for (auto _ : state) {
    MD5Encode(out, data.data(), static_cast<unsigned>(data.size()));
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Md5)->Arg(16)->Arg(1024)->Arg(64 * 1024);

}  // namespace
