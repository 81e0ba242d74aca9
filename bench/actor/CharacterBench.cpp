// Costs of the character classes: 40 player characters with body, weapon,
// wing and mount layers setting a walk step and advancing their layers per
// frame; heap bytes and texture bytes per Human and per StdMonster (nodes,
// label and outline textures) against a budget of 300 actors on screen; and
// one frame drawing 300 actors on the headless view, with quad batching and
// the GL state cache on and off.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>
#include <vector>

#include "bench/support/QZRenderCounters.h"
#include "platform/engine/AutoreleasePool.h"
#include "platform/render/GLHeaders.h"
#include "platform/render/GLState.h"
#include "platform/render/QuadBatch.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture2D.h"
#include "qzgame/actor/GameActions.h"
#include "qzgame/actor/Human.h"
#include "qzgame/actor/StdMonster.h"
#include "qzgame/overlay/CNameLabel.h"
#include "tests/render/ActorCrowd.h"

namespace {

// The view, atlases, map, table and packages of the crowd.
using World = rendertest::ActorCrowd;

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
    w.app().worldTime += 25;
    ++frame;
    for (size_t i = 0; i < humans.size(); ++i) {
      // A new step every 12 frames (300 ms), facing right or left.
      if ((frame + int(i)) % 12 == 0) humans[i]->setAction(ACT_WALK, (frame / 12) % 2 ? 2 : 6);
      humans[i]->updateAnimation(w.app().worldTime);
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

using Kind = rendertest::ActorCrowd::Kind;
constexpr Kind kHumans = rendertest::ActorCrowd::kHumans;
constexpr Kind kMonsters = rendertest::ActorCrowd::kMonsters;
constexpr Kind kBaseActors = rendertest::ActorCrowd::kBaseActors;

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
      BaseActor* a = w.makeActor(kKind, uint64_t(i + 1));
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

// One frame of 300 actors: humans and monsters in turn (0), base actors
// only (1), or humans and monsters with HP bars and damage numbers (2);
// with quad batching (second argument) and the GL state cache (third) on
// or off. The counters are those of the last frame.
void BM_DrawThreeHundredActors(benchmark::State& state) {
  World w;
  const bool bBase = state.range(0) == 1;
  const bool bFighting = state.range(0) == 2;
  engine::QuadBatch::setEnabled(state.range(1) != 0);
  engine::GLState::setCacheEnabled(state.range(2) != 0);
  engine::Node* layer = w.crowd(bBase, bFighting);
  qzbench::drawCountedFrames(state, layer);
  state.SetItemsProcessed(int64_t(state.iterations()) * 300);
  layer->removeAllChildrenWithCleanup(true);
  layer->release();
  engine::QuadBatch::setEnabled(true);
  engine::GLState::setCacheEnabled(true);
}
BENCHMARK(BM_DrawThreeHundredActors)
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {0, 1}})
    ->ArgNames({"kind", "batch", "cache"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
