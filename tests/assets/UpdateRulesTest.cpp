// Rules of the update manager's download step: the 4 MiB limit of eager
// fetching, the speed report, and the loaders' side (isUpdateTarget,
// notifyUpdateComplete). One manager per process: the steps run in order.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "common/storage/AssetStorage.h"
#include "common/storage/Sqlite3Storage.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scheduler.h"
#include "qzcore/core/qzEventDispatcher.h"
#include "qzcore/core/qzUpdateManager.h"
#include "qzcore/loader/qzHttpLoader.h"
#include "tests/support/AssetFixtures.h"
#include "tests/support/QZTestHttpServer.h"

namespace {

std::mutex g_lock;
std::vector<std::vector<std::string>> g_events[8];
std::atomic<uint32_t> g_now{1000};
std::atomic<uint32_t> g_step{0};

// Each reading of the clock moves it on by the step: with a step, every
// completion happens that long after the one before (or the start).
uint32_t test_tick() {
  return g_now.fetch_add(g_step.load());
}

void on_event(const EVENT* event, void* user) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_events[reinterpret_cast<intptr_t>(user)].push_back(event->m_vArgs);
}

size_t count(int id) {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_events[id].size();
}

template <class Pred>
bool run_until(Pred pred, int ms = 10000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!pred()) {
    engine::Director::sharedDirector()->getScheduler()->update(0.016f);
    QZSingleton<QZEventDispatcher>::get_instance().processAllEvents();
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(UpdateRules, EagerLimitSpeedAndLoaderHandOver) {
  qztest::TempFolder tmp;
  const std::string db = tmp.file("master.spk");
  const std::string www = tmp.path() + "www/";
  ASSERT_TRUE(qztest::make_folder(www + "ui/"));
  Sqlite3Storage::shareInstance()->setDefaultStorage(db.c_str());
  ASSERT_TRUE(Sqlite3Storage::shareInstance()->saveFileSchemes(nullptr, {"ui", "map"}));
  ASSERT_TRUE(AssetStorage::shareInstance()->initial(db.c_str()));

  QZTestHttpServer server;
  ASSERT_TRUE(server.start());
  server.serve_folder("/res/", www);
  // The big asset is missing.
  server.set_answer("/res/map/big.bin", QZTestHttpAnswer::status_only(404));
  QZEventDispatcher& bus = QZSingleton<QZEventDispatcher>::get_instance();
  bus.initial();
  bus.registerEventHandler(QZ_PARSE_MANIFEST_STATE, on_event, reinterpret_cast<void*>(6));
  bus.registerEventHandler(QZ_ASSET_PRELOAD_STATE, on_event, reinterpret_cast<void*>(7));

  QZUpdateManager::setTickFunction(test_tick);
  QZUpdateManager* update = QZUpdateManager::sharedInstance();
  update->initial(server.url("/res/").c_str(), "manifest.bin", "ui");
  EXPECT_FALSE(update->isUpdateTarget("ui/a.png"));

  // Exactly 4 MiB pending: everything is fetched at once. The preload
  // asset of 3,072 bytes completes 1.5 s after the start or after the big
  // asset's failure, whichever came last: 2.00 KiB/s. (The client hands
  // over the answers of one batch together, in an order the machine's
  // scheduling decides.)
  const std::string preload(3072, 'p');
  ASSERT_TRUE(qztest::write_file(www + "ui/a.png", preload));
  const uint32_t rest = 4 * 1024 * 1024 - 3072;
  std::vector<unsigned char> manifest = qztest::build_manifest(
      "11111111111111111111111111111111", {{"ui/a.png", 0, 3072, 1}, {"map/big.bin", 0, rest, 2}});
  update->parseManifestFile(manifest.data(), static_cast<uint32_t>(manifest.size()));
  ASSERT_TRUE(run_until([] { return count(6) == 1; }));
  EXPECT_TRUE(update->isUpdateTarget("map/big.bin"));
  g_now = 1000;
  g_step = 1500;
  server.clear_requests();
  EXPECT_EQ(update->updatePreloadFiles(), 1);
  ASSERT_TRUE(run_until([] { return count(7) >= 1; }));
  {
    std::lock_guard<std::mutex> lock(g_lock);
    ASSERT_EQ(g_events[7][0].size(), 5u);
    EXPECT_EQ(g_events[7][0][4], "2.00");
  }
  ASSERT_TRUE(run_until([] { return QZHttpLoader::shareInstance(0, 0)->isIdle(); }));
  g_step = 0;
  ASSERT_TRUE(server.wait_for_requests(2, 10000));
  EXPECT_EQ(server.request_count("/res/map/big.bin"), 1);

  // The loaders' side: the big asset is still pending (its download 404s).
  ASSERT_TRUE(run_until([&] { return update->getState() == QZUpdateManager::STATE_PRELOAD_DONE; }));
  EXPECT_TRUE(update->isUpdateTarget("map/big.bin"));
  EXPECT_FALSE(update->notifyUpdateComplete("map/other.bin", nullptr, 0));  // not pending
  std::string wrong(10, 'w');
  EXPECT_FALSE(update->notifyUpdateComplete(
      "map/big.bin", reinterpret_cast<const unsigned char*>(wrong.data()),
      static_cast<uint32_t>(wrong.size())));  // not the announced length
  EXPECT_TRUE(update->isUpdateTarget("map/big.bin"));

  // The pending total runs over the whole process and is now far above
  // 4 MiB (4,194,304 + 4,191,233 + 2): only the preload folder is fetched.
  // A path of 128 characters or more (cut in the task's path field) still
  // completes.
  ASSERT_TRUE(qztest::write_file(www + "ui/b.png", std::string(1, 'b')));
  const std::string longPath =
      "ui/" + std::string(60, 'd') + "/" + std::string(60, 'e') + "/long_name.png";
  ASSERT_GE(longPath.size(), 128u);
  ASSERT_TRUE(qztest::make_folder(www + "ui/" + std::string(60, 'd') + "/" + std::string(60, 'e')));
  ASSERT_TRUE(qztest::write_file(www + longPath, std::string(1, 'L')));
  manifest =
      qztest::build_manifest("22222222222222222222222222222222", {{"ui/a.png", 0, 3072, 1},
                                                                  {"map/big.bin", 0, rest, 2},
                                                                  {"ui/b.png", 0, 1, 3},
                                                                  {"map/c.bin", 0, 0, 4},
                                                                  {longPath, 0, 1, 5}});
  update->parseManifestFile(manifest.data(), static_cast<uint32_t>(manifest.size()));
  ASSERT_TRUE(run_until([] { return count(6) == 2; }));
  server.clear_requests();
  EXPECT_EQ(update->updatePreloadFiles(), 2);
  ASSERT_TRUE(run_until([] { return count(7) >= 3; }));
  EXPECT_EQ(server.request_count("/res/ui/b.png"), 1);
  EXPECT_FALSE(update->isUpdateTarget(longPath.c_str()));
  EXPECT_EQ(AssetStorage::shareInstance()->getFileSize(AssetPath("self://" + longPath)), 1u);
  EXPECT_EQ(server.request_count("/res/map/c.bin"), 0);
  EXPECT_EQ(server.request_count("/res/map/big.bin"), 0);

  // A loader hands over the rest: a record alone, then the last asset,
  // which writes the storage version.
  EXPECT_TRUE(update->notifyUpdateComplete("map/c.bin", nullptr, 0));
  EXPECT_FALSE(update->isUpdateTarget("map/c.bin"));
  const std::string big(rest, 'g');
  EXPECT_TRUE(update->notifyUpdateComplete(
      "map/big.bin", reinterpret_cast<const unsigned char*>(big.data()), rest));
  EXPECT_EQ(update->getState(), QZUpdateManager::STATE_UP_TO_DATE);
  EXPECT_FALSE(update->isUpdateTarget("map/big.bin"));
  std::string version;
  ASSERT_TRUE(AssetStorage::shareInstance()->getStorageVersionMD5(version, db.c_str()));
  EXPECT_EQ(version, "22222222222222222222222222222222");
  EXPECT_EQ(AssetStorage::shareInstance()->getFileSize(AssetPath("self://map/big.bin")), rest);

  // Another digest over the same assets: compared (event 6 with 1), nothing
  // pending, up to date at once, and the storage version stays.
  manifest =
      qztest::build_manifest("33333333333333333333333333333333", {{"ui/a.png", 0, 3072, 1},
                                                                  {"map/big.bin", 0, rest, 2},
                                                                  {"ui/b.png", 0, 1, 3},
                                                                  {"map/c.bin", 0, 0, 4},
                                                                  {longPath, 0, 1, 5}});
  update->parseManifestFile(manifest.data(), static_cast<uint32_t>(manifest.size()));
  ASSERT_TRUE(run_until([] { return count(6) == 3; }));
  {
    std::lock_guard<std::mutex> lock(g_lock);
    EXPECT_EQ(g_events[6][2], std::vector<std::string>{"1"});
  }
  EXPECT_EQ(update->updatePreloadFiles(), 0);
  EXPECT_EQ(update->getState(), QZUpdateManager::STATE_UP_TO_DATE);
  ASSERT_TRUE(AssetStorage::shareInstance()->getStorageVersionMD5(version, db.c_str()));
  EXPECT_EQ(version, "22222222222222222222222222222222");

  bus.unregisterEventHandler(QZ_PARSE_MANIFEST_STATE, on_event, reinterpret_cast<void*>(6));
  bus.unregisterEventHandler(QZ_ASSET_PRELOAD_STATE, on_event, reinterpret_cast<void*>(7));
  QZUpdateManager::setTickFunction(nullptr);
  Sqlite3Storage::shareInstance()->flush();
}

}  // namespace
