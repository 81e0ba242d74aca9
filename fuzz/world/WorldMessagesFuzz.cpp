// The world's server-message handlers: an input is up to 16 messages, each
// a category byte, a sub-id byte, a body length byte and the body, routed
// as the game application routes them into a world on a loaded 40 x 30
// map with a main player and a few actors, with a 60 ms frame (pump, world
// tick) after every fourth. The main player starts every input on a path
// across the map, so the cell corrections, map changes and action results
// take their local player branches. The world is shown in a game scene, so
// map changes go through core events 3 and 4 into the scene's loading (the
// scene's 2.0 s completion runs on the scheduler at the end of the input).
// The world is emptied again after every input. After every message the
// registry's lookups, which ask its actor index, must answer as walks of
// its list do.
//
// The messages the world leaves to the scripts go to the demo game's own
// scripts (tools/demo-game, loaded from their files) in a real script
// state with the library's modules open: every input starts them anew at
// the login panel, so a login answer (category 255, sub-id 2) makes the
// hero of its body the main actor with the game scene, its minimap and
// chat line, and the world's messages and the scene's end reach the world
// script; the world script's watch runs on the timer at the end of the
// input, and its leave ends the run (the script's scene takes the world
// along when it goes: the next input gets a new one).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "common/base/QZStreamBuffer.h"
extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/LuaEngine.h"
#include "platform/engine/ScriptEngineProtocol.h"
#include "platform/render/FontRenderer.h"
#include "platform/render/GLView.h"
#include "platform/log/SystemLog.h"
#include "qzgame/actor/BaseActor.h"
#include "qzgame/actor/CharDescription.h"
#include "qzgame/actor/QZActorProperty.h"
#include "qzgame/app/QZGameScene.h"
#include "qzgame/app/QZMainTimer.h"
#include "qzgame/app/QZUIManager.h"
#include "qzgame/bindings/ScriptModules.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/player/LocalPlayer.h"
#include "qzgame/world/QZGameWorld.h"
#include "tests/support/MapWriter.h"
#include "tests/support/ServerMsgWriter.h"
#include "tests/support/TempDir.h"
#include "tests/worldsupport/DemoScripts.h"
#include "tests/worldsupport/FuzzFolder.h"
#include "tests/worldsupport/RegistryWalk.h"
#include "tests/worldsupport/WorldTestApp.h"

namespace {

// Lua errors of the demo scripts are the scripts' own: logged by the call
// into them, as in the game. A script that cannot be loaded at all is the
// harness's fault.
void failScripts(const std::string& what, const std::string& error) {
  std::fprintf(stderr, "demo scripts: %s: %s\n", what.c_str(), error.c_str());
  std::abort();
}

const char kEnd[] = R"(
if demo.world.scene ~= nil and not demo.left then demo.world.leave() end
)";

struct World {
  QZTempDir dir{"qzworldfuzz"};
  std::unique_ptr<worldtest::WorldTestApp> app;
  QZGameWorld* world = nullptr;
  QZGameScene* scene = nullptr;
  lua_State* L = nullptr;

  World() {
    worldtest::useFuzzFolder(dir);
    engine::GLView* view = engine::GLView::sharedOpenGLView();
    if (!view->setFrameSize(200, 120)) std::abort();
    view->setDesignResolutionSize(200, 120, engine::kResolutionExactFit);
    engine::Director::sharedDirector()->setOpenGLView(view);
    engine::FontRenderer::setFixedMetrics(true);
    app.reset(new worldtest::WorldTestApp());
    // The scene ticks the world through the application.
    scene = QZGameScene::create();
    scene->retain();
    worldtest::loadOpenMap(dir, 40, 30);
    world = QZGameWorld::shareInstance();
    app->useWorld(world);
    world->createMainActor(1, "hero", 10, 10, CharDescription(), QZActorProperty());
  }

  // A script state of its own for every input (the scripts' values of
  // native objects live in the state's own heap, which the leak checker
  // does not read: they go with the state).
  void startScripts() {
    engine::LuaEngine* script = engine::LuaEngine::defaultEngine();
    engine::ScriptEngineManager::setScriptEngine(script);
    L = script->getLuaStack()->getLuaState();
    openScriptModules(L);
    // The scripts' console lines are not for a fuzz run.
    if (luaL_dostring(L, "print = function() end") != 0) failScripts("print", lua_tostring(L, -1));
    std::string error;
    if (!worldtest::loadDemoScripts(L, QZ_DEMO_GAME_DIR, &error)) failScripts("load", error);
    if (!worldtest::startDemoScripts(L, &error)) failScripts("start", error);
  }

  // The world script leaves (its watch unregistered, the scene and its
  // minimap gone) unless it left already; the login panel goes, then the
  // state.
  void endScripts() {
    if (luaL_dostring(L, kEnd) != 0) {
      std::fprintf(stderr, "demo scripts: leave: %s\n", lua_tostring(L, -1));
      lua_pop(L, 1);
    }
    if (engine::Node* layer = QZUIManager::getNormalLayer()) layer->removeAllChildren();
    if (engine::Node* layer = QZUIManager::getGameLayer()) layer->removeAllChildren();
    QZMainTimer::destroyInstance();
    engine::LuaEngine::purgeDefaultEngine();
    L = nullptr;
  }

  void route(const uint8_t* data, size_t n) {
    QZStreamBuffer* pMsg = QZStreamBuffer::alloc_buffer(0);
    if (n > 0) pMsg->append(reinterpret_cast<const char*>(data), int(n));
    app->onServerMessage(pMsg);
    pMsg->release();
  }
  void route(const qztest::ServerMsg& m) { route(m.bytes().data(), m.size()); }

  // A monster, a player character, an NPC and a plain actor near the player.
  void populate() {
    qztest::ServerMsg monster(0, 2);
    monster.u8(1).u64(1001).text("wolf").u16(8).u16(8).u32(3).u8(2);
    monster.u32(0).u8(7).u32(400).u32(40).u32(500).u32(50).u16(600).u16(900);
    monster.u32(0).u32(0).u32(0).u32(0xFF0000).u8(0).u8(0).u8(0);
    route(monster);
    qztest::ServerMsg player(0, 4);
    player.u64(2002).text("ally").u8(0).u16(12).u16(9);
    route(player);
    qztest::ServerMsg npc(0, 2);
    npc.u8(2).u64(3003).text("smith").u16(5).u16(5).u32(1).u8(4).u8(1).u8(0);
    route(npc);
    qztest::ServerMsg plain(0, 2);
    plain.u8(10).u64(4004).text("post").u16(6).u16(6).u32(1).u8(0);
    route(plain);
  }

  // The scripts' game scene, once destroyed, took the world, the scene map
  // and the main player along (the game's end): a new world for the next
  // input, as the harness began.
  void afterGameScene() {
    if (QZGameWorld::hasInstance() && world == QZGameWorld::shareInstance()) return;
    worldtest::loadOpenMap(dir, 40, 30);
    world = QZGameWorld::shareInstance();
    app->useWorld(world);
    app->addTicker(world);
    world->createMainActor(1, "hero", 10, 10, CharDescription(), QZActorProperty());
  }

  void empty() {
    world->clearActors();
    world->clearMagicEffects();
    world->clearDropItemPackets();
    world->clearSpecialEntity();
    BaseActor::setSelectedActor(nullptr);
    app->frame(16);
    engine::AutoreleasePool::sharedPool()->clear();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World* s_pWorld = new World();
  World& w = *s_pWorld;
  w.startScripts();
  w.populate();
  if (LocalPlayer* pPlayer = LocalPlayer::getMainPlayer()) {
    PathEndAction end;
    pPlayer->leaveFor(30, 20, end, "");
  }
  size_t at = 0;
  for (int i = 0; i < 16 && at + 3 <= size; ++i) {
    const size_t n = data[at + 2];
    const size_t body = at + 3 + n <= size ? n : size - at - 3;
    uint8_t msg[2 + 255];
    msg[0] = data[at];
    msg[1] = data[at + 1];
    for (size_t k = 0; k < body; ++k) msg[2 + k] = data[at + 3 + k];
    w.route(msg, 2 + body);
    if (i % 4 == 3) w.app->frame(60);
    const std::string diff = worldtest::indexDisagreement(w.world);
    if (!diff.empty()) {
      std::fprintf(stderr, "actor index: %s\n", diff.c_str());
      std::abort();
    }
    at += 3 + body;
  }
  // Event 4 of a map change comes a frame after event 3; then the scene's
  // delayed completion.
  w.app->frame(60);
  w.app->frame(60);
  engine::Director::sharedDirector()->getScheduler()->update(2.1f);
  w.endScripts();
  w.empty();
  w.afterGameScene();
  return 0;
}
