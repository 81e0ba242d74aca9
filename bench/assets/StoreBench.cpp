// Reads served by the asset store, reads beside a writer and saves
// immediate against batched, on storage files in a temporary folder. Runs
// with the repetitions' order shuffled (random interleaving) unless
// --benchmark_enable_random_interleaving says otherwise.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/QZBenchMain.h"
#include "common/storage/AssetStorage.h"
#include "common/storage/Sqlite3Storage.h"
#include "tests/assets/StoreFaultVfs.h"
#include "tests/support/AssetFixtures.h"

namespace {

Sqlite3Storage* store() {
  return Sqlite3Storage::shareInstance();
}

// One storage file per content size, built once: 10,000 assets (1,000 of
// 1 MiB, to keep the file near 1 GiB).
struct ReadFixture {
  std::unique_ptr<qztest::TempFolder> folder;
  std::string path;
  int count = 0;
};

ReadFixture& fixture_for(size_t size) {
  static std::map<size_t, ReadFixture> fixtures;
  ReadFixture& f = fixtures[size];
  if (!f.folder) {
    f.folder.reset(new qztest::TempFolder);
    f.path = f.folder->file("bench.spk");
    f.count = size >= (1u << 20) ? 1000 : 10000;
    store()->flush();
    store()->setDefaultStorage(f.path.c_str());
    std::string content(size, 'a');
    for (int i = 0; i < f.count; ++i) {
      content[0] = static_cast<char>(i);
      const std::string name = "ui/asset_" + std::to_string(i) + ".png";
      DBFileInfo info;
      info.file_name = name;
      info.data_len = static_cast<uint32_t>(size);
      DBMetaData meta{reinterpret_cast<unsigned char*>(&content[0]), static_cast<uint32_t>(size)};
      store()->saveFileToStorage(AssetPath("self://" + name), info, &meta, true);
    }
    store()->saveFileSchemes(nullptr, {"ui"});
    store()->flush();
  }
  return f;
}

void BM_ReadFromStore(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  ReadFixture& f = fixture_for(size);
  store()->flush();
  store()->setDefaultStorage(f.path.c_str());
  uint32_t next = 12345;
  for (auto _ : state) {
    next = next * 1103515245u + 12345u;
    const int i = static_cast<int>((next >> 8) % static_cast<uint32_t>(f.count));
    DBMetaData meta;
    const bool hit =
        store()->getFileMetaData(AssetPath("self://ui/asset_" + std::to_string(i) + ".png"), meta);
    if (!hit || meta.length != size) state.SkipWithError("miss");
    benchmark::DoNotOptimize(meta.data);
    delete[] meta.data;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
  state.counters["assets"] = f.count;
}
BENCHMARK(BM_ReadFromStore)
    ->Arg(1 << 10)
    ->Arg(64 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMicrosecond);

// Reads of 1 KiB assets on this thread while another thread saves 16 KiB
// assets into the same storage file without pause: none (writer 0), each
// save written at once as the update's saves are (1), or batched (2). The
// store as it runs, with the write-ahead journal and a read connection
// beside the writer (journal 0), and, as the reference in the same run, the
// store on a file system where the journal's index cannot be made, which
// keeps the rollback journal and one connection for reads and saves
// (journal 1). Counters: reads and saves per second of real time and the
// longest read; the table at the end gives the reads beside a writer over
// the reads alone (medians of the repetitions).
void BM_ReadsBesideAWriter(benchmark::State& state) {
  const bool rollback = state.range(0) != 0;
  const int writer = static_cast<int>(state.range(1));
  ReadFixture& f = fixture_for(1 << 10);
  store()->flush();
  std::unique_ptr<qztest::StoreFaultVfs> noJournalIndex;
  if (rollback)
    noJournalIndex.reset(new qztest::StoreFaultVfs(qztest::StoreFaultVfs::kNoSharedMemory));
  store()->setDefaultStorage(f.path.c_str());
  if (DBHandlePtr h = store()->getDBHandle(nullptr, false)) {
    if ((h->getReadDB() == h->getDB()) != rollback)
      state.SkipWithError("not the journal asked for");
  }
  std::atomic<bool> stop{false};
  std::atomic<int64_t> saves{0};
  std::thread saver;
  if (writer != 0) {
    saver = std::thread([&] {
      std::string content(16 << 10, 'w');
      for (uint32_t i = 0; !stop.load(); ++i) {
        // The same 100 assets over and over, so the file does not grow.
        const std::string name = "ui/written_" + std::to_string(i % 100) + ".png";
        content[0] = static_cast<char>(i);
        DBFileInfo info;
        info.file_name = name;
        info.data_len = static_cast<uint32_t>(content.size());
        DBMetaData meta{reinterpret_cast<unsigned char*>(&content[0]),
                        static_cast<uint32_t>(content.size())};
        store()->saveFileToStorage(AssetPath("self://" + name), info, &meta, writer == 2);
        saves.fetch_add(1);
      }
    });
    // The writer is under way before the first read is timed.
    while (saves.load() < 10) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const int64_t savesBefore = saves.load();
  const auto start = std::chrono::steady_clock::now();
  uint32_t next = 777;
  double longest = 0;
  for (auto _ : state) {
    next = next * 1103515245u + 12345u;
    const int i = static_cast<int>((next >> 8) % static_cast<uint32_t>(f.count));
    DBMetaData meta;
    const auto asked = std::chrono::steady_clock::now();
    const bool hit =
        store()->getFileMetaData(AssetPath("self://ui/asset_" + std::to_string(i) + ".png"), meta);
    const double took =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count();
    if (took > longest) longest = took;
    if (!hit || meta.length != (1u << 10)) state.SkipWithError("miss");
    benchmark::DoNotOptimize(meta.data);
    delete[] meta.data;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const int64_t saved = saves.load() - savesBefore;
  stop = true;
  if (saver.joinable()) saver.join();
  store()->flush();  // closed before the file system changes again
  state.counters["reads/s"] = static_cast<double>(state.iterations()) / seconds;
  state.counters["saves/s"] = static_cast<double>(saved) / seconds;
  state.counters["longest read ms"] = longest;
  state.SetLabel(std::string(rollback ? "rollback journal, " : "write-ahead journal, ") +
                 (writer == 0   ? "no writer"
                  : writer == 1 ? "immediate saves"
                                : "batched saves"));
}
BENCHMARK(BM_ReadsBesideAWriter)
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->ArgNames({"journal", "writer"})
    ->UseRealTime()
    ->MinTime(1.0)
    ->Repetitions(5)
    ->Unit(benchmark::kMicrosecond);

// 1,000 saves of 16 KiB into a fresh storage file, each written at once or
// batched (with the flush that executes the last batch).
void BM_Save1000(benchmark::State& state) {
  const bool batch = state.range(0) != 0;
  std::string content(16 << 10, 's');
  for (auto _ : state) {
    state.PauseTiming();
    qztest::TempFolder folder;
    const std::string path = folder.file("save.spk");
    store()->flush();
    store()->setDefaultStorage(path.c_str());
    store()->saveFileSchemes(nullptr, {"ui"});
    state.ResumeTiming();
    for (int i = 0; i < 1000; ++i) {
      const std::string name = "ui/s" + std::to_string(i);
      DBFileInfo info;
      info.file_name = name;
      info.data_len = static_cast<uint32_t>(content.size());
      DBMetaData meta{reinterpret_cast<unsigned char*>(&content[0]),
                      static_cast<uint32_t>(content.size())};
      store()->saveFileToStorage(AssetPath("self://" + name), info, &meta, batch);
    }
    store()->flush();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1000 * (16 << 10));
  state.SetLabel(batch ? "batched" : "immediate");
}
BENCHMARK(BM_Save1000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// Prints, after the runs, the reads per second beside each writer over the
// reads alone, for each journal, from the medians of the repetitions.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal.
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred || r.run_type != Run::RT_Aggregate || r.aggregate_name != "median")
        continue;
      if (r.run_name.function_name != "BM_ReadsBesideAWriter") continue;
      const std::string name = r.run_name.args;
      const auto reads = r.counters.find("reads/s");
      const auto longest = r.counters.find("longest read ms");
      if (reads != r.counters.end()) m_reads[name] = reads->second;
      if (longest != r.counters.end()) m_longest[name] = longest->second;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-22s %12s %12s %12s %16s %16s\n", "reads/s (median)", "alone", "immediate",
                "batched", "immediate/alone", "batched/alone");
    for (int journal = 0; journal < 2; ++journal) {
      const double alone = reads(journal, 0), now = reads(journal, 1), batched = reads(journal, 2);
      std::printf("%-22s %12.0f %12.0f %12.0f %15.1f%% %15.1f%%\n",
                  journal ? "rollback journal" : "write-ahead journal", alone, now, batched,
                  alone > 0 ? 100 * now / alone : 0, alone > 0 ? 100 * batched / alone : 0);
      std::printf("%-22s %11.2fms %11.2fms %11.2fms\n", "  longest read", longest(journal, 0),
                  longest(journal, 1), longest(journal, 2));
    }
  }

 private:
  static std::string key(int journal, int writer) {
    return "journal:" + std::to_string(journal) + "/writer:" + std::to_string(writer);
  }
  double reads(int journal, int writer) const {
    const auto it = m_reads.find(key(journal, writer));
    return it == m_reads.end() ? 0 : it->second;
  }
  double longest(int journal, int writer) const {
    const auto it = m_longest.find(key(journal, writer));
    return it == m_longest.end() ? 0 : it->second;
  }
  std::map<std::string, double> m_reads;
  std::map<std::string, double> m_longest;
};

}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter;
  return qzbench::runWithDefaults(argc, argv, {"--benchmark_enable_random_interleaving=true"},
                                  reporter);
}
