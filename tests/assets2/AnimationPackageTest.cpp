// Animation packages loaded from disk (on the main thread and on the file
// worker), from the loopback HTTP server and from the asset store, with the
// load event, frames sorted by name, and failures that leave the cache empty.
// The store is switched on by the last test only.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Assets2Support.h"
#include "common/storage/AssetPath.h"
#include "common/storage/AssetStorage.h"
#include "common/storage/DBRecords.h"
#include "common/storage/Sqlite3Storage.h"
#include "platform/render/SpriteFrame.h"
#include "platform/render/Texture2D.h"
#include "qzcore/loader/MDPPacket.h"
#include "qzcore/loader/qzAsyncWorker.h"
#include "qzcore/loader/qzTextureUtil.h"
#include "tests/support/LogCapture.h"
#include "tests/support/QZTestHttpServer.h"
#include "tests/support/TempDir.h"

using namespace assets2test;

namespace {

std::vector<std::string> frameNames(MDPFrameCache* cache) {
  // Frames carry no names; the atlas places walk_1 at (0, 8), walk_10 at
  // (0, 0) and walk_2 at (8, 0).
  std::vector<std::string> out;
  for (int i = 0; i < cache->getFrameCount(); ++i) {
    const engine::Rect& r = cache->getFrame(i)->getRect();
    out.push_back(r.origin.y == 8 ? "walk_1" : r.origin.x == 0 ? "walk_10" : "walk_2");
  }
  return out;
}

class AnimationPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    setUp(m_Dir.path() + "/res/", m_Dir.path() + "/w/");
    frame();  // events left by an earlier test
    resetLoadEvents();
  }
  std::string res(const std::string& name) { return m_Dir.path() + "/res/" + name; }
  QZTempDir m_Dir;
};

}  // namespace

TEST_F(AnimationPackage, EntryPaths) {
  MDPPacket* p = MDPPacket::create("effect", MDPPacket::PACKET_MPK, emLoadSync);
  char path[128];
  p->getPathFromIndex(42, path);
  EXPECT_STREQ(path, "effect/00042.mpk");
  p->getPathFromIndex(123456, path);
  EXPECT_STREQ(path, "effect/123456.mpk");
  p->getPathFromIndex(-1, path);
  EXPECT_STREQ(path, "effect/.mpk");
  MDPPacket* m = MDPPacket::create("body", MDPPacket::PACKET_MDP, emLoadAsync);
  m->getPathFromIndex(7, path);
  EXPECT_STREQ(path, "body/00007.mdp");
  EXPECT_EQ(m->getLoadMode(), emLoadSync);  // MDP packages always read in place
  frame();
}

TEST_F(AnimationPackage, MdpFromDiskIsReadyAtOnceAndABadOneStaysEmpty) {
  ASSERT_TRUE(writeFile(res("body/00001.mdp"), mdpFile(3)));
  std::string bad = mdpFile(2);
  bad[4] = 0x11;  // version word
  ASSERT_TRUE(writeFile(res("body/00002.mdp"), bad));
  MDPPacket* p = MDPPacket::create("body", MDPPacket::PACKET_MDP, emLoadSync);
  p->retain();
  MDPFrameCache* c = p->getPackage(1);
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->getLoadComplete());
  ASSERT_EQ(c->getFrameCount(), 3);  // four entries: three frames and the offset table
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(c->getFrame(k)->getOffset().x, k);
    EXPECT_EQ(c->getFrame(k)->getOffset().y, -(k + 1));
    EXPECT_NE(c->getFrame(k)->getTexture()->getName(), 0u);
  }
  EXPECT_EQ(p->getPackage(1), c);
  {
    QZLogCapture quiet;
    MDPFrameCache* b = p->getPackage(2);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->getLoadComplete());
    EXPECT_EQ(b->getFrames(), nullptr);
  }
  frame();
  EXPECT_EQ(loadEvents(), 0);  // a local MDP read announces nothing
  p->release();
}

TEST_F(AnimationPackage, MpkFromDiskOnTheMainThreadAndTheOverride) {
  ASSERT_TRUE(writeFile(res("hero/00005.mpk"), QZPackageWriter::mpk(walkAtlas())));
  QZMpkSpec none = walkAtlas();
  none.frames.clear();
  ASSERT_TRUE(writeFile(res("hero/00006.mpk"), QZPackageWriter::mpk(none)));
  MDPPacket* p = MDPPacket::create("hero", MDPPacket::PACKET_MPK, emLoadSync);
  p->retain();
  MDPFrameCache* c = p->getPackage(5);
  ASSERT_TRUE(c->getLoadComplete());
  EXPECT_EQ(frameNames(c), (std::vector<std::string>{"walk_1", "walk_10", "walk_2"}));
  EXPECT_FLOAT_EQ(c->getScaleValue(), 1.5f);
  EXPECT_EQ(c->getFrame(0)->getOffset().x, 5);
  engine::Texture2D* tex = c->getFrame(0)->getTexture();
  EXPECT_NE(tex->getName(), 0u);
  EXPECT_EQ(tex->getPixelFormat(), engine::kTexture2DPixelFormat_RGBA8888);
  {
    QZLogCapture quiet;
    MDPFrameCache* empty = p->getPackage(6);
    EXPECT_FALSE(empty->getLoadComplete());
    EXPECT_EQ(empty->getFrameCount(), 0);
  }
  frame();
  EXPECT_EQ(loadEvents(), 1);

  MDPPacket::setDefaultPixelFormat(6);
  p->clear();
  c = p->getPackage(5);
  EXPECT_EQ(c->getFrame(0)->getTexture()->getPixelFormat(), engine::kTexture2DPixelFormat_RGBA4444);
  MDPPacket::setDefaultPixelFormat(-1);
  p->release();
}

TEST_F(AnimationPackage, MpkOnTheFileWorkerCompletesOnTheMainThread) {
  ASSERT_TRUE(
      writeFile(res("fx/00003.mpk"), QZPackageWriter::mpk(walkAtlas(0x000A000C, false, true))));
  MDPPacket* p = MDPPacket::create("fx", MDPPacket::PACKET_MPK, emLoadAsync);
  p->retain();
  MDPFrameCache* c = p->getPackage(3);
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(c->getLoadComplete());
  // Decoded on the worker and waiting for its upload: the frames are not
  // on the cache yet and the unused pass keeps the entry.
  // No frames run while waiting, so nothing is uploaded yet.
  for (int i = 0; i < 2500 && QZTextureManager::getQueuedCount() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_EQ(QZTextureManager::getQueuedCount(), 1);
  EXPECT_EQ(c->getFrames(), nullptr);
  p->clearUnused();
  EXPECT_EQ(p->cacheForIndex(3), c);
  ASSERT_TRUE(frameUntil([&] { return c->getLoadComplete(); }));
  EXPECT_EQ(frameNames(c), (std::vector<std::string>{"walk_1", "walk_10", "walk_2"}));
  frame();
  EXPECT_EQ(loadEvents(), 1);
  // Held by nobody but the package now: the unused pass drops it.
  p->clearUnused();
  EXPECT_EQ(p->cacheForIndex(3), nullptr);
  p->release();
}

TEST_F(AnimationPackage, DownloadedOnceSavedAndAnnounced) {
  QZTestHttpServer server;
  ASSERT_TRUE(server.start());
  std::string mpk = QZPackageWriter::mpk(walkAtlas());
  std::string mdp = mdpFile(2);
  QZTestHttpAnswer slow = QZTestHttpAnswer::ok(mpk);
  slow.delay_ms = 200;
  server.set_answer("/res/net/00009.mpk", slow);
  server.set_answer("/res/old/00004.mdp", QZTestHttpAnswer::ok(mdp));
  server.set_answer("/res/net/00010.mpk", QZTestHttpAnswer::status_only(404));
  MDPPacket::setWebSite(server.url("/res/").c_str());

  MDPPacket* net = MDPPacket::create("net", MDPPacket::PACKET_MPK, emLoadAsync);
  MDPPacket* old = MDPPacket::create("old", MDPPacket::PACKET_MDP, emLoadSync);
  net->retain();
  old->retain();
  MDPFrameCache* c = net->getPackage(9);
  EXPECT_EQ(net->getPackage(9), c);  // still downloading: same cache, no second request
  MDPFrameCache* m = old->getPackage(4);
  QZLogCapture log;
  MDPFrameCache* missing = net->getPackage(10);
  ASSERT_TRUE(frameUntil([&] { return c->getLoadComplete() && m->getLoadComplete(); }));
  EXPECT_EQ(server.request_count("/res/net/00009.mpk"), 1);
  EXPECT_EQ(frameNames(c), (std::vector<std::string>{"walk_1", "walk_10", "walk_2"}));
  EXPECT_EQ(m->getFrameCount(), 2);
  frame();
  EXPECT_EQ(loadEvents(), 2);
  EXPECT_EQ(QZTempDir::read(m_Dir.path() + "/w/net/00009.mpk"), mpk);
  EXPECT_EQ(QZTempDir::read(m_Dir.path() + "/w/old/00004.mdp"), mdp);
  ASSERT_TRUE(frameUntil([&] { return log.contains("ANDROID_E", "MDPPacket load failure"); }));
  EXPECT_EQ(missing->getFrames(), nullptr);
  EXPECT_FALSE(missing->getLoadComplete());
  net->release();
  old->release();
}

TEST_F(AnimationPackage, FromTheAssetStore) {
  std::string db = m_Dir.path() + "/store.spk";
  Sqlite3Storage* store = Sqlite3Storage::shareInstance();
  store->setDefaultStorage(db.c_str());
  std::string mpk = QZPackageWriter::mpk(walkAtlas(0x000A000B, false, false));
  DBFileInfo info;
  info.file_name = "stored/00002.mpk";
  info.data_len = uint32_t(mpk.size());
  info.check_sum = 1;
  DBMetaData meta{reinterpret_cast<unsigned char*>(&mpk[0]), uint32_t(mpk.size())};
  ASSERT_TRUE(store->saveFileToStorage(AssetPath("self://stored/00002.mpk"), info, &meta, false));
  ASSERT_TRUE(store->saveFileSchemes(nullptr, {"stored"}));
  store->flush();
  ASSERT_TRUE(AssetStorage::shareInstance()->initial(db.c_str()));

  MDPPacket* p = MDPPacket::create("stored", MDPPacket::PACKET_MPK, emLoadSync);
  MDPFrameCache* c = p->getPackage(2);
  ASSERT_TRUE(c->getLoadComplete());
  EXPECT_EQ(c->getFrameCount(), 3);
  EXPECT_FLOAT_EQ(c->getScaleValue(), 1.5f);
  frame();
}

namespace {
// The file worker waits on a process-wide event: stop it before exit.
class StopWorker : public ::testing::Environment {
 public:
  void TearDown() override { QZAsyncWorker::shareInstance()->close(); }
};
const ::testing::Environment* const s_StopWorker =
    ::testing::AddGlobalTestEnvironment(new StopWorker);
}  // namespace
