// The update step through the real update manager against the loopback
// HTTP server: the codes the scripts get in order for a changed manifest,
// an unchanged one, a broken one and the update switched off, and a preload
// download that fails (503) retried once, then reported. The event handlers
// also on their own, over hand-made event texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/storage/Sqlite3Storage.h"
#include "platform/engine/FileUtils.h"
#include "qzcore/core/qzEventDispatcher.h"
#include "qzgame/app/QZGameApp.h"
#include "tests/app/GameAppEnv.h"
#include "tests/support/AssetFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/QZTestHttpServer.h"

namespace {

const char kV0[] = "00000000000000000000000000000000";
const char kV1[] = "11111111111111111111111111111111";
const char kV2[] = "22222222222222222222222222222222";

// The scripts' texts until one equals `last` (or ten seconds pass).
std::vector<std::string> seenUntil(const std::string& last) {
  std::vector<std::string> vSeen;
  apptest::framesUntil([&] {
    for (const std::string& s : apptest::takeSteps()) vSeen.push_back(s);
    return !vSeen.empty() && vSeen.back() == last;
  });
  for (int i = 0; i < 5; ++i) apptest::frame();
  for (const std::string& s : apptest::takeSteps()) vSeen.push_back(s);
  return vSeen;
}

// The texts once a preload progress call with done == total has come.
std::vector<std::string> seenUntilPreloaded(const std::string& sPrefix) {
  std::vector<std::string> vSeen;
  apptest::framesUntil([&] {
    for (const std::string& s : apptest::takeSteps()) vSeen.push_back(s);
    return !vSeen.empty() && vSeen.back().compare(0, sPrefix.size(), sPrefix) == 0;
  });
  return vSeen;
}

void postEvent(uint32_t nId, const std::vector<std::string>& vArgs) {
  QZSingleton<QZEventDispatcher>::get_instance().pushEvent(nId, vArgs);
  apptest::frame();
}

class GameAppUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    QZGameApp::resetStepsForTest();
    ASSERT_TRUE(qztest::make_folder(m_tmp.path() + "www/ui/"));
    m_sStore = apptest::writable() + "platform/master.spk";
    ASSERT_TRUE(qztest::make_folder(apptest::writable() + "platform/"));
    Sqlite3Storage* pStore = Sqlite3Storage::shareInstance();
    pStore->setDefaultStorage(m_sStore.c_str());
    ASSERT_TRUE(pStore->saveFileSchemes(nullptr, {"ui"}));
    ASSERT_TRUE(pStore->setStorageVersionMD5(nullptr, kV0));
    pStore->flush();
    ASSERT_TRUE(server.start());
    server.serve_folder("/res/", m_tmp.path() + "www/");
    apptest::app()->initStorageContext();
    ASSERT_EQ(apptest::takeSteps(), std::vector<std::string>{"showCheckUpdate"});
    ASSERT_TRUE(apptest::lua("QZGlobal_HttpRes = '" + server.url("/res/") +
                             "'; manifest_path = 'manifest.bin'; preload_schemes = 'ui';"
                             " UPDATE_SQLITE_FS = true"));
  }
  void TearDown() override {
    Sqlite3Storage::shareInstance()->flush();
    std::remove(m_sStore.c_str());
    apptest::takeSeen();
  }
  bool publish(const char* szVersion, const std::vector<qztest::ManifestEntry>& vEntries) {
    return qztest::write_file(m_tmp.path() + "www/manifest.bin",
                              qztest::build_manifest(szVersion, vEntries));
  }

  qztest::TempFolder m_tmp;
  std::string m_sStore;
  QZTestHttpServer server;
};

}  // namespace

TEST_F(GameAppUpdate, CodesInOrderForEachManifest) {
  const std::string sFresh(3000, 'n');
  ASSERT_TRUE(qztest::write_file(m_tmp.path() + "www/ui/new.png", sFresh));
  ASSERT_TRUE(publish(kV1, {{"ui/new.png", 0, uint32_t(sFresh.size()), 7}}));

  // Changed: downloads begin, then the progress until all are there.
  apptest::app()->doUpdate();
  std::vector<std::string> vSeen = seenUntilPreloaded("showUpdate(1,1,3000,3000,");
  ASSERT_GE(vSeen.size(), 3u) << ::testing::PrintToString(vSeen);
  EXPECT_EQ(vSeen[0], "showUpdate(65533)");
  EXPECT_EQ(vSeen[1], "showUpdate(65534)");
  EXPECT_EQ(vSeen.back().compare(0, 25, "showUpdate(1,1,3000,3000,"), 0);

  // Unchanged.
  apptest::app()->doUpdate();
  EXPECT_EQ(seenUntil("showUpdate(65532)"),
            (std::vector<std::string>{"showUpdate(65533)", "showUpdate(65532)"}));
  EXPECT_EQ(apptest::app()->getStorageVersionMD5(), kV1);

  // Broken.
  ASSERT_TRUE(qztest::write_file(m_tmp.path() + "www/manifest.bin", std::string("not a manifest")));
  apptest::app()->doUpdate();
  EXPECT_EQ(seenUntil("showUpdate(65531)"),
            (std::vector<std::string>{"showUpdate(65533)", "showUpdate(65531)"}));

  // Switched off: no manifest is asked for.
  ASSERT_TRUE(apptest::lua("UPDATE_SQLITE_FS = false"));
  server.clear_requests();
  apptest::app()->doUpdate();
  EXPECT_EQ(seenUntil("showUpdate(100,100)"),
            (std::vector<std::string>{"showUpdate(65533)", "showUpdate(100,100)"}));
  EXPECT_EQ(server.request_count(), 0u);

  // Switched on without a manifest name: a failure, not a wait forever.
  ASSERT_TRUE(apptest::lua("UPDATE_SQLITE_FS = 1; manifest_path = nil"));
  apptest::app()->doUpdate();
  EXPECT_EQ(seenUntil("showUpdate(65531)"),
            (std::vector<std::string>{"showUpdate(65533)", "showUpdate(65531)"}));
}

TEST_F(GameAppUpdate, AFailedPreloadIsRetriedOnceThenReported) {
  server.set_answer("/res/ui/gone.png", QZTestHttpAnswer::status_only(503));
  ASSERT_TRUE(publish(kV2, {{"ui/gone.png", 0, 10, 9}}));
  QZLogCapture capture;
  apptest::app()->doUpdate();
  const std::vector<std::string> vSeen = seenUntil("showUpdate(65531)");
  EXPECT_EQ(vSeen, (std::vector<std::string>{"showUpdate(65533)", "showUpdate(65534)",
                                             "showUpdate(65531)"}));
  EXPECT_EQ(capture.count("", "need reload file for failure, request count:1"), 1);
  // Asked for by the first round and by the one retry, each with the
  // loader's own attempts.
  const size_t nAsked = server.request_count("/res/ui/gone.png");
  EXPECT_GE(nAsked, 2u);
  EXPECT_EQ(nAsked % 2, 0u);
}

TEST(GameAppUpdateEvents, ManifestAndPreloadTextsAreRead) {
  QZGameApp::resetStepsForTest();
  apptest::takeSeen();
  struct Case {
    uint32_t id;
    std::vector<std::string> args;
    std::vector<std::string> seen;
  };
  const Case aCases[] = {
      {QZ_PARSE_MANIFEST_STATE, {"2"}, {"showUpdate(65532)"}},
      {QZ_PARSE_MANIFEST_STATE, {"0"}, {"showUpdate(65531)"}},
      {QZ_PARSE_MANIFEST_STATE, {"junk"}, {"showUpdate(65531)"}},
      {QZ_PARSE_MANIFEST_STATE, {}, {"showUpdate(65531)"}},
      {QZ_ASSET_PRELOAD_STATE, {"5", "5", "100", "100", "1.5"}, {"showUpdate(5,5,100,100,1.5)"}},
      {QZ_ASSET_PRELOAD_STATE, {"2", "5", "40", "100", "0.25"}, {"showUpdate(2,5,40,100,0.25)"}},
      {QZ_ASSET_PRELOAD_STATE, {"0", "0", "0", "0", "0"}, {"showUpdate(0,0,0,0,0)"}},
      {QZ_ASSET_PRELOAD_STATE, {"-1", "0", "x", "", "fast"}, {"showUpdate(-1,0,0,0,0)"}},
      {QZ_ASSET_PRELOAD_STATE,
       {"99999999999", "-99999999999", "1", "2", "3"},
       {"showUpdate(2147483647,-2147483648,1,2,3)"}},
      // The first failure asks again, the second is reported.
      {QZ_ASSET_PRELOAD_STATE, {"-1", "9", "0", "0", "0"}, {}},
      {QZ_ASSET_PRELOAD_STATE, {"-1", "9", "0", "0", "0"}, {"showUpdate(65531)"}},
  };
  for (const Case& c : aCases) {
    postEvent(c.id, c.args);
    EXPECT_EQ(apptest::takeSteps(), c.seen) << c.id << " " << ::testing::PrintToString(c.args);
  }
  QZLogCapture capture;
  postEvent(QZ_ASSET_PRELOAD_STATE, {"7", "7", "1", "1", "2"});
  EXPECT_TRUE(capture.contains("", "preload  resources complete update."));
}

TEST(GameAppUpdateEvents, AStoreThatCannotBeOpenedFails) {
  apptest::takeSeen();
  QZGameApp::resetStepsForTest();  // no store chosen
  apptest::app()->doUpdate();
  EXPECT_EQ(apptest::takeSteps(), std::vector<std::string>{"showUpdate(65520)"});
}
