// 1,000 animations ticked for 60 frames under the plain and the per-frame
// rules, and one frame with 500 animations waiting for their package entries
// and 200 load events.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/engine/Array.h"
#include "platform/engine/AutoreleasePool.h"
#include "platform/render/GLView.h"
#include "platform/render/SpriteFrame.h"
#include "platform/render/Texture2D.h"
#include "qzcore/core/qzEventDispatcher.h"
#include "qzcore/loader/MDPFrameCache.h"
#include "qzcore/mdp/qzMDPAnimation.h"

namespace {

// Measures animation ticking and the handling of load events by waiting animations. The helper
// builds n one-by-one frames over a single shared texture and returns an array the caller must
// release. The first benchmark gives that array to all its animations and drives them with a
// simulated clock. The second builds its animations and queues its events with the timer paused,
// so only the event dispatch is measured.
engine::Array* frames(int n) {
  engine::Texture2D* tex = new engine::Texture2D();
  engine::Array* a = new engine::Array();
  for (int i = 0; i < n; ++i) {
    engine::SpriteFrame* f = new engine::SpriteFrame();
    f->initWithTexture(tex, engine::Rect(float(i), 0, 1, 1));
    a->addObject(f);
    f->release();
  }
  tex->release();
  return a;
}

void BM_TickAnimations(benchmark::State& state) {
  engine::GLView::sharedOpenGLView()->setFrameSize(64, 64);
  const bool perFrame = state.range(0) != 0;
  engine::Array* f = frames(8);
  std::vector<MDPAnimation*> anims;
  for (int i = 0; i < 1000; ++i) {
    MDPAnimation* a = MDPAnimation::createWithMDPFrame(f);
    // This reference carries the animation past the pool clear below; the release after the loop
    // pairs with it.
    a->retain();
    a->setInterval(100);
    a->setSpecialFrameEnable(perFrame);
    // Frame 0 gets 60 and frame 7 gets 130, a sum of 760 over the eight frames against 800 at the
    // uniform interval of 100.
    if (perFrame)
      for (int k = 0; k < 8; ++k) a->setFrameInterval(k, 60 + 10 * k);
    anims.push_back(a);
  }
  engine::AutoreleasePool::sharedPool()->clear();
  // Declared outside the loop so that time keeps rising from one iteration to the next, by 60 * 25
  // = 1500 each.
  unsigned now = 0;
  for (auto _ : state) {
    for (int frame = 0; frame < 60; ++frame) {
      now += 25;
      for (MDPAnimation* a : anims) a->tick(now);
    }
  }
  state.SetItemsProcessed(state.iterations() * 60 * 1000);
  for (MDPAnimation* a : anims) a->release();
  f->release();
}
BENCHMARK(BM_TickAnimations)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_WaitingAnimationsAndLoadEvents(benchmark::State& state) {
  engine::GLView::sharedOpenGLView()->setFrameSize(64, 64);
  QZEventDispatcher& bus = QZSingleton<QZEventDispatcher>::get_instance();
  static bool once = false;
  // The library may enter this function more than once, but the shared dispatcher is initialised a
  // single time per process.
  if (!once) {
    bus.initial();
    once = true;
  }
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<MDPFrameCache*> caches;
    std::vector<MDPAnimation*> anims;
    for (int i = 0; i < 500; ++i) {
      MDPFrameCache* c = new MDPFrameCache();
      MDPAnimation* a = MDPAnimation::create();
      a->retain();
      a->setAsyncMovie(c);
      caches.push_back(c);
      anims.push_back(a);
    }
    for (int e = 0; e < 200; ++e) bus.pushEvent(uint32_t(QZ_MDP_LOAD_COMPLETE), e);
    // Emptied before the clock restarts, so objects left over from the setup are not released
    // during the measured dispatch.
    engine::AutoreleasePool::sharedPool()->clear();
    state.ResumeTiming();
    bus.processAllEvents();
    state.PauseTiming();
    for (MDPAnimation* a : anims) a->release();
    for (MDPFrameCache* c : caches) c->release();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_WaitingAnimationsAndLoadEvents)->Unit(benchmark::kMillisecond);

}  // namespace
