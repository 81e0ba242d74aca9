// Frame costs of the engine layer: scheduler, actions, the pool, touch
// dispatch, reference counting, package reads and script handler calls.
#include <benchmark/benchmark.h>
extern "C" {
#include <lua.h>
}
#include <minizip/zip.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/engine/ActionIntervals.h"
#include "platform/engine/ActionManager.h"
#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/LuaEngine.h"
#include "platform/engine/Node.h"
#include "platform/engine/PackageReader.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Touch.h"
#include "platform/engine/TouchDelegate.h"
#include "platform/engine/TouchDispatcher.h"
#include "platform/log/SystemLog.h"

using namespace engine;

namespace {

// A reference-counted target whose tick does almost no work, so the scheduler's own cost
// dominates.
struct Ticker : Object {
  void tick(float dt) { sum += dt; }
  float sum = 0;
};

// The targets are split evenly over intervals of 0, 0.05, 0.10 and 0.15 seconds. With frames of
// 0.025 seconds, the last three span about 2, 4 and 6 frames, so a frame mixes timers that are due
// with timers that only count.
void BM_SchedulerFrame(benchmark::State& state) {
  Scheduler scheduler;
  std::vector<Ticker*> targets;
  for (int i = 0; i < state.range(0); ++i) {
    targets.push_back(new Ticker());
    scheduler.scheduleSelector(schedule_selector(Ticker::tick), targets.back(), (i % 4) * 0.05f,
                               false);
  }
  for (auto _ : state) scheduler.update(0.025f);
  // The scheduler lets go of the targets before their creator's references are released.
  scheduler.unscheduleAll();
  for (Ticker* t : targets) t->release();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SchedulerFrame)->Arg(100)->Arg(1000);

// A move of 1e9 seconds needs 4e10 frames of 0.025 seconds, so no action finishes during the run
// and each frame steps the full number of actions.
void BM_ActionManagerFrame(benchmark::State& state) {
  ActionManager manager;
  std::vector<Node*> nodes;
  for (int i = 0; i < state.range(0); ++i) {
    nodes.push_back(new Node());
    manager.addAction(MoveBy::create(1e9f, Point(1, 1)), nodes.back(), false);
  }
  // Clears out what the set-up left in the pool, before timing starts.
  AutoreleasePool::sharedPool()->clear();
  for (auto _ : state) manager.update(0.025f);
  // Actions go first, while their nodes are still alive.
  manager.removeAllActions();
  for (Node* n : nodes) n->release();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ActionManagerFrame)->Arg(100)->Arg(1000);

// autorelease hands the single reference of each object to the pool, so clear destroys all 1000.
// The time covers creation, registration and destruction.
void BM_AutoreleaseAndDrain(benchmark::State& state) {
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) (new Object())->autorelease();
    AutoreleasePool::sharedPool()->clear();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_AutoreleaseAndDrain);

// Each thread makes its own object, so the four-thread run does not contend for one counter. The
// first reference is held throughout, and the release in the loop never destroys the object.
void BM_RetainRelease(benchmark::State& state) {
  Object* object = new Object();
  for (auto _ : state) {
    object->retain();
    object->release();
  }
  object->release();
}
BENCHMARK(BM_RetainRelease)->Threads(1)->Threads(4);

// The answer of touchBegan decides whether this delegate takes the touch; the flag fixes it at
// construction.
struct Claimer : Object, TouchDelegate {
  explicit Claimer(bool claims) : m_claims(claims) {}
  bool touchBegan(Touch*, Event*) override { return m_claims; }
  bool m_claims;
};

// With ten delegates, numbers 0 to 8 refuse and number 9 claims. A begin that asks them in that
// order has to go through the whole list, while move and end concern a touch already claimed.
void BM_TouchDispatch(benchmark::State& state) {
  TouchDispatcher dispatcher;
  for (int i = 0; i < state.range(0); ++i) {
    Claimer* c = new Claimer(i == state.range(0) - 1);  // the last one claims
    dispatcher.addTargetedDelegate(c, i, true);
    // From here on the dispatcher's reference keeps the delegate alive.
    c->release();
  }
  int id = 1;
  float x = 5, y = 5;
  // Begin, move and end form one complete touch, so id 1 is free again for the next pass.
  for (auto _ : state) {
    dispatcher.handleTouchesBegin(1, &id, &x, &y);
    dispatcher.handleTouchesMove(1, &id, &x, &y);
    dispatcher.handleTouchesEnd(1, &id, &x, &y);
  }
  dispatcher.removeAllDelegates();
}
BENCHMARK(BM_TouchDispatch)->Arg(10)->Arg(100);

void BM_PackageReadEntry(benchmark::State& state) {
  // The process id keeps two runs at the same time from writing one file.
  std::string path = "/tmp/qz_bench_package_" + std::to_string(getpid()) + ".zip";
  std::string content(static_cast<size_t>(state.range(0)), '\0');
  // A varied pattern rather than a run of equal bytes: index 1 gives 247 and index 2 gives 238.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 7919u) >> 5);
  zipFile zip = zipOpen64(path.c_str(), 0);
  zip_fileinfo info;
  // Zeroed because minizip reads the date and attribute fields of this struct.
  std::memset(&info, 0, sizeof info);
  zipOpenNewFileInZip64(zip, "assets/a.bin", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                        Z_DEFAULT_COMPRESSION, 0);
  zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size()));
  zipCloseFileInZip(zip);
  // Closing writes the central directory, without which the archive cannot be opened for reading.
  zipClose(zip, nullptr);
  PackageReader reader;
  // The prefix is given here, so the entry stored as assets/a.bin is read below as a.bin.
  reader.open(path, "assets/");
  for (auto _ : state) {
    unsigned long size = 0;
    unsigned char* data = reader.readEntry("a.bin", &size);
    benchmark::DoNotOptimize(data);
    // Each read returns a new array that the caller must delete; the throughput counts its
    // unpacked size.
    delete[] data;
  }
  reader.close();
  unlink(path.c_str());
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PackageReadEntry)->Arg(16 << 10)->Arg(1 << 20);

void BM_LuaHandlerCall(benchmark::State& state) {
  LuaStack* stack = LuaEngine::defaultEngine()->getLuaStack();
  stack->executeString("function onTick(dt, n) return n + 1 end");
  lua_State* L = stack->getLuaState();
  // The function is pushed so that refFunction can take it from the top of the stack and return a
  // handle. The stack is then cleaned, so the loop starts with no leftovers.
  lua_getglobal(L, "onTick");
  int handler = LuaStack::refFunction(L, -1);
  stack->clean();
  for (auto _ : state) {
    stack->pushFloat(0.025f);
    stack->pushInt(1);
    // The 2 must equal the number of values pushed, which arrive in Lua as dt and n.
    benchmark::DoNotOptimize(stack->executeFunctionByHandler(handler, 2));
  }
  // The handler is removed before the engine is purged, since stack was obtained from that engine.
  stack->removeScriptHandler(handler);
  LuaEngine::purgeDefaultEngine();
}
BENCHMARK(BM_LuaHandlerCall);

}  // namespace
