// CRC-16, CRC-32 and MD5 of the foundation library beside the code they are
// measured against, in one run: zlib's crc32, OpenSSL's MD5 (EVP, raw digest)
// and a plain byte-table CRC-16/KERMIT written here. Each pair runs at 16 B,
// 1 KiB, 64 KiB and 1 MiB; the run ends with a table of the throughput
// ratios (ours / theirs, 1.00 = same speed), from the medians when run with
// --benchmark_repetitions (add --benchmark_enable_random_interleaving=true to
// spread the machine's noise over both sides).
#include "common/encrypt/CRC32.h"
#include "common/encrypt/crc16.h"
#include "common/encrypt/md5.h"

#include "bench/support/QZMedianReporter.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

const int64_t kSizes[] = {16, 1024, 64 * 1024, 1024 * 1024};

std::vector<unsigned char> block(size_t n) {
  std::vector<unsigned char> data(n);
  for (size_t i = 0; i < n; ++i) data[i] = static_cast<unsigned char>(i * 131 + 7);
  return data;
}

// CRC-16/KERMIT the textbook way: one lookup per byte in a reflected table.
struct PlainCrc16 {
  uint16_t table[256];
  PlainCrc16() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t crc = i;
      for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0x8408 : crc >> 1;
      table[i] = static_cast<uint16_t>(crc);
    }
  }
  uint32_t operator()(const unsigned char* p, size_t n) const {
    uint32_t crc = 0;
    for (size_t i = 0; i < n; ++i) crc = (crc >> 8) ^ table[(crc ^ p[i]) & 0xFF];
    return crc;
  }
};

// Remembers the throughput of every run, then prints ours / theirs per size.
class RatioReporter : public QZMedianReporter {
 public:
  RatioReporter() : QZMedianReporter(throughput) {}
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-34s %10s %10s %10s %10s\n", "ours / theirs (throughput)", "16 B", "1 KiB",
                "64 KiB", "1 MiB");
    for (const auto& pair : m_pairs) {
      std::printf("%-34s", (pair.first + " / " + pair.second).c_str());
      for (int64_t size : kSizes) {
        const double ours = speed(pair.first, size), theirs = speed(pair.second, size);
        if (ours > 0 && theirs > 0)
          std::printf(" %9.2fx", ours / theirs);
        else
          std::printf(" %10s", "-");
      }
      std::printf("\n");
    }
  }
  void add_pair(const std::string& ours, const std::string& theirs) {
    m_pairs.emplace_back(ours, theirs);
  }

 private:
  static double throughput(const Run& r) {
    const auto it = r.counters.find("bytes_per_second");
    return it == r.counters.end() ? 0 : double(it->second);
  }
  double speed(const std::string& name, int64_t size) const {
    return figure(name + "/" + std::to_string(size));
  }
  std::vector<std::pair<std::string, std::string>> m_pairs;
};

template <class Kernel>
void add(const char* name, Kernel kernel) {
  auto* b = benchmark::RegisterBenchmark(name, [kernel](benchmark::State& state) {
    const auto data = block(static_cast<size_t>(state.range(0)));
    for (auto _ : state) kernel(data);
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
  });
  for (int64_t size : kSizes) b->Arg(size);
}

}  // namespace

int main(int argc, char** argv) {
  static const PlainCrc16 s_plain;
  static const EVP_MD* s_md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);

  add("crc32/ours", [](const std::vector<unsigned char>& d) {
    benchmark::DoNotOptimize(calc_crc32(d.data(), static_cast<unsigned>(d.size())));
  });
  add("crc32/zlib", [](const std::vector<unsigned char>& d) {
    benchmark::DoNotOptimize(crc32(0L, d.data(), static_cast<uInt>(d.size())));
  });
  add("md5/ours", [](const std::vector<unsigned char>& d) {
    char out[33];
    MD5Encode(out, d.data(), static_cast<unsigned>(d.size()));
    benchmark::DoNotOptimize(out);
  });
  add("md5/openssl", [](const std::vector<unsigned char>& d) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(d.data(), d.size(), digest, &n, s_md5, nullptr);
    benchmark::DoNotOptimize(digest);
  });
  add("crc16/ours", [](const std::vector<unsigned char>& d) {
    benchmark::DoNotOptimize(crc_16_calc(d.data(), static_cast<unsigned>(d.size())));
  });
  add("crc16/plain_table", [](const std::vector<unsigned char>& d) {
    benchmark::DoNotOptimize(s_plain(d.data(), d.size()));
  });

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  reporter.add_pair("crc32/ours", "crc32/zlib");
  reporter.add_pair("md5/ours", "md5/openssl");
  reporter.add_pair("crc16/ours", "crc16/plain_table");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
