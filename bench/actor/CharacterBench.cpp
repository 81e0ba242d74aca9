// Costs of the character classes: 40 player characters with body, weapon,
// wing and mount layers setting a walk step and advancing their layers per
// frame; heap bytes and texture bytes per Human and per StdMonster (nodes,
// label and outline textures) against a budget of 300 actors on screen; and
// one frame drawing 300 actors on the headless view.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>
#include <vector>

#include "platform/engine/AutoreleasePool.h"
#include "platform/render/GLHeaders.h"
#include "platform/render/GLView.h"
#include "platform/render/Mat4.h"
#include "platform/render/RenderStatistics.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture2D.h"
#include "qzgame/actor/CharDescription.h"
#include "qzgame/actor/GameActions.h"
#include "qzgame/actor/Human.h"
#include "qzgame/actor/QZActorProperty.h"
#include "qzgame/actor/StdMonster.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/overlay/CNameLabel.h"
#include "tests/actor/ActorFixtures.h"
#include "tests/actor/CharacterFixtures.h"
#include "tests/core/TestCoreApp.h"
#include "tests/support/MapWriter.h"
#include "tests/support/TempDir.h"

namespace {

struct World {
  World() {
    QZTimeSystem::setClockForTest(qztest::steppedClock);
    app.worldTime = 1000;
    engine::GLView* view = engine::GLView::sharedOpenGLView();
    if (!view->isOpenGLReady()) view->setFrameSize(512, 512);
    engine::MatrixStack::reset();
    engine::MatrixStack::loadProjection(engine::Mat4::ortho(0, 512, 0, 512, -1024, 1024));
    actortest::loadUIAtlases(dir);
    std::string map = qztest::mapFile(qztest::MapSpec::open(200, 200));
    GameMap::shareInstance()->loadFromData(reinterpret_cast<const unsigned char*>(map.data()),
                                           map.size(), "bench");
    std::vector<actortest::Cmd> row = {
        {"idle", 0, 2, 800}, {"move", 4, 8, 600}, {"hit1", 20, 3, 600}, {"mount", 46, 2, 900}};
    actortest::registerActionConfig(dir, {actortest::rowItem(row)}, {}, {actortest::rowItem(row)});
    actortest::writeSolidPackage(dir, "human/model", 5, 50, {255, 0, 0}, 48, 64);
    actortest::writeSolidPackage(dir, "weapon", 2, 50, {0, 255, 0}, 16, 64);
    actortest::writeSolidPackage(dir, "swing", 3, 50, {255, 255, 0}, 48, 24);
    actortest::writeSolidPackage(dir, "mount/model", 4, 50, {0, 0, 255}, 64, 32);
    actortest::writeSolidPackage(dir, "monster", 8, 40, {200, 0, 200}, 48, 48);
  }
  ~World() {
    for (const char* p : {"human/model", "weapon", "swing", "mount/model", "monster"})
      QZSingleton<QZResourceManager>::get_instance().unregisterMDPResource(p);
    GameMap::freeShareInstance();
    engine::AutoreleasePool::sharedPool()->clear();
    GameActions::resetForTest();
    QZGameDataProvider::destroyInstance();
    actortest::dropUIAtlases();
  }
  Human* human(uint64_t id, const char* name) {
    Human* h = Human::createHuman(id);
    CharDescription d;
    d.nJob = 1;
    d.nGender = 1;
    d.nBody = 5;
    d.nMoveSpeed = 600;
    d.setName(name);
    h->changeDescription(d);
    QZActorProperty p;
    p.weapon = 2;
    p.swing = 3;
    h->changePropertys(p);
    p = QZActorProperty();
    p.mountAppearance = 4;
    p.mountType = 2;
    p.state = 1u << Human::kStateRide;
    h->changePropertys(p);
    h->delayForNameChanged();
    return h;
  }
  StdMonster* monster(uint64_t id, const char* name) {
    StdMonster* m = StdMonster::createMonster(id);
    CharDescription d;
    d.nRace = 1;
    d.nBody = 8;
    d.nMoveSpeed = 600;
    d.setName(name);
    m->changeDescription(d);
    m->delayForNameChanged();
    return m;
  }
  QZTempDir dir{"qzbench_chars"};
  qztest::TestCoreApp app;
};

void BM_FortyHumansWalkAndAdvanceLayers(benchmark::State& state) {
  World w;
  std::vector<Human*> humans;
  for (int i = 0; i < 40; ++i) {
    Human* h = w.human(uint64_t(i + 1), "Walker");
    h->retain();
    h->setCurrentXY(10 + i, 10);
    humans.push_back(h);
  }
  int frame = 0;
  for (auto _ : state) {
    w.app.worldTime += 25;
    ++frame;
    for (size_t i = 0; i < humans.size(); ++i) {
      // A new step every 12 frames (300 ms), facing right or left.
      if ((frame + int(i)) % 12 == 0) humans[i]->setAction(ACT_WALK, (frame / 12) % 2 ? 2 : 6);
      humans[i]->updateAnimation(w.app.worldTime);
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 40);
  for (Human* h : humans) h->release();
}
BENCHMARK(BM_FortyHumansWalkAndAdvanceLayers)->Unit(benchmark::kMicrosecond);

size_t heapInUse() {
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// Texture bytes of the actor's outlined labels (RGBA render targets).
size_t outlineBytes(CNameLabel* l) {
  engine::RenderTexture* rt = l ? l->getStrokeTexture() : nullptr;
  if (!rt || !rt->getSprite() || !rt->getSprite()->getTexture()) return 0;
  engine::Texture2D* t = rt->getSprite()->getTexture();
  return size_t(t->getPixelsWide()) * t->getPixelsHigh() * 4;
}

enum Kind { kHumans, kMonsters, kBaseActors };

// The actor of the kind; base actors show the same body movie and name as
// the monsters, without the classes' own nodes.
BaseActor* makeActor(World& w, Kind kind, uint64_t id) {
  if (kind == kHumans) return w.human(id, "Name\\x\\Guild");
  if (kind == kMonsters) return w.monster(id, "Wolf");
  BaseActor* a = BaseActor::createActor(id);
  a->setBodyMovie(QZSingleton<QZResourceManager>::get_instance().getMDPMovie("monster", 8));
  a->spiliterNameStr("Wolf");
  a->delayForNameChanged();
  return a;
}

template <Kind kKind>
void BM_BytesPerActor(benchmark::State& state) {
  World w;
  const int n = 300;
  double heap = 0, textures = 0;
  for (auto _ : state) {
    std::vector<BaseActor*> actors;
    const size_t before = heapInUse();
    size_t tex = 0;
    for (int i = 0; i < n; ++i) {
      BaseActor* a = makeActor(w, kKind, uint64_t(i + 1));
      a->retain();
      tex += outlineBytes(a->getNameLabel());
      if (kKind == kHumans) tex += outlineBytes(static_cast<Human*>(a)->getGuildLabel());
      actors.push_back(a);
    }
    engine::AutoreleasePool::sharedPool()->clear();
    heap = double(heapInUse() - before) / n;
    textures = double(tex) / n;
    for (BaseActor* a : actors) a->release();
    engine::AutoreleasePool::sharedPool()->clear();
  }
  state.counters["heap_bytes_per_actor"] = heap;
  state.counters["outline_texture_bytes_per_actor"] = textures;
  state.counters["budget_300_bytes"] = (heap + textures) * n;
}
BENCHMARK_TEMPLATE(BM_BytesPerActor, kHumans)->Name("BM_BytesPerHuman")->Iterations(3);
BENCHMARK_TEMPLATE(BM_BytesPerActor, kMonsters)->Name("BM_BytesPerStdMonster")->Iterations(3);
BENCHMARK_TEMPLATE(BM_BytesPerActor, kBaseActors)->Name("BM_BytesPerBaseActor")->Iterations(3);

// Humans and monsters in turn, or base actors only.
void BM_DrawThreeHundredActors(benchmark::State& state) {
  World w;
  const bool bBase = state.range(0) != 0;
  engine::Node* layer = engine::Node::create();
  layer->retain();
  for (int i = 0; i < 300; ++i) {
    BaseActor* a = makeActor(w, bBase ? kBaseActors : i % 2 ? kHumans : kMonsters, uint64_t(i + 1));
    a->setAction(ACT_IDLE, i % 8);
    a->setPosition(engine::Point(float(20 + (i % 20) * 24), float(80 + (i / 20) * 28)));
    layer->addChild(a);
  }
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT);
    engine::RenderCounters::reset();
    engine::Node::pushVisitTransform(engine::AffineTransform::identity());
    layer->visit();
    engine::Node::popVisitTransform();
    glFinish();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 300);
  const engine::RenderStatistics& s = engine::RenderCounters::current();
  state.counters["draw_calls"] = s.drawCalls;
  state.counters["vertices"] = s.vertices;
  state.counters["texture_binds"] = s.textureBinds;
  state.counters["program_switches"] = s.programSwitches;
  state.counters["distinct_textures"] = s.distinctTextures;
  state.counters["calls_per_texture"] =
      s.distinctTextures ? double(s.drawCalls) / s.distinctTextures : 0.0;
  layer->removeAllChildrenWithCleanup(true);
  layer->release();
}
BENCHMARK(BM_DrawThreeHundredActors)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
