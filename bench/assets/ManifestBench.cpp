// Manifest comparison of 50,000 records against a store of 50,000 rows,
// phase by phase: decode (LZMA and records), list (the store's versions),
// compare. The counters give the bytes each phase's result holds.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

#include "common/storage/Sqlite3Storage.h"
#include "qzcore/core/qzManifest.h"
#include "tests/support/AssetFixtures.h"

namespace {

// Times the steps of an asset update check separately: decoding a manifest into records, listing
// the versions in the store, and comparing the two. One Fixture, built on first use, supplies the
// manifest bytes and the storage file to all three benchmarks. Records and versions travel as raw
// pointers in containers, so each benchmark deletes what it was given.
const int kRecords = 50000;

// The store's rows and the manifest's entries both take their names from here, which is what lets
// them match. The number i keeps names distinct across the 97 folders: 100 gives
// ui/icons/group_3/asset_100.png.
std::string path_of(int i) {
  return "ui/icons/group_" + std::to_string(i % 97) + "/asset_" + std::to_string(i) + ".png";
}

size_t heap_in_use() {
  return mallinfo2().uordblks;
}

struct Fixture {
  qztest::TempFolder folder;
  std::string db;
  std::vector<unsigned char> manifest;
  Fixture() {
    db = folder.file("compare.spk");
    Sqlite3Storage* store = Sqlite3Storage::shareInstance();
    // Flushed before the switch, so that saves still waiting are not carried over to the new file.
    store->flush();
    store->setDefaultStorage(db.c_str());
    // Rows 2,500 .. 52,499; the manifest names 0 .. 49,999 with every
    // 20th checksum changed: 2,500 new, about 2,375 changed, 2,500 gone.
    for (int i = 2500; i < kRecords + 2500; ++i) {
      DBFileInfo info;
      info.file_name = path_of(i);
      info.check_sum = static_cast<uint32_t>(i);
      info.data_len = 4096;
      // Rows only, with no content (nullptr), and batched; the flush after the loop writes out
      // what is still waiting.
      store->saveFileToStorage(AssetPath("self://" + info.file_name), info, nullptr, true);
    }
    store->flush();
    std::vector<qztest::ManifestEntry> entries;
    // Entry 2520 carries checksum 2521 while its row holds 2520, so it counts as changed; entry
    // 2521 agrees with its row. Multiples of 20 from 2500 to 49,999 make 2375 such changes.
    for (int i = 0; i < kRecords; ++i)
      entries.push_back({path_of(i), 0, 4096, static_cast<uint32_t>(i % 20 == 0 ? i + 1 : i)});
    manifest = qztest::build_manifest("0123456789abcdef0123456789abcdef", entries);
  }
};

Fixture& fixture() {
  static Fixture f;
  // The default storage is shared by the whole process, so it is pointed at the fixture's file
  // again on every call, not just when the fixture is built.
  Sqlite3Storage::shareInstance()->setDefaultStorage(f.db.c_str());
  return f;
}

void BM_ManifestDecode(benchmark::State& state) {
  Fixture& f = fixture();
  size_t held = 0, body = 0;
  for (auto _ : state) {
    const size_t before = heap_in_use();
    std::vector<unsigned char> decoded;
    QZManifest::decodeBody(f.manifest.data(), static_cast<uint32_t>(f.manifest.size()), decoded);
    std::vector<DBFileInfo*> records;
    QZManifest::readRecords(decoded, records);
    // Read while the decoded body and the records are still alive; after the deletes below, the
    // records would be missing from the figure.
    held = heap_in_use() - before;
    body = decoded.size();
    for (DBFileInfo* r : records) delete r;
  }
  state.counters["manifest_bytes"] = static_cast<double>(f.manifest.size());
  state.counters["body_bytes"] = static_cast<double>(body);
  state.counters["held_bytes"] = static_cast<double>(held);
}
BENCHMARK(BM_ManifestDecode)->Unit(benchmark::kMillisecond);

void BM_StoreListVersions(benchmark::State& state) {
  fixture();
  size_t held = 0, rows = 0;
  for (auto _ : state) {
    const size_t before = heap_in_use();
    std::map<PathHash, DBFileVersion*> versions;
    Sqlite3Storage::shareInstance()->listFileVersion(nullptr, versions);
    held = heap_in_use() - before;
    rows = versions.size();
    // The map does not own its values, so they are deleted by hand, inside the timed round.
    for (auto& v : versions) delete v.second;
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["held_bytes"] = static_cast<double>(held);
}
BENCHMARK(BM_StoreListVersions)->Unit(benchmark::kMillisecond);

void BM_ManifestCompare(benchmark::State& state) {
  Fixture& f = fixture();
  std::vector<unsigned char> decoded;
  QZManifest::decodeBody(f.manifest.data(), static_cast<uint32_t>(f.manifest.size()), decoded);
  std::map<PathHash, DBFileVersion*> versions;
  Sqlite3Storage::shareInstance()->listFileVersion(nullptr, versions);
  QZManifest::CompareCounts counts;
  for (auto _ : state) {
    state.PauseTiming();
    // The records are read afresh each round, untimed, because those that end up in pending are
    // deleted at its end. The versions serve every round and are deleted after the loop.
    std::vector<DBFileInfo*> records;
    QZManifest::readRecords(decoded, records);
    std::map<PathHash, DBFileInfo*> pending;
    std::vector<PathHash> remove;
    state.ResumeTiming();
    counts = QZManifest::compare(records, versions, pending, remove);
    state.PauseTiming();
    for (auto& p : pending) delete p.second;
    state.ResumeTiming();
  }
  for (auto& v : versions) delete v.second;
  state.counters["added"] = counts.added;
  state.counters["updated"] = counts.updated;
  state.counters["deleted"] = counts.deleted;
}
BENCHMARK(BM_ManifestCompare)->Unit(benchmark::kMillisecond);

}  // namespace
