// The whole update against the loopback HTTP server, which serves a
// temporary folder with the manifest and the assets. The update manager is
// one per process, so the steps run in order inside one test.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/storage/AssetStorage.h"
#include "common/storage/Sqlite3Storage.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scheduler.h"
#include "qzcore/core/qzEventDispatcher.h"
#include "qzcore/core/qzUpdateManager.h"
#include "tests/support/AssetFixtures.h"
#include "tests/support/QZTestHttpServer.h"

namespace {

std::mutex g_eventsLock;
std::vector<std::vector<std::string>> g_manifestEvents;
std::vector<std::vector<std::string>> g_preloadEvents;

void on_event(const EVENT* event, void* user) {
  std::lock_guard<std::mutex> lock(g_eventsLock);
  (user ? g_preloadEvents : g_manifestEvents).push_back(event->m_vArgs);
}

void frame() {
  engine::Director::sharedDirector()->getScheduler()->update(0.016f);
  QZSingleton<QZEventDispatcher>::get_instance().processAllEvents();
}

template <class Pred>
bool run_until(Pred pred, int ms = 10000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    frame();
    {
      std::lock_guard<std::mutex> lock(g_eventsLock);
      if (pred()) return true;
    }
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

size_t manifest_events() {
  return g_manifestEvents.size();
}

std::string bytes_of(size_t n, char seed) {
  std::string s(n, seed);
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + i * 7);
  return s;
}

bool stored(const std::string& path, std::string* content = nullptr) {
  DBMetaData meta;
  if (!Sqlite3Storage::shareInstance()->getFileMetaData(AssetPath("self://" + path), meta))
    return false;
  if (content) content->assign(reinterpret_cast<char*>(meta.data), meta.length);
  delete[] meta.data;
  return true;
}

bool seed_asset(const std::string& path, const std::string& content, uint32_t checksum) {
  DBFileInfo info;
  info.file_name = path;
  info.data_len = static_cast<uint32_t>(content.size());
  info.check_sum = checksum;
  DBMetaData meta{reinterpret_cast<unsigned char*>(const_cast<char*>(content.data())),
                  static_cast<uint32_t>(content.size())};
  return Sqlite3Storage::shareInstance()->saveFileToStorage(AssetPath("self://" + path), info,
                                                            &meta, false);
}

long long row_count(const std::string&) {
  std::vector<DBFileInfo*> rows;
  Sqlite3Storage::shareInstance()->listFileInfo(nullptr, rows);
  const long long n = static_cast<long long>(rows.size());
  for (DBFileInfo* r : rows) delete r;
  return n;
}

const char kV0[] = "00000000000000000000000000000000";
const char kV1[] = "11111111111111111111111111111111";
const char kV2[] = "22222222222222222222222222222222";
const char kV3[] = "33333333333333333333333333333333";

TEST(UpdateManager, EndToEndUpdateRepeatFailureAndHostileManifests) {
  qztest::TempFolder tmp;
  const std::string db = tmp.file("master.spk");
  const std::string www = tmp.path() + "www/";
  ASSERT_TRUE(qztest::make_folder(www + "ui/"));
  ASSERT_TRUE(qztest::make_folder(www + "map/"));

  // The store before the update: one stale and one unchanged asset.
  Sqlite3Storage* store = Sqlite3Storage::shareInstance();
  store->setDefaultStorage(db.c_str());
  ASSERT_TRUE(seed_asset("ui/stale.png", "old", 1));
  ASSERT_TRUE(seed_asset("ui/same.png", "same", 5));
  ASSERT_TRUE(store->saveFileSchemes(nullptr, {"ui", "map"}));
  ASSERT_TRUE(store->setStorageVersionMD5(nullptr, kV0));
  store->flush();
  ASSERT_TRUE(AssetStorage::shareInstance()->initial(db.c_str()));

  // The published update: a new preload asset and, above the 4 MiB limit
  // for eager fetching, a large asset of another folder.
  const std::string fresh = bytes_of(3072, 'n');
  const std::string big = bytes_of(4 * 1024 * 1024 + 100, 'b');
  ASSERT_TRUE(qztest::write_file(www + "ui/new.png", fresh));
  ASSERT_TRUE(qztest::write_file(www + "map/big.bin", big));
  const std::vector<qztest::ManifestEntry> v1 = {
      {"ui/same.png", 0, 4, 5},
      {"ui/new.png", 0, static_cast<uint32_t>(fresh.size()), 7},
      {"map/big.bin", 0, static_cast<uint32_t>(big.size()), 8},
  };
  const std::vector<unsigned char> manifest1 = qztest::build_manifest(kV1, v1);
  ASSERT_TRUE(qztest::write_file(www + "manifest.bin", manifest1));

  QZTestHttpServer server;
  ASSERT_TRUE(server.start());
  server.serve_folder("/res/", www);

  QZEventDispatcher& bus = QZSingleton<QZEventDispatcher>::get_instance();
  bus.initial();
  bus.registerEventHandler(QZ_PARSE_MANIFEST_STATE, on_event, nullptr);
  bus.registerEventHandler(QZ_ASSET_PRELOAD_STATE, on_event, &g_preloadEvents);

  QZUpdateManager* update = QZUpdateManager::sharedInstance();
  EXPECT_EQ(update->getState(), QZUpdateManager::STATE_NEW);
  update->initial(server.url("/res/").c_str(), "manifest.bin", "ui;;");
  update->loadRemoteManifest();
  ASSERT_TRUE(run_until([] { return manifest_events() == 1; }));
  EXPECT_EQ(g_manifestEvents[0], std::vector<std::string>{"1"});
  EXPECT_EQ(update->getState(), QZUpdateManager::STATE_MANIFEST_RECEIVED);
  EXPECT_FALSE(stored("ui/stale.png"));  // no longer listed: deleted
  EXPECT_TRUE(stored("ui/same.png"));
  EXPECT_TRUE(update->isUpdateTarget("ui/new.png"));
  EXPECT_TRUE(update->isUpdateTarget("map/big.bin"));
  EXPECT_FALSE(update->isUpdateTarget("ui/same.png"));

  // Preload first: only the preload folder is fetched now.
  EXPECT_EQ(update->updatePreloadFiles(), 1);
  ASSERT_TRUE(run_until([] { return !g_preloadEvents.empty(); }));
  ASSERT_EQ(g_preloadEvents.size(), 1u);
  const std::vector<std::string>& progress = g_preloadEvents[0];
  ASSERT_EQ(progress.size(), 5u);
  EXPECT_EQ(progress[0], "1");
  EXPECT_EQ(progress[1], "1");
  EXPECT_EQ(progress[2], "3072");
  EXPECT_EQ(progress[3], "3072");
  EXPECT_EQ(update->getState(), QZUpdateManager::STATE_PRELOAD_DONE);
  std::string content;
  ASSERT_TRUE(stored("ui/new.png", &content));
  EXPECT_EQ(content, fresh);
  EXPECT_FALSE(stored("map/big.bin"));
  EXPECT_EQ(server.request_count("/res/map/big.bin"), 0);

  // Then the rest, step by step.
  update->performUpdateStep();
  ASSERT_TRUE(run_until([&] { return update->getState() == QZUpdateManager::STATE_UP_TO_DATE; }));
  ASSERT_TRUE(stored("map/big.bin", &content));
  EXPECT_EQ(content, big);
  std::string version;
  ASSERT_TRUE(AssetStorage::shareInstance()->getStorageVersionMD5(version, db.c_str()));
  EXPECT_EQ(version, kV1);
  EXPECT_FALSE(update->isUpdateTarget("map/big.bin"));

  // The next start with the same manifest: nothing to do.
  store->flush();
  ASSERT_TRUE(AssetStorage::shareInstance()->initial(db.c_str()));
  update->loadRemoteManifest();
  ASSERT_TRUE(run_until([] { return manifest_events() == 2; }));
  EXPECT_EQ(g_manifestEvents[1], std::vector<std::string>{"2"});

  // A manifest with a preload asset the server does not have (404) and
  // one whose download is shorter than announced: both stay pending and
  // the failure form of event 7 is posted once, when nothing is outstanding.
  ASSERT_TRUE(qztest::write_file(www + "ui/short.png", std::string(50, 's')));
  std::vector<qztest::ManifestEntry> v2 = v1;
  v2.push_back({"ui/lost.png", 0, 10, 9});
  v2.push_back({"ui/short.png", 0, 100, 9});
  v2[2].check_sum = 8;  // unchanged
  ASSERT_TRUE(qztest::write_file(www + "manifest.bin", qztest::build_manifest(kV2, v2)));
  g_preloadEvents.clear();
  update->loadRemoteManifest();
  ASSERT_TRUE(run_until([] { return manifest_events() == 3; }));
  EXPECT_EQ(g_manifestEvents[2], std::vector<std::string>{"1"});
  EXPECT_EQ(update->updatePreloadFiles(), 2);
  ASSERT_TRUE(run_until([] { return !g_preloadEvents.empty(); }));
  for (int i = 0; i < 20; ++i) frame();
  ASSERT_EQ(g_preloadEvents.size(), 1u);
  // The counters run over the whole process: round one did 3,072 bytes.
  EXPECT_EQ(g_preloadEvents[0], (std::vector<std::string>{"-1", "2", "3072", "3182", "0"}));
  EXPECT_TRUE(update->isUpdateTarget("ui/lost.png"));
  EXPECT_TRUE(update->isUpdateTarget("ui/short.png"));
  EXPECT_FALSE(stored("ui/short.png"));
  EXPECT_NE(update->getState(), QZUpdateManager::STATE_UP_TO_DATE);

  // Asking again reports again (once).
  g_preloadEvents.clear();
  EXPECT_EQ(update->redoPreloadFiles(), 2);
  ASSERT_TRUE(run_until([] { return !g_preloadEvents.empty(); }));
  EXPECT_EQ(g_preloadEvents[0][0], "-1");

  // Cut, short and hostile manifests: event 6 with 0 and nothing deleted.
  store->flush();
  const long long rows = row_count(db);
  ASSERT_GT(rows, 0);
  const std::vector<unsigned char> good3 = qztest::build_manifest(kV3, {{"ui/only.png", 0, 1, 1}});
  std::vector<unsigned char> hugeCount = qztest::manifest_body({{"ui/only.png", 0, 1, 1}});
  hugeCount[3] = 0x7F;
  const std::vector<std::vector<unsigned char>> hostile = {
      std::vector<unsigned char>(good3.begin(), good3.end() - 4),     // cut body
      std::vector<unsigned char>(good3.begin(), good3.begin() + 30),  // shorter than the header
      qztest::build_manifest_from_body(kV3, hugeCount),               // count beyond the bytes
  };
  for (size_t i = 0; i < hostile.size(); ++i) {
    ASSERT_TRUE(qztest::write_file(www + "manifest.bin", hostile[i]));
    const size_t before = manifest_events();
    update->loadRemoteManifest();
    ASSERT_TRUE(run_until([&] { return manifest_events() == before + 1; })) << i;
    EXPECT_EQ(g_manifestEvents.back(), std::vector<std::string>{"0"}) << i;
    EXPECT_EQ(row_count(db), rows) << i;
    EXPECT_TRUE(stored("ui/same.png")) << i;
  }

  bus.unregisterEventHandler(QZ_PARSE_MANIFEST_STATE, on_event, nullptr);
  bus.unregisterEventHandler(QZ_ASSET_PRELOAD_STATE, on_event, &g_preloadEvents);
  // Let the last answers drain before the server goes.
  for (int i = 0; i < 50; ++i) frame();
  store->flush();
}

}  // namespace
