// The game scene on the real world: map changes through core events 3 and
// 4 into the map, the view, the minimap panel and, 2.0 s later, the
// loading panel's end, the path and the music; touches through the real
// dispatcher to a real Lua touch handler; what its destruction frees.
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "../render/RenderTestSupport.h"
#include "platform/engine/AudioEngine.h"
#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/render/Image.h"
#include "platform/engine/LuaEngine.h"
#include "platform/engine/LuaStack.h"
#include "platform/engine/Scene.h"
#include "platform/engine/ScriptBinding.h"
#include "platform/engine/ScriptTypes.h"
#include "platform/engine/ScriptEngineProtocol.h"
#include "platform/engine/TouchDispatcher.h"
#include "platform/render/GLView.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"
#include "qzcore/core/qzEventDispatcher.h"
#include "qzgame/actor/CharDescription.h"
#include "qzgame/actor/QZActorProperty.h"
#include "qzgame/app/MiniMapPanel.h"
#include "qzgame/app/QZGameScene.h"
#include "qzgame/bindings/ScriptModules.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/player/LocalPlayer.h"
#include "qzgame/world/QZGameWorld.h"
#include "qzgui/panel/QZLayer.h"
#include "qzcore/core/qzGameDataProvider.h"
#include "tests/bindings/LuaRun.h"
#include "tests/support/LogCapture.h"
#include "tests/support/QZCbpWriter.h"
#include "tests/worldsupport/SceneTables.h"
#include "tests/worldsupport/WorldFixture.h"

namespace {

QZEventDispatcher& bus() {
  return QZSingleton<QZEventDispatcher>::get_instance();
}

// The arguments of every event 4, "x y;".
std::string s_loadEvents;
void recordLoad(const EVENT* event, void*) {
  for (const std::string& a : event->m_vArgs) s_loadEvents += a + " ";
  s_loadEvents += ";";
}

class GameSceneTest : public worldtest::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    rendertest::useView(64, 64);
    engine::Director* director = engine::Director::sharedDirector();
    director->setOpenGLView(engine::GLView::sharedOpenGLView());
    m_pRoot = engine::Scene::create();
    director->runWithScene(m_pRoot);
    director->mainLoop(0);
    runScript(
        "calls = '' touches = ''"
        " function ShowLoadingPanel(n) calls = calls .. 'show' .. n .. ',' end"
        " function HideLoadingPanel(n) calls = calls .. 'hide' .. n .. ',' end"
        " function QZDataEventDispatcher_dispatchEvent() end");
    engine::ScriptEngineManager::setScriptEngine(engine::LuaEngine::defaultEngine());
    // Scenes: index 0 a placeholder (id 0), 1 the town (id 101), 5 the
    // cave (id 5); 102 has no music; 0 matches at index 0.
    worldtest::SceneTables tables;
    for (int i = 0; i < 6; ++i) tables.scenes.push_back(worldtest::SceneRecord::make(900 + i, "x"));
    tables.scenes[0] = worldtest::SceneRecord::make(0, "placeholder");
    tables.scenes[0].music = "zero.mp3";
    tables.scenes[1] = worldtest::SceneRecord::make(101, "town");
    tables.scenes[1].music = "town.mp3";
    tables.scenes[5] = worldtest::SceneRecord::make(5, "cave");
    tables.scenes[5].music = "cave.mp3";
    tables.scenes[2] = worldtest::SceneRecord::make(102, "field");
    tables.registerIn(m_Dir);
    for (const char* music : {"zero.mp3", "town.mp3", "cave.mp3"})
      m_Dir.write(std::string("sounds/map/") + music, "ID3");
    writeMapFiles("town", 30, 20);
    engine::AudioEngine::end();
  }
  void TearDown() override {
    if (m_pScene != nullptr) m_pScene->removeFromParent();
    engine::Director* director = engine::Director::sharedDirector();
    director->replaceScene(engine::Scene::create());
    director->mainLoop(0);
    director->end();
    director->mainLoop(0);
    engine::AutoreleasePool::sharedPool()->clear();
    WorldFixture::TearDown();
  }
  void writeMapFiles(const std::string& name, int w, int h) {
    writeMap(name, qztest::MapSpec::open(w, h));
    std::vector<uint8_t> px(size_t(w * 2) * h * 2 * 3, 90);
    engine::Image* img = new engine::Image();
    ASSERT_TRUE(img->initWithRawData(px.data(), int(px.size()), w * 2, h * 2, false, false));
    ASSERT_TRUE(img->saveToFile(m_Dir.write("clientdata/map/" + name + ".jpg", "").c_str()));
    img->release();
  }
  QZGameScene* makeScene() {
    m_pScene = QZGameScene::create();
    m_pRoot->addChild(m_pScene);
    return m_pScene;
  }
  LocalPlayer* makePlayer(int x, int y) {
    BaseActor* p = QZGameWorld::shareInstance()->createMainActor(
        1, "hero", uint16_t(x), uint16_t(y), CharDescription(), QZActorProperty());
    if (p != nullptr) p->setCurrentXY(x, y);
    return dynamic_cast<LocalPlayer*>(p);
  }
  int luaHandler(const char* code) {
    lua_State* L = engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
    EXPECT_EQ(luaL_dostring(L, code), 0);
    int id = engine::LuaStack::refFunction(L, -1);
    lua_settop(L, 0);
    return id;
  }
  std::string global(const char* name) {
    lua_State* L = engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
    lua_getglobal(L, name);
    std::string s = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_settop(L, 0);
    return s;
  }
  void touch(void (engine::TouchDispatcher::*phase)(int, const int[], const float[], const float[]),
             float x, float y) {
    const int ids[1] = {1};
    const float xs[1] = {x}, ys[1] = {64 - y};
    (engine::Director::sharedDirector()->getTouchDispatcher()->*phase)(1, ids, xs, ys);
  }
  // A map change as the world's handler makes it: name, scene id, loading
  // flag and event 3 with the cell.
  void changeMap(int sceneId, const char* name, int x, int y) {
    GameMap::shareInstance()->showMap(uint16_t(sceneId), name, name, x, y, 0);
  }
  // Frames until the map has loaded (event 4 handled).
  void untilLoaded() {
    for (int i = 0; i < 5; ++i) engineFrame(0);
  }
  // 2.0 s of stepped engine time.
  void afterDelay() {
    for (int i = 0; i < 21; ++i) engineFrame(100);
  }
  std::string music() { return engine::AudioEngine::sharedEngine()->getBackgroundMusicPath(); }

  engine::Scene* m_pRoot = nullptr;
  QZGameScene* m_pScene = nullptr;
};

TEST_F(GameSceneTest, AMapChangeLoadsTheMapAndEndsTwoSecondsLater) {
  QZGameScene* scene = makeScene();
  EXPECT_EQ(global("calls"), "show2,");
  EXPECT_EQ(GameMap::shareInstance()->getDisplayContainer(), scene);
  EXPECT_TRUE(scene->isTouchEnabled());
  MiniMapPanel* panel = MiniMapPanel::create(60, 60, 0.5f);
  scene->addChild(panel, 5, QZGameScene::kMinimapTag);
  LocalPlayer* player = makePlayer(4, 5);
  ASSERT_NE(player, nullptr);

  s_loadEvents.clear();
  bus().registerEventHandler(uint32_t(QZ_MAP_LOAD_COMPLETE), &recordLoad, nullptr);
  changeMap(101, "town", 12, 14);
  EXPECT_TRUE(GameMap::shareInstance()->isLoadingMap());
  engineFrame(0);  // event 3: the panel, event 4 posted for a later frame
  EXPECT_EQ(global("calls"), "show2,show2,");
  EXPECT_EQ(GameMap::shareInstance()->getMapWidth(), 0);
  untilLoaded();
  bus().unregisterEventHandler(uint32_t(QZ_MAP_LOAD_COMPLETE), &recordLoad, nullptr);
  EXPECT_EQ(s_loadEvents, "12 14 ;");
  EXPECT_EQ(GameMap::shareInstance()->getMapWidth(), 30);
  // The view went to (12, 14); the world placing the player again moved it
  // to the player.
  EXPECT_EQ(GameMap::shareInstance()->getCurrentX(), 4);
  EXPECT_EQ(GameMap::shareInstance()->getCurrentY(), 5);
  ASSERT_NE(panel->getMapSprite()->getTexture(), nullptr);
  EXPECT_EQ(panel->getScalePoint(), engine::Point(2, 2));
  EXPECT_TRUE(GameMap::shareInstance()->isLoadingMap());
  EXPECT_EQ(music(), "");

  afterDelay();
  EXPECT_FALSE(GameMap::shareInstance()->isLoadingMap());
  EXPECT_EQ(global("calls"), "show2,show2,hide1,");
  EXPECT_EQ(music(), "sounds/map/town.mp3");
  EXPECT_TRUE(engine::AudioEngine::sharedEngine()->isBackgroundMusicLooping());

  // A path suspended by a map change goes on once the load has ended.
  PathEndAction end;
  ASSERT_NE(player->leaveFor(20, 12, end, ""), 0);
  player->suspendFindPath();
  ASSERT_TRUE(player->isPathSuspended());
  GameMap::shareInstance()->setLoadingMap(true);
  bus().pushEvent(uint32_t(QZ_MAP_NEED_LOAD), 4, 5);
  untilLoaded();
  EXPECT_TRUE(player->isPathSuspended());
  afterDelay();
  EXPECT_FALSE(player->isPathSuspended());
  EXPECT_TRUE(player->getUnderPath());
  panel->destruct();
}

TEST_F(GameSceneTest, ThreeArgumentsPlaceTheViewOnThePlayer) {
  makeScene();
  makePlayer(7, 9);
  changeMap(101, "town", 12, 14);
  bus().processAllEvents();  // the map change's own event 3
  untilLoaded();
  s_loadEvents.clear();
  bus().registerEventHandler(uint32_t(QZ_MAP_LOAD_COMPLETE), &recordLoad, nullptr);
  bus().pushEvent(uint32_t(QZ_MAP_NEED_LOAD), std::vector<std::string>{"1", "2", "3"});
  untilLoaded();
  // Out-of-range numbers saturate instead of overflowing.
  bus().pushEvent(uint32_t(QZ_MAP_NEED_LOAD),
                  std::vector<std::string>{"99999999999999999999", "-99999999999999999999"});
  untilLoaded();
  bus().unregisterEventHandler(uint32_t(QZ_MAP_LOAD_COMPLETE), &recordLoad, nullptr);
  EXPECT_EQ(s_loadEvents, "-1 -1 ;2147483647 -2147483648 ;");
  EXPECT_EQ(GameMap::shareInstance()->getCurrentX(), 7);
  EXPECT_EQ(GameMap::shareInstance()->getCurrentY(), 9);
}

TEST_F(GameSceneTest, MusicByTheScenesIndex) {
  struct Case {
    int sceneId;
    const char* expected;
    bool logged;
  } cases[] = {{5, "sounds/map/cave.mp3", false},  // found at the index of its id
               {101, "sounds/map/town.mp3", false},
               {102, "", false},  // a row without music
               {77, "", true},    // no row
               {0, "", true}};    // the placeholder at index 0
  makeScene();
  makePlayer(3, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sceneId);
    engine::AudioEngine::end();
    const std::string name = "m" + std::to_string(c.sceneId);
    writeMapFiles(name, 10, 10);
    QZLogCapture log;
    changeMap(c.sceneId, name.c_str(), 2, 2);
    untilLoaded();
    afterDelay();
    EXPECT_EQ(music(), c.expected);
    EXPECT_EQ(log.contains("", " ... pScene is null."), c.logged);
  }
}

TEST_F(GameSceneTest, SceneFieldsOfTheWrongKindReadAsAbsent) {
  // A "scene" table whose rows carry a text id and a numeric music.
  using qztest::CbpItem;
  QZGameDataProvider::destroyInstance();
  const std::string dsl = m_Dir.write(
      "odd/scene.dsl", "array<table<array<table<double scenceid, string music>> scenes>> root");
  const CbpItem rows = CbpItem::box(
      "root",
      {CbpItem::box("",
                    {CbpItem::box("scenes", {CbpItem::box("", {CbpItem::num("scenceid", 0)}),
                                             CbpItem::box("", {CbpItem::str("scenceid", "101"),
                                                               CbpItem::str("music", "town.mp3")}),
                                             CbpItem::box("", {CbpItem::num("scenceid", 102),
                                                               CbpItem::num("music", 7)})})})});
  const std::string cbp = m_Dir.write("odd/scene.cbp", qztest::cbpFile(qztest::cbpBody(rows)));
  QZGameDataProvider::shareInstance()->addDataProvider("scene", dsl.c_str(), cbp.c_str());
  makeScene();
  makePlayer(3, 3);
  struct Case {
    int sceneId;
    bool logged;
  } cases[] = {{101, true}, {102, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sceneId);
    engine::AudioEngine::end();
    const std::string name = "odd" + std::to_string(c.sceneId);
    writeMapFiles(name, 10, 10);
    QZLogCapture log;
    changeMap(c.sceneId, name.c_str(), 2, 2);
    untilLoaded();
    afterDelay();
    EXPECT_EQ(music(), "");
    EXPECT_EQ(log.contains("", " ... pScene is null."), c.logged);
    EXPECT_FALSE(GameMap::shareInstance()->isLoadingMap());
  }
}

TEST_F(GameSceneTest, MapNamesWithPathsAreRefused) {
  makeScene();
  makePlayer(3, 3);
  // The map's own check refuses such file names; a name that reaches the
  // scene is checked again.
  GameMap::shareInstance()->showMap(101, "town", "../town", 2, 2, 0);
  QZLogCapture log;
  untilLoaded();
  afterDelay();
  EXPECT_TRUE(log.contains("", "QZGameScene::onLoadMapComplete refused the map name '../town'"));
  EXPECT_EQ(GameMap::shareInstance()->getMapWidth(), 0);
  EXPECT_FALSE(GameMap::shareInstance()->isLoadingMap());  // the panel still goes
}

TEST_F(GameSceneTest, TouchesReachTheScriptOnlyWithAPlayerAndNoLoading) {
  QZGameScene* scene = makeScene();
  scene->registerScriptTouchHandler(
      luaHandler("return function(ev, t) touches = touches .. ev .. ',' return true end"));
  QZGUI::QZLayer* under = QZGUI::QZLayer::create(engine::Point(0, 0), engine::Size(64, 64));
  under->setTouchPriority(5);
  under->setTouchEnabled(true);
  under->registerScriptTapHandler(luaHandler("return function() touches = touches .. 'u,' end"));
  m_pRoot->addChild(under, -1);

  // No main player: not claimed, the touch falls through.
  touch(&engine::TouchDispatcher::handleTouchesBegin, 10, 10);
  touch(&engine::TouchDispatcher::handleTouchesEnd, 10, 10);
  EXPECT_EQ(global("touches"), "u,");

  makePlayer(3, 3);
  changeMap(101, "town", 2, 2);  // loading
  touch(&engine::TouchDispatcher::handleTouchesBegin, 10, 10);
  touch(&engine::TouchDispatcher::handleTouchesMove, 12, 10);
  touch(&engine::TouchDispatcher::handleTouchesEnd, 12, 10);
  EXPECT_EQ(global("touches"), "u,u,");
  untilLoaded();
  afterDelay();

  touch(&engine::TouchDispatcher::handleTouchesBegin, 10, 10);
  touch(&engine::TouchDispatcher::handleTouchesMove, 12, 10);
  touch(&engine::TouchDispatcher::handleTouchesEnd, 12, 10);
  EXPECT_EQ(global("touches"), "u,u,1,2,3,");
  // The player goes mid-touch: its moves still come, its end does not.
  touch(&engine::TouchDispatcher::handleTouchesBegin, 10, 10);
  LocalPlayer::setMainPlayer(nullptr);
  touch(&engine::TouchDispatcher::handleTouchesMove, 12, 10);
  touch(&engine::TouchDispatcher::handleTouchesEnd, 12, 10);
  EXPECT_EQ(global("touches"), "u,u,1,2,3,1,2,");
}

TEST_F(GameSceneTest, DestructionFreesTheWorldTheMapThePlayerAndUnusedTextures) {
  QZGameScene* scene = makeScene();
  makePlayer(3, 3);
  changeMap(101, "town", 2, 2);
  untilLoaded();
  afterDelay();
  ASSERT_EQ(music(), "sounds/map/town.mp3");
  // A picture nothing uses any more is freed with the scene.
  writeMapFiles("unused", 4, 4);
  m_Dir.write("unused.jpg", QZTempDir::read(m_Dir.path() + "/clientdata/map/unused.jpg"));
  ASSERT_NE(engine::TextureCache::sharedTextureCache()->addImage("unused.jpg"), nullptr);
  scene->removeFromParent();
  m_pScene = nullptr;
  engine::AutoreleasePool::sharedPool()->clear();
  engineFrame(0);
  EXPECT_FALSE(QZGameWorld::hasInstance());
  EXPECT_EQ(LocalPlayer::getMainPlayer(), nullptr);
  EXPECT_EQ(music(), "");
  EXPECT_EQ(engine::TextureCache::sharedTextureCache()->textureForKey("unused.jpg"), nullptr);
  // A map change now reaches no scene.
  bus().pushEvent(uint32_t(QZ_MAP_NEED_LOAD), 1, 1);
  engineFrame(0);
  engineFrame(0);
}

// The scripts log in (the main actor made), show the scene, then show a
// new scene in its place (a relogin, a return from another screen) and let
// the old one go: the new one keeps the world, the map, the main player
// and the map's display, and the hero still walks. Only the last scene to
// go ends the world.
TEST_F(GameSceneTest, ANewSceneKeepsTheWorldTheOldOneLeaves) {
  lua_State* L = engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
  openScriptModules(L);
  engine::script::pushEngineObject(L, m_pRoot, engine::script::kTypeScene);
  lua_setglobal(L, "root");
  auto lua = [&](const std::string& code) { return qztest::runLua(L, code); };
  ASSERT_EQ(lua("local desc, prop = CharDescription:new(), QZActorProperty:new() "
                "desc.nMoveSpeed, prop.moveSpeed = 500, 500 "
                "QZGameWorld:shareInstance():createMainActor(1, 'hero', 4, 5, desc, prop) "
                "desc:delete() prop:delete() LocalPlayer:getMainPlayer():setCurrentXY(4, 5) "
                "old = QZGameScene:create() root:addChild(old) "
                "return tostring(LocalPlayer:getMainPlayer() ~= nil)"),
            "true");
  changeMap(101, "town", 4, 5);
  untilLoaded();
  afterDelay();
  ASSERT_EQ(GameMap::shareInstance()->getMapWidth(), 30);

  EXPECT_EQ(lua("fresh = QZGameScene:create() root:addChild(fresh) old:removeFromParent() "
                "old = nil collectgarbage() return 'ok'"),
            "ok");
  engine::AutoreleasePool::sharedPool()->clear();
  engineFrame(0);
  EXPECT_TRUE(QZGameWorld::hasInstance());
  EXPECT_EQ(lua("local p = LocalPlayer:getMainPlayer() local map = GameMap:shareInstance() "
                "return tostring(p ~= nil) .. ' ' .. map:getMapWidth() .. ' ' .. "
                "tostring(map:getDisplayContainer() == fresh)"),
            "true 30 true");
  EXPECT_EQ(lua("local p = LocalPlayer:getMainPlayer() local e = PathEndAction:new() "
                "local going = p:leaveFor(12, 5, e, '') e:delete() "
                "return tostring(going) .. ' ' .. tostring(p:getUnderPath())"),
            "true true");
  LocalPlayer* hero = LocalPlayer::getMainPlayer();
  ASSERT_NE(hero, nullptr);
  for (int i = 0; i < 40 && hero->getCurrentX() < 12; ++i) {
    m_pApp->frame(100);
    engineFrame(100);
  }
  EXPECT_EQ(hero->getCurrentX(), 12);
  // The new scene takes the map changes.
  changeMap(101, "town", 6, 6);
  untilLoaded();
  afterDelay();
  EXPECT_FALSE(GameMap::shareInstance()->isLoadingMap());
  EXPECT_EQ(music(), "sounds/map/town.mp3");

  // A scene made and dropped while this one runs takes nothing with it.
  EXPECT_EQ(lua("QZGameScene:create() return 'ok'"), "ok");
  engine::AutoreleasePool::sharedPool()->clear();
  engineFrame(0);
  EXPECT_EQ(lua("local map = GameMap:shareInstance() return tostring(LocalPlayer:getMainPlayer() "
                "~= nil) .. ' ' .. map:getMapWidth() .. ' ' .. "
                "tostring(map:getDisplayContainer() == fresh)"),
            "true 30 true");

  // The last scene to go ends the world.
  lua("fresh:removeFromParent() fresh = nil collectgarbage()");
  engine::AutoreleasePool::sharedPool()->clear();
  engineFrame(0);
  EXPECT_FALSE(QZGameWorld::hasInstance());
  EXPECT_EQ(LocalPlayer::getMainPlayer(), nullptr);
}

}  // namespace
