// Sequential read of a 10 MB entry stored in LZ4 blocks.
#include "common/archive/ZPKArchive.h"
#include "common/archive/ZPKFile.h"
#include "tests/support/ZpkWriter.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Writes an archive with one generated entry, then times reading that entry from start to end
// through ZPKFile, once with compressed blocks and once stored raw. The size is also the check on
// each pass: a total that differs marks the run as failed.
const size_t kEntrySize = 10 * 1000 * 1000;

std::string archive_path(bool compressed) {
  const std::string path =
      "/tmp/qz_bench_zpk_" + std::to_string(getpid()) + (compressed ? "_lz4" : "_raw");
  // A file already under this name is used as it stands; read_entry removes its own at the end.
  if (access(path.c_str(), F_OK) == 0) return path;
  // Manifest-like text: compresses, but not to nothing.
  std::string data;
  data.reserve(kEntrySize);
  uint32_t x = 1;
  while (data.size() < kEntrySize) {
    // The fixed seed gives the same text on every run. The first step yields 1103527590, so the
    // first line is ui/main/item_27590.png;1052.
    x = x * 1103515245u + 12345u;
    data += "ui/main/item_" + std::to_string(x % 100000) + ".png;" + std::to_string(x >> 20) + "\n";
  }
  // The last line may run past the end, so it is cut to the exact size read_entry expects.
  data.resize(kEntrySize);
  ZpkWriter w;
  w.add("data/big.bin", data);
  ZpkWriter::write_file(path, w.build(compressed, 32 * 1024), 0);
  return path;
}

void read_entry(benchmark::State& state, bool compressed) {
  const std::string path = archive_path(compressed);
  ZPKArchive archive(path, 0);
  std::vector<char> buf(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    // Opened anew each round so that reading starts at the beginning; the opening is therefore
    // part of the time.
    ZPKFile f(&archive, "data/big.bin");
    size_t total = 0;
    unsigned n;
    while ((n = f.read(buf.data(), static_cast<unsigned>(buf.size()))) > 0) total += n;
    if (total != kEntrySize) state.SkipWithError("short read");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kEntrySize));
  unlink(path.c_str());
}

void BM_ZpkReadCompressed(benchmark::State& state) {
  read_entry(state, true);
}
// With blocks of 32 KiB, a 4096-byte buffer takes an eighth of a block per read and a 64 KiB one
// spans two.
BENCHMARK(BM_ZpkReadCompressed)->Arg(4096)->Arg(64 * 1024)->Unit(benchmark::kMillisecond);

void BM_ZpkReadStored(benchmark::State& state) {
  read_entry(state, false);
}
BENCHMARK(BM_ZpkReadStored)->Arg(4096)->Arg(64 * 1024)->Unit(benchmark::kMillisecond);

}  // namespace
