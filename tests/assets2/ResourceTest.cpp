// Texture packages and map tiles (sprites handed out at once and filled on
// arrival, their script handler fired), the resource registry, the UI atlas
// cache's user counts and its 2000 ms release pass, and sounds by id with a
// missing file downloaded and played on a later tick.
#include <gtest/gtest.h>
#include <lua.hpp>
#include <tolua++.h>

#include <string>
#include <vector>

#include "../core/TestCoreApp.h"
#include "Assets2Support.h"
#include "platform/engine/AudioEngine.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/LuaEngine.h"
#include "platform/engine/LuaStack.h"
#include "platform/engine/Scheduler.h"
#include "platform/render/Image.h"
#include "platform/render/SpriteFrame.h"
#include "platform/render/Texture2D.h"
#include "qzcore/core/qzGameSounds.h"
#include "qzcore/core/qzResourceManager.h"
#include "qzcore/loader/MDPPacket.h"
#include "qzcore/loader/QZMapResLoader.h"
#include "qzcore/loader/QZObjectHandler.h"
#include "qzcore/loader/QZSprite.h"
#include "qzcore/loader/QZUISpriteFrameCache.h"
#include "qzcore/loader/TextureCache.h"
#include "qzcore/loader/TexturePacket.h"
#include "qzcore/loader/qzAsyncWorker.h"
#include "tests/support/LogCapture.h"
#include "tests/support/QZTestHttpServer.h"
#include "tests/support/TempDir.h"

using namespace assets2test;

namespace {

// The object pointer is not retained, so it may be compared but not followed once frames have run.
struct HandlerCall {
  int handler;
  engine::Object* object;
  std::string type;
};
std::vector<HandlerCall> s_calls;
void recordCall(int handler, engine::Object* object, const char* type) {
  s_calls.push_back({handler, object, type});
}

// Returns the bytes of a w by h JPEG without alpha. The same size gives the same picture each
// time, so a test can build it again to compare lengths.
std::string jpeg(int w, int h) {
  // The engine writes JPEG files; the test reads the bytes back.
  std::vector<uint8_t> px = QZPackageWriter::pattern(w, h, false, 2);
  engine::Image* img = new engine::Image();
  img->initWithRawData(px.data(), int(px.size()), w, h, false, false);
  QZTempDir dir;
  std::string path = dir.path() + "/t.jpg";
  img->saveToFile(path.c_str());
  img->release();
  // The bytes are read before dir goes out of scope at the return.
  return QZTempDir::read(path);
}

// Gives each test its own folders and its own HTTP server, then points the shared engine objects
// at them. The web site, invoker and search paths are process-wide and must be set afresh each
// time.
class Resources : public ::testing::Test {
 protected:
  void SetUp() override {
    setUp(m_Dir.path() + "/res/", m_Dir.path() + "/w/");
    // Replaces the single path given by setUp. The writable folder comes first, so a downloaded
    // file is found by the next lookup.
    engine::FileUtils::sharedFileUtils()->setSearchPaths(
        {m_Dir.path() + "/w/", m_Dir.path() + "/res/"});
    // Must precede setWebSite, because the address is taken from the running server.
    ASSERT_TRUE(m_Server.start());
    MDPPacket::setWebSite(m_Server.url("/res/").c_str());
    QZObjectHandler::setInvoker(&recordCall);
    s_calls.clear();
  }
  // Other tests in the process should not have their handler calls sent to recordCall.
  void TearDown() override { QZObjectHandler::setInvoker(nullptr); }
  std::string res(const std::string& name) { return m_Dir.path() + "/res/" + name; }
  QZTempDir m_Dir;
  QZTestHttpServer m_Server;
};

}  // namespace

TEST_F(Resources, TexturePathsAndExtensions) {
  TexturePacket* map = TexturePacket::create("map", emLoadSync, ".jpg", "");
  TexturePacket* own = TexturePacket::create("icons", emLoadSync, ".png", "http://x/");
  TexturePacket* plain = TexturePacket::create("icons", emLoadSync, ".PNG", "");
  char path[128];
  map->getPathFromIndex(701234, "", path);
  // The map index splits into set and tile: 701234 / 100000 is 7 and the remainder 1234 is padded
  // to five digits.
  EXPECT_STREQ(path, "map/7/01234.jpg");
  own->getPathFromIndex(42, "", path);
  // A packet with its own address uses the bare number; the one below, without an address, pads it
  // to 00042 and lets the given extension replace its own.
  EXPECT_STREQ(path, "icons/42.png");
  plain->getPathFromIndex(42, ".webp", path);
  EXPECT_STREQ(path, "icons/00042.webp");
  // Letter case does not matter, and an extension that is not known gives kFmtUnKnown instead of a
  // guess.
  EXPECT_EQ(TexturePacket::imageKindForExtension(".JPEG"), engine::Image::kFmtJpg);
  EXPECT_EQ(TexturePacket::imageKindForExtension(".pni"), engine::Image::kFmtPng);
  EXPECT_EQ(TexturePacket::imageKindForExtension(".bin"), engine::Image::kFmtUnKnown);
  // Caller-given paths stay inside the folders.
  QZLogCapture quiet;
  EXPECT_EQ(plain->getTextureByPath(1, "../etc/passwd", ""), nullptr);
  EXPECT_EQ(plain->getTextureByPath(1, "/etc/passwd", ""), nullptr);
  // The refusals above leave no cache entry behind either.
  EXPECT_EQ(plain->getCacheCount(), 0);
  // Empties the autorelease pool, so that objects made here do not live on into the next test.
  frame();
}

TEST_F(Resources, MapTilesAreHandedOutAtOnceAndFilledOnArrival) {
  // Tile 3 of set 7 on disk (read by the file worker), tile 4 on the server.
  ASSERT_TRUE(writeFile(res("map/7/00003.jpg"), jpeg(8, 8)));
  QZTestHttpAnswer slow = QZTestHttpAnswer::ok(jpeg(16, 8));
  // The delay keeps the answer away long enough for the second request of tile 4 to arrive while
  // the first is still open.
  slow.delay_ms = 100;
  m_Server.set_answer("/res/map/7/00004.jpg", slow);
  QZMapResLoader* tiles = new QZMapResLoader("town", emLoadAsync);
  QZSprite* a = tiles->getTileImg(7, 3);
  QZSprite* b = tiles->getTileImg(7, 4);
  QZSprite* b2 = tiles->getTileImg(7, 4);
  ASSERT_TRUE(a && b && b2);
  // Two requests give two sprites, though they share one download and in the end one texture, as
  // checked below.
  EXPECT_NE(b, b2);
  // The three sprites must outlive the frames run below, each of which clears the autorelease
  // pool.
  a->retain();
  b->retain();
  b2->retain();
  EXPECT_EQ(a->getTexture(), nullptr);
  // The sprites are handed out empty; their textures arrive during later frames.
  EXPECT_EQ(b->getTexture(), nullptr);
  // A Lua handler on the downloaded tile's sprite counts its calls.
  QZObjectHandler::setInvoker(nullptr);
  engine::LuaEngine* lua = engine::LuaEngine::defaultEngine();
  engine::ScriptEngineManager::setScriptEngine(lua);
  lua_State* L = lua->getLuaStack()->getLuaState();
  // The Lua side needs the type name registered before a QZSprite can be passed to a script
  // function.
  tolua_usertype(L, "QZSprite");
  ASSERT_EQ(lua->executeString("hits = 0; function onTile(s) if s then hits = hits + 1 end end"),
            0);
  lua_getglobal(L, "onTile");
  // Turns the function on top of the stack into a handler id. The function itself can then be
  // popped, since the reference keeps it alive.
  int handler = engine::LuaStack::refFunction(L, -1);
  lua_pop(L, 1);
  b->registerScriptTapHandler(handler);
  ASSERT_TRUE(frameUntil([&] { return a->getTexture() && b->getTexture() && b2->getTexture(); }));
  lua_getglobal(L, "hits");
  // Only b has a handler, so b2 being filled by the same download adds nothing. The script counts
  // a call only if it gets a sprite.
  EXPECT_EQ(lua_tointeger(L, -1), 1);
  lua_pop(L, 1);
  // The handler goes first, while the Lua engine that owns the reference still exists; only then
  // is the engine taken down.
  b->unregisterScriptTapHandler();
  engine::ScriptEngineManager::removeScriptEngine();
  engine::LuaEngine::purgeDefaultEngine();
  EXPECT_EQ(b->getTexture(), b2->getTexture());
  EXPECT_EQ(b->getTextureRect().size.width, 16);
  EXPECT_NE(b->getTexture()->getName(), 0u);
  EXPECT_EQ(m_Server.request_count("/res/map/7/00004.jpg"), 1);
  // The download is also stored in the writable folder, under the same relative path.
  EXPECT_EQ(QZTempDir::read(m_Dir.path() + "/w/map/7/00004.jpg").size(), jpeg(16, 8).size());
  // A later request gets a filled sprite at once.
  QZSprite* c = tiles->getTileImg(7, 3);
  EXPECT_EQ(c->getTexture(), a->getTexture());
  // The unused pass keeps what a sprite shows and drops the rest.
  b->release();
  b2->release();
  frame();  // the autoreleased sprites go
  tiles->clearUnusedTile();
  // Cache keys are set * 100000 + tile, so tile 3 of set 7 is 700003. It stays because a still
  // shows it, while 700004 lost its last sprites above.
  EXPECT_NE(tiles->getTilePacket()->cacheForIndex(700003), nullptr);
  EXPECT_EQ(tiles->getTilePacket()->cacheForIndex(700004), nullptr);
  // An explicit removal does not ask about users: the entry goes although a still shows the
  // texture.
  tiles->removeTileImg(700003);
  EXPECT_EQ(tiles->getTilePacket()->cacheForIndex(700003), nullptr);
  a->release();
  tiles->release();
}

TEST_F(Resources, SyncTexturesAndPvrPackages) {
  ASSERT_TRUE(writeFile(res("icons/00005.png"),
                        QZPackageWriter::png(4, 4, QZPackageWriter::pattern(4, 4, true, 1), true)));
  ASSERT_TRUE(writeFile(res("pvr/00005.pvr"), "not read"));
  TexturePacket* icons = TexturePacket::create("icons", emLoadSync, ".png", "");
  TexturePacket* pvr = TexturePacket::create("pvr", emLoadSync, ".pvr", "");
  QZSprite* s = icons->getTexture(5, "");
  ASSERT_NE(s, nullptr);
  EXPECT_NE(s->getTexture(), nullptr);
  QZSprite* p = pvr->getTexture(5, "");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->getTexture(), nullptr);
  frame();
}

TEST_F(Resources, RegistryByName) {
  QZResourceManager& rm = QZSingleton<QZResourceManager>::get_instance();
  EXPECT_TRUE(rm.registerMDPResource("hero", 1, 1));
  // Registering a name again succeeds but adds no second entry: a single unregister below is
  // enough to remove it.
  EXPECT_TRUE(rm.registerMDPResource("hero", 0, 0));
  ASSERT_NE(rm.getMDPPacket("hero"), nullptr);
  EXPECT_EQ(rm.getMDPPacket("hero")->getPacketMode(), MDPPacket::PACKET_MPK);
  EXPECT_EQ(rm.getMDPPacket("hero")->getLoadMode(), emLoadAsync);
  EXPECT_FALSE(rm.registerMDPResource(nullptr, 0, 0));
  // Clearing an unknown name does nothing, and asking it for a movie gives null.
  rm.clearMDPResource("nobody");
  EXPECT_EQ(rm.getMDPMovie("nobody", 1), nullptr);

  // An entry still being read gives no frames; after its load event it does.
  ASSERT_TRUE(writeFile(res("hero/00001.mpk"), QZPackageWriter::mpk(walkAtlas())));
  // Gives null and does not wait, because the file is still being read. getMDPMovie below returns
  // its cache object at once, to be watched until it is complete.
  EXPECT_EQ(rm.getMDPFrames("hero", 1), nullptr);
  MDPFrameCache* c = rm.getMDPMovie("hero", 1);
  // Completion is delivered through the event bus, so frames have to run for the flag to change.
  ASSERT_TRUE(frameUntil([&] { return c->getLoadComplete(); }));
  EXPECT_EQ(rm.getMDPFrames("hero", 1), c->getFrames());

  EXPECT_TRUE(rm.registerTextureResource("icons", ".png", 0, ""));
  // The return value tells whether there was something to remove, so the second call gives false.
  EXPECT_TRUE(rm.unregisterTextureResource("icons"));
  EXPECT_FALSE(rm.unregisterTextureResource("icons"));
  EXPECT_TRUE(rm.unregisterMDPResource("hero"));
  EXPECT_FALSE(rm.unregisterMDPResource("hero"));
  // Replaces the web site set by the fixture; SetUp puts a fresh one in place for the next test.
  rm.initial(m_Server.url("/assets/").c_str());
  EXPECT_EQ(std::string(MDPPacket::getWebSite()), m_Server.url("/assets/"));
  rm.release();
}

TEST_F(Resources, UIAtlasCountsAndTheReleasePass) {
  QZMpkSpec atlas = walkAtlas(0x000A000C, false, true);
  atlas.frames.push_back({"walk_1", 9, 9, 8, 8, 8, 8, 0});  // a second record of one name
  ASSERT_TRUE(writeFile(res("ui/common.mpk"), QZPackageWriter::mpk(atlas)));
  // With a stepped clock the 2000 ms of the release pass go by through app.frame and not by
  // waiting.
  QZTimeSystem::setClockForTest(qztest::steppedClock);
  qztest::TestCoreApp app;
  QZUISpriteFrameCache* ui = QZUISpriteFrameCache::getInstance();
  // Has to exist before the load, since the duplicate name is reported while the file is being
  // read.
  QZLogCapture log;
  ui->loadMPKFile("ui/common");
  EXPECT_EQ(log.count("ANDROID_E", "objectForKey(ui/common/walk_1.png)"), 1);
  // The second load only raises the user count; each load needs its own removeFromMPK.
  ui->loadMPKFile("ui/common");
  EXPECT_EQ(ui->getReferenceCount("ui/common"), 2);
  // A frame's name is the atlas path, a slash, the record's name and .png, which is why the
  // shorter path below finds nothing.
  engine::SpriteFrame* f = ui->spriteFrameByName("ui/common/walk_1.png");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->getRect().origin.y, 8);  // the first record stays
  // The atlas holds 5 for this record, so a 0 shows that the value was dropped.
  EXPECT_EQ(f->getOffset().x, 0);       // offsets are not used by the interface
  EXPECT_NE(f->getTexture()->getName(), 0u);
  EXPECT_EQ(ui->spriteFrameByName("ui/walk_1.png"), nullptr);
  EXPECT_EQ(ui->spriteFrameByName("ui/common/none.png"), nullptr);

  app.frame(10);  // the first frame runs the pass: nothing pending
  // Takes the count from 2 to 1. The pass that follows finds a user left and keeps the atlas.
  ui->removeFromMPK("ui/common");
  app.frame(2100);
  EXPECT_EQ(ui->getReferenceCount("ui/common"), 1);
  ui->removeFromMPK("ui/common");
  // The count went to 0 and is back at 1 when the pass runs. Reaching 0 does not free anything by
  // itself; only the pass does.
  ui->loadMPKFile("ui/common");  // loaded again before the pass: kept, no file read
  app.frame(2100);
  EXPECT_EQ(ui->getReferenceCount("ui/common"), 1);
  ui->removeFromMPK("ui/common");
  // The entry is still there with a count of 0, as only 500 ms have gone by since the last pass.
  app.frame(500);  // within 2000 ms of the last pass
  EXPECT_EQ(ui->getReferenceCount("ui/common"), 0);
  app.frame(2000);
  // At 500 + 2000 ms the pass is due and drops the atlas. Minus one means no entry, unlike 0,
  // which is an entry without users.
  EXPECT_EQ(ui->getReferenceCount("ui/common"), -1);
  EXPECT_EQ(ui->spriteFrameByName("ui/common/walk_1.png"), nullptr);

  ui->loadMPKFile("ui/missing");  // no file: an entry without frames
  // The failed load is counted like a good one, so a caller can pair it with removeFromMPK as
  // usual.
  EXPECT_EQ(ui->getReferenceCount("ui/missing"), 1);
  // The cache belongs to the process; without this its entries would outlast the test's folder.
  QZUISpriteFrameCache::destroyInstance();
}

TEST_F(Resources, SoundsByIdDownloadedAndPlayedLater) {
  engine::AudioEngine* audio = engine::AudioEngine::sharedEngine();
  m_Server.set_answer("/res/sounds/game/00012.mp3", QZTestHttpAnswer::ok("mp3 bytes"));
  m_Server.set_answer("/res/sounds/map/town.mp3", QZTestHttpAnswer::ok("music"));
  m_Server.set_answer("/res/sounds/monster/00007.mp3", QZTestHttpAnswer::status_only(404));
  GameSounds* sounds = GameSounds::getInstance();
  EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.3f);
  // The second argument picks the folder: 0 is game, 1 is effect, 2 is monster, and 3 gives the
  // bare file name. Numbers are padded to five digits but not cut, so 123456 keeps all six.
  EXPECT_EQ(GameSounds::soundPath(12, 0), "sounds/game/00012.mp3");
  EXPECT_EQ(GameSounds::soundPath(123456, 1), "sounds/effect/123456.mp3");
  EXPECT_EQ(GameSounds::soundPath(7, 3), "00007.mp3");

  // The audio engine is shared, so the test compares with this starting count and not with zero.
  unsigned played = audio->getEffectsPlayed();
  // Zero and negative ids are ignored: nothing is played and nothing becomes pending.
  sounds->playSound(0);
  sounds->playSound(-3);
  EXPECT_EQ(sounds->pendingCount(), 0u);
  sounds->playSound(12);  // missing: downloaded, this request dropped
  sounds->playSound(12);  // pending: skipped, no second download
  EXPECT_EQ(audio->getEffectsPlayed(), played);
  sounds->setBackgroudSoundEnabled(false);
  sounds->playMapSound("town.mp3", true);  // music off: only remembered
  EXPECT_EQ(sounds->pendingCount(), 1u);
  // Switching the music on takes up the remembered name. Its file is missing, so it becomes
  // pending like sound 12.
  sounds->setBackgroudSoundEnabled(true);  // now fetched
  EXPECT_TRUE(sounds->isPending("sounds/map/town.mp3"));
  QZLogCapture log;
  sounds->playEffectSound(7, 2);
  engine::Scheduler* scheduler = engine::Director::sharedDirector()->getScheduler();
  // One settled download per second.
  ASSERT_TRUE(frameUntil([&] {
    // Frames move the scheduler by only 0.016 s, so whole seconds are added here to reach the
    // check. Of the three pending sounds two settle, and the one answered with 404 remains.
    scheduler->update(1.0f);
    return sounds->pendingCount() == 1;
  }));
  ASSERT_TRUE(frameUntil([&] {
    // The music starts from the scheduler without another playMapSound call, since it was
    // remembered.
    scheduler->update(1.0f);
    return audio->isBackgroundMusicPlaying();
  }));
  EXPECT_EQ(audio->getBackgroundMusicPath(), "sounds/map/town.mp3");
  EXPECT_TRUE(audio->isBackgroundMusicLooping());
  // The file is now in the writable folder, which is in the search path, so it plays at once. The
  // first two requests are not made up for, hence exactly one more than before.
  sounds->playSound(12);
  EXPECT_EQ(audio->getEffectsPlayed(), played + 1);
  // The failed download stays pending: never asked for again. Its answer
  // comes on the HTTP worker and may arrive after the two others settled.
  EXPECT_TRUE(
      frameUntil([&] { return log.contains("ANDROID_E", "GameSounds load sound failure"); }));
  sounds->playEffectSound(7, 2);
  EXPECT_EQ(m_Server.request_count("/res/sounds/monster/00007.mp3"), 1);
  sounds->setEnabled(false);
  // With sounds disabled even a file that is present is not played, so the count stays.
  sounds->playSound(12);
  EXPECT_EQ(audio->getEffectsPlayed(), played + 1);
  EXPECT_FALSE(sounds->getEnabled());
  // GameSounds is shared, so the switch is put back for whoever uses it next.
  sounds->setEnabled(true);
  // A path that leaves the sound folder is refused before it is remembered, so the last good name
  // stays.
  sounds->playMapSound("../../etc/x", true);
  EXPECT_EQ(std::string(g_soundFile), "town.mp3");
}

namespace {
// Closes the file worker once, after all tests have run. It is shared by them, so closing it in a
// single test's TearDown would take it away from those that follow.
class StopWorker : public ::testing::Environment {
 public:
  void TearDown() override { QZAsyncWorker::shareInstance()->close(); }
};
// The initialiser registers the environment during start-up, ahead of RUN_ALL_TESTS as googletest
// requires. The framework takes ownership of the object, so it must not be deleted here.
const ::testing::Environment* const s_StopWorker =
    ::testing::AddGlobalTestEnvironment(new StopWorker);
}  // namespace
