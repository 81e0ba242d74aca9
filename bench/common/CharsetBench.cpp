// UTF-8 to GBK and back over a 1 KB text of Chinese and ASCII characters,
// the conversion of a chat line or a label.
#include "common/utils/unicode_help.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

std::string make_text() {
  // Characters spread over the GBK table, with ASCII in between.
  std::string gbk;
  for (unsigned i = 0; gbk.size() < 1024; ++i) {
    gbk += static_cast<char>(0xB0 + i % 0x40);
    gbk += static_cast<char>(0xA1 + (i * 7) % 0x5E);
    if (i % 4 == 0) gbk += "ab ";
  }
  char* utf8 = gbk_to_utf8(gbk.c_str(), static_cast<int>(gbk.size()));
  std::string out = utf8 ? utf8 : "";
  free(utf8);
  return out;
}

void BM_Utf8ToGbk(benchmark::State& state) {
  const std::string text = make_text();
  for (auto _ : state) {
    char* gbk = utf8_to_gbk(text.c_str(), static_cast<int>(text.size()));
    benchmark::DoNotOptimize(gbk);
    free(gbk);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Utf8ToGbk);

void BM_GbkToUtf8(benchmark::State& state) {
  const std::string text = make_text();
  char* gbk = utf8_to_gbk(text.c_str(), static_cast<int>(text.size()));
  const std::string source = gbk ? gbk : "";
  free(gbk);
  for (auto _ : state) {
    char* utf8 = gbk_to_utf8(source.c_str(), static_cast<int>(source.size()));
    benchmark::DoNotOptimize(utf8);
    free(utf8);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(source.size()));
}
BENCHMARK(BM_GbkToUtf8);

}  // namespace
