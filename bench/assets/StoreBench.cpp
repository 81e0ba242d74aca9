// Reads served by the asset store and saves immediate against batched.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/storage/AssetStorage.h"
#include "common/storage/Sqlite3Storage.h"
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
// assets into the same storage file without pause: none (0), each save
// written at once as the update's saves are (1), or batched (2). Reads and
// saves per second of real time.
void BM_ReadsBesideAWriter(benchmark::State& state) {
  const int writer = static_cast<int>(state.range(0));
  ReadFixture& f = fixture_for(1 << 10);
  store()->flush();
  store()->setDefaultStorage(f.path.c_str());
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
  store()->flush();
  state.counters["reads/s"] = static_cast<double>(state.iterations()) / seconds;
  state.counters["saves/s"] = static_cast<double>(saved) / seconds;
  state.counters["longest read ms"] = longest;
  state.SetLabel(writer == 0 ? "no writer" : writer == 1 ? "immediate saves" : "batched saves");
}
BENCHMARK(BM_ReadsBesideAWriter)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseRealTime()
    ->MinTime(3.0)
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

}  // namespace
