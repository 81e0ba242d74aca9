// The minimap's redraw of its dots with 500 actors on a 200 x 200 map
// (time and vertices per redraw), beside the world's visible-list walk of
// the window the panel shows (the walk the world's own view makes).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/support/QZBenchScene.h"
#include "platform/engine/Array.h"
#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/LuaEngine.h"
#include "platform/log/SystemLog.h"
#include "platform/render/DrawNode.h"
#include "platform/render/Texture2D.h"
#include "qzgame/actor/CharDescription.h"
#include "qzgame/actor/QZActorProperty.h"
#include "qzgame/app/MiniMapPanel.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/player/LocalPlayer.h"
#include "qzgame/world/QZGameWorld.h"
#include "tests/support/MapWriter.h"
#include "tests/support/TempDir.h"
#include "tests/worldsupport/WorldTestApp.h"

namespace {

// Times the minimap panel's redraw of its dots against the world's own search for actors around
// the same player. Each benchmark builds a MinimapWorld, which sets up the director, Lua, the map,
// the world with its actors and last the panel, and only the call under test sits in the timed
// loop. The map, the world and the Lua engine are shared instances, so the fixture's destructor
// takes them down before another fixture is built.
constexpr int kActors = 500;

// dir is declared first and so destroyed last, after app, while the destructor's body runs before
// either. world and panel are plain pointers: the world belongs to its shared instance, the panel
// is kept by the retain in the constructor.
struct MinimapWorld {
  QZTempDir dir{"qzminimapbench"};
  std::unique_ptr<worldtest::WorldTestApp> app;
  QZGameWorld* world = nullptr;
  MiniMapPanel* panel = nullptr;

  MinimapWorld() {
    SystemLog::set_echo(false);
    qzbench::startDirector(480, 320);
    engine::FileUtils::sharedFileUtils()->setWritablePath(dir.path());
    app.reset(new worldtest::WorldTestApp());
    // An empty function under this global name gives calls to it something harmless to land on.
    engine::LuaEngine::defaultEngine()->executeString(
        "function QZDataEventDispatcher_dispatchEvent() end");
    std::string map = qztest::mapFile(qztest::MapSpec::open(200, 200));
    GameMap::shareInstance()->loadFromData(reinterpret_cast<const unsigned char*>(map.data()),
                                           map.size(), "bench");
    world = QZGameWorld::shareInstance();
    world->setMaxHuman(1000);
    if (BaseActor* hero =
            world->createMainActor(1, "hero", 100, 100, CharDescription(), QZActorProperty()))
      hero->setCurrentXY(100, 100);
    // Actors of every colour within 80 cells of the player, a few off the panel.
    const int races[] = {0, 1, 2, 1, 4};
    for (int i = 0; i < kActors; ++i) {
      CharDescription d;
      d.nRace = races[i % 5];
      // 37 and 53 share no factor with 160, so x and y each run through 20 to 179 and the pair
      // repeats every 160 actors. Actor 1 is placed at (57, 73), and so are actors 161, 321 and
      // 481, with the same race, as 160 is a multiple of 5.
      const int x = 20 + (i * 37) % 160, y = 20 + (i * 53) % 160;
      if (BaseActor* a = world->createActor(1000 + unsigned(i), x, y, d, true))
        a->setCurrentXY(x, y);
    }
    GameMap::shareInstance()->setCurrentPosition(100, 100);
    panel = MiniMapPanel::create(130, 130, 0.5f);
    panel->retain();
    std::vector<uint8_t> px(400 * 400 * 4, 200);
    engine::Texture2D* texture = new engine::Texture2D();
    texture->initWithData(px.data(), engine::kTexture2DPixelFormat_RGBA8888, 400, 400,
                          engine::Size(400, 400));
    panel->setMinimapTexture(texture);  // 2 pixels a cell
    texture->release();
  }
  ~MinimapWorld() {
    // Users go before what they use: the panel first, then the main player pointer, then the world
    // that made the hero, and the map only after the pool has been cleared.
    panel->destruct();
    panel->release();
    LocalPlayer::setMainPlayer(nullptr);
    QZGameWorld::freeShareInstance();
    engine::AutoreleasePool::sharedPool()->clear();
    GameMap::freeShareInstance();
    engine::LuaEngine::purgeDefaultEngine();
  }
};

void BM_DrawMinimapActors(benchmark::State& state) {
  MinimapWorld w;
  for (auto _ : state) w.panel->drawMinimapActors();
  // Asked of the world instead of taken from kActors, so actors that could not be created show in
  // the figure.
  state.counters["actors"] = double(w.world->getActors()->count());
  state.counters["dots"] = double(w.panel->getDotsDrawn());
  state.counters["vertices"] = double(w.panel->getMarkers()->getVertices().size());
}
BENCHMARK(BM_DrawMinimapActors)->Unit(benchmark::kMicrosecond);

// The window of 65 cells around the player that the panel covers.
void BM_VisibleListOfThePanelsWindow(benchmark::State& state) {
  MinimapWorld w;
  engine::Array* out = engine::Array::createWithCapacity(512);
  out->retain();
  for (auto _ : state) {
    w.world->getVisibleList(100, 100, out, -65, 65, -65, 65);
    benchmark::DoNotOptimize(out->count());
  }
  state.counters["found"] = double(out->count());
  out->release();
}
BENCHMARK(BM_VisibleListOfThePanelsWindow)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
