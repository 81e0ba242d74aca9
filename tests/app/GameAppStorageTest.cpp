// The storage step over real folders and real application packages: the
// store already in the writable or the external folder, the packaged store
// copied on the file worker to either folder by the free space, no room,
// no packaged store, a folder that cannot be made, an entry that fails its
// CRC (nothing left behind), the partial file of a copy cut short, and a
// second call while a copy runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/FileUtils.h"
#include "qzcore/core/qzEventDispatcher.h"
#include "qzgame/app/QZGameApp.h"
#include "tests/app/GameAppEnv.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

constexpr uint64_t kShort = 100 * 1024;  // KiB: at most the threshold
constexpr uint64_t kRoomy = 500 * 1024;
constexpr uint64_t kUnknown = ~uint64_t(0);  // the query fails

std::map<std::string, uint64_t> s_mapSpace;  // by path, available KiB
int s_nCopiedEvents = 0;

bool fakeSpace(const char* szPath, uint64_t* pTotal, uint64_t* pAvail, uint64_t* pFree) {
  auto it = s_mapSpace.find(szPath);
  if (it == s_mapSpace.end() || it->second == kUnknown) return false;
  *pTotal = 4 * it->second;
  *pAvail = it->second;
  *pFree = it->second + 1;
  return true;
}

void countCopied(const EVENT*, void*) {
  ++s_nCopiedEvents;
}

class GameAppStorage : public ::testing::Test {
 protected:
  void SetUp() override {
    m_sWritable = m_dir.path() + "/writable/";
    m_sExternal = m_dir.path() + "/sdcard/dovrant_kelm/";
    m_sRoot = m_dir.path() + "/sdcard";
    engine::FileUtils::sharedFileUtils()->setWritablePath(m_sWritable);
    QZGameApp::setExternalStorageFolder(m_sExternal);
    QZGameApp::setExternalStorageRoot(m_sRoot);
    QZGameApp::setDiskSpaceFn(&fakeSpace);
    QZGameApp::resetStepsForTest();
    s_mapSpace.clear();
    s_nCopiedEvents = 0;
    QZSingleton<QZEventDispatcher>::get_instance().registerEventHandler(QZ_STORAGE_COPIED_STATE,
                                                                        &countCopied, nullptr);
    apptest::takeSeen();
  }
  void TearDown() override {
    QZSingleton<QZEventDispatcher>::get_instance().unregisterEventHandler(QZ_STORAGE_COPIED_STATE,
                                                                          &countCopied, nullptr);
    // Let a copy still running finish before its folders go.
    apptest::framesUntil([] { return !QZGameApp::isCopyingStorage(); });
    QZGameApp::setDiskSpaceFn(nullptr);
    QZGameApp::setExternalStorageFolder("/mnt/sdcard/dovrant_kelm/");
    QZGameApp::setExternalStorageRoot("/mnt/sdcard");
    engine::FileUtils::sharedFileUtils()->setWritablePath(apptest::writable());
    ASSERT_TRUE(apptest::usePackage(apptest::goodPackage()));
    apptest::takeSeen();
  }
  // Runs the step and the frames its copy needs; the scripts' texts.
  std::vector<std::string> runStep() {
    apptest::app()->initStorageContext();
    std::vector<std::string> vSeen;
    apptest::framesUntil([&] {
      for (const std::string& s : apptest::takeSteps()) vSeen.push_back(s);
      return !vSeen.empty() && !QZGameApp::isCopyingStorage();
    });
    // A second result would show up in the frames after the first.
    for (int i = 0; i < 5; ++i) apptest::frame();
    for (const std::string& s : apptest::takeSteps()) vSeen.push_back(s);
    return vSeen;
  }
  std::string inWritable() const { return m_sWritable + "platform/master.spk"; }
  std::string inExternal() const { return m_sExternal + "platform/master.spk"; }

  QZTempDir m_dir{"qzstorage"};
  std::string m_sWritable, m_sExternal, m_sRoot;
};

const std::vector<std::string> kReady = {"showCheckUpdate"};
const std::vector<std::string> kFailed = {"showUpdate(65520)"};

}  // namespace

TEST_F(GameAppStorage, AStoreInPlaceIsUsedWithoutACopy) {
  m_dir.write("writable/platform/master.spk", "in writable");
  m_dir.write("sdcard/dovrant_kelm/platform/master.spk", "on the card");
  EXPECT_EQ(runStep(), kReady);
  EXPECT_EQ(QZGameApp::getStoragePath(), inWritable());
  std::remove(inWritable().c_str());
  EXPECT_EQ(runStep(), kReady);
  EXPECT_EQ(QZGameApp::getStoragePath(), inExternal());
  EXPECT_EQ(QZTempDir::read(inExternal()), "on the card");
  EXPECT_EQ(s_nCopiedEvents, 0);
}

TEST_F(GameAppStorage, ThePackagedStoreIsCopiedWhereThereIsRoom) {
  struct Case {
    const char* what;
    uint64_t nWritable, nCard;
    bool bToCard;
  };
  const Case aCases[] = {
      {"room in the writable folder", kRoomy, kShort, false},
      {"writable folder unknown", kUnknown, kShort, false},
      {"short writable folder, room on the card", kShort, kRoomy, true},
      {"short writable folder, card unknown", kShort, kUnknown, true},
      {"exactly the threshold is short", QZGameApp::kMinFreeKiB, QZGameApp::kMinFreeKiB + 1, true},
  };
  for (const Case& c : aCases) {
    std::remove(inWritable().c_str());
    std::remove(inExternal().c_str());
    s_mapSpace = {{m_sWritable, c.nWritable}, {m_sRoot, c.nCard}};
    s_nCopiedEvents = 0;
    EXPECT_EQ(runStep(), kReady) << c.what;
    EXPECT_EQ(s_nCopiedEvents, 1) << c.what;
    const std::string sTarget = c.bToCard ? inExternal() : inWritable();
    EXPECT_EQ(QZGameApp::getStoragePath(), sTarget) << c.what;
    EXPECT_EQ(QZTempDir::read(sTarget), apptest::packagedStore()) << c.what;
    EXPECT_FALSE(QZTempDir::exists(c.bToCard ? inWritable() : inExternal())) << c.what;
    EXPECT_FALSE(QZTempDir::exists(sTarget + ".copying")) << c.what;
  }
}

TEST_F(GameAppStorage, BothFoldersShortIsNoSpaceAndNoCopy) {
  s_mapSpace = {{m_sWritable, kShort}, {m_sRoot, QZGameApp::kMinFreeKiB}};
  QZLogCapture capture;
  EXPECT_EQ(runStep(), std::vector<std::string>{"showUpdate(65522)"});
  EXPECT_TRUE(capture.contains("", "disk_space_info: total 491520, avail 122880, free 122881"));
  EXPECT_EQ(s_nCopiedEvents, 0);
  EXPECT_FALSE(QZTempDir::exists(inWritable()));
  EXPECT_FALSE(QZTempDir::exists(inExternal()));
}

TEST_F(GameAppStorage, NoPackagedStoreIsMissing) {
  ASSERT_TRUE(apptest::usePackage(apptest::packageWithoutStore()));
  QZLogCapture capture;
  EXPECT_EQ(runStep(), std::vector<std::string>{"showUpdate(65521)"});
  EXPECT_TRUE(capture.contains("", "can't find storage file: platform/master.spk"));
}

TEST_F(GameAppStorage, AFailedCopyReportsOnceAndLeavesNothing) {
  // The card's folder cannot be made: a file stands where it would be.
  m_dir.write("sdcard/dovrant_kelm", "a file, not a folder");
  s_mapSpace = {{m_sWritable, kShort}, {m_sRoot, kRoomy}};
  {
    QZLogCapture capture;
    EXPECT_EQ(runStep(), kFailed);
    EXPECT_EQ(s_nCopiedEvents, 1);
    EXPECT_TRUE(capture.contains("", "Can't open file: " + inExternal()));
  }
  // The packaged store fails its CRC.
  ASSERT_TRUE(apptest::usePackage(apptest::packageWithBadStore()));
  s_mapSpace = {{m_sWritable, kRoomy}};
  s_nCopiedEvents = 0;
  QZLogCapture capture;
  EXPECT_EQ(runStep(), kFailed);
  EXPECT_EQ(s_nCopiedEvents, 1);
  EXPECT_TRUE(capture.contains("", "QZGameApp::fileExport failure"));
  EXPECT_FALSE(QZTempDir::exists(inWritable()));
  EXPECT_FALSE(QZTempDir::exists(inWritable() + ".copying"));
  // The next start copies again (nothing half-written counts as ready).
  ASSERT_TRUE(apptest::usePackage(apptest::goodPackage()));
  EXPECT_EQ(runStep(), kReady);
  EXPECT_EQ(QZTempDir::read(inWritable()), apptest::packagedStore());
}

// A copy cut short (the process killed midway) leaves its partial file;
// the next start removes it, whether the store is then found or copied.
TEST_F(GameAppStorage, APartialCopyLeftByAnEarlierRunIsRemoved) {
  struct Case {
    const char* what;
    bool bStoreInPlace;
  };
  const Case aCases[] = {{"store in place", true}, {"store copied", false}};
  for (const Case& c : aCases) {
    std::remove(inWritable().c_str());
    if (c.bStoreInPlace) m_dir.write("writable/platform/master.spk", "in writable");
    m_dir.write("writable/platform/master.spk.copying", "half a store");
    m_dir.write("sdcard/dovrant_kelm/platform/master.spk.copying", "half a store");
    s_mapSpace = {{m_sWritable, kRoomy}};
    QZLogCapture capture;
    EXPECT_EQ(runStep(), kReady) << c.what;
    EXPECT_FALSE(QZTempDir::exists(inWritable() + ".copying")) << c.what;
    EXPECT_FALSE(QZTempDir::exists(inExternal() + ".copying")) << c.what;
    EXPECT_EQ(capture.count("", "left by an unfinished copy"), 2) << c.what;
    EXPECT_EQ(QZTempDir::read(inWritable()),
              c.bStoreInPlace ? "in writable" : apptest::packagedStore())
        << c.what;
  }
}

// Journals beside a store file that is gone belong to the old file: they
// go before the copy takes its place, so SQLite never replays them into it.
TEST_F(GameAppStorage, TheJournalsOfAStoreThatIsGoneAreRemovedBeforeTheCopy) {
  std::remove(inWritable().c_str());
  for (const char* szSuffix : {"-wal", "-shm", "-journal"})
    m_dir.write(std::string("writable/platform/master.spk") + szSuffix, "an old store's journal");
  s_mapSpace = {{m_sWritable, kRoomy}};
  QZLogCapture capture;
  apptest::app()->initStorageContext();
  ASSERT_TRUE(apptest::framesUntil([] { return !QZGameApp::isCopyingStorage(); }));
  for (const char* szSuffix : {"-wal", "-shm", "-journal"})
    EXPECT_FALSE(QZTempDir::exists(inWritable() + szSuffix)) << szSuffix;
  EXPECT_EQ(capture.count("", "of an earlier storage file"), 3);
  EXPECT_EQ(QZTempDir::read(inWritable()), apptest::packagedStore());
}

TEST_F(GameAppStorage, ACallDuringACopyIsRefused) {
  s_mapSpace = {{m_sWritable, kRoomy}};
  apptest::app()->initStorageContext();
  ASSERT_TRUE(QZGameApp::isCopyingStorage());
  QZLogCapture capture;
  apptest::app()->initStorageContext();
  EXPECT_TRUE(capture.contains("", "initStorageContext: the storage file is being copied"));
  std::vector<std::string> vSeen;
  ASSERT_TRUE(apptest::framesUntil([&] {
    for (const std::string& s : apptest::takeSteps()) vSeen.push_back(s);
    return !QZGameApp::isCopyingStorage();
  }));
  for (int i = 0; i < 5; ++i) apptest::frame();
  for (const std::string& s : apptest::takeSteps()) vSeen.push_back(s);
  EXPECT_EQ(vSeen, kReady);
  EXPECT_EQ(s_nCopiedEvents, 1);
  EXPECT_EQ(QZTempDir::read(inWritable()), apptest::packagedStore());
}
