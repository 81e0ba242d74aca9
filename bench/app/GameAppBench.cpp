// The game application's message path and its screen capture.
//
// - 10,000 category-7 messages through the parser's receive ring, the
//   application's onServerMessage (qzworld::routeServerMessage) and an
//   empty Lua "onServerMessage": microseconds and heap blocks per message;
//   beside it a handler reading a 32-byte body through the game module
//   (readUnsignedShort, readInt, readString), and the same path for
//   category-0 messages the world handles, so the script call is left out.
// - captureScreen of a full scene at the frames 800 x 480 and 1280 x 720:
//   the one-off cost of a capture (render texture, draw, read back, JPEG).
#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/QZBenchScene.h"
#include "bench/support/QZHeapHooks.h"
#include "common/base/QZStreamBuffer.h"
#include "platform/engine/LuaEngine.h"
#include "platform/engine/LuaStack.h"
#include "platform/render/LayerColor.h"
#include "platform/render/Sprite.h"
#include "qzgame/app/QZGameApp.h"
#include "qzgame/bindings/ScriptModules.h"
#include "qznet/QZNetParser.h"
#include "tests/support/QZTestGameServer.h"
#include "tests/support/ServerMsgWriter.h"
#include "tests/support/TempDir.h"

static std::atomic<long> g_allocs{0};
void qzbenchOnAlloc(void*, size_t) {
  g_allocs.fetch_add(1, std::memory_order_relaxed);
}
void qzbenchOnFree(void*, size_t) {}

namespace {

constexpr int kMessages = 10000;

// A parser of its own whose receive ring the benchmark fills.
class RingParser : public QZNetParser {
 public:
  RingParser() {
    m_Encrypt.reset();
    m_Encrypt.set_self_salt(0x13572468u);
    m_Encrypt.set_target_salt(0x24681357u);
  }
  uint32_t key() const { return m_Encrypt.get_key(); }
  int feed(const qztest::Bytes& b) {
    QZAutoLock lock(&m_RecvLock);
    return m_pRecvBuffer->write(reinterpret_cast<const char*>(b.data()), int(b.size()));
  }
};

QZGameApp* theApp() {
  static QZGameApp* s_pApp = [] {
    QZGameApp* pApp = new QZGameApp();
    g_pCoreApp = pApp;
    engine::LuaEngine* pEngine = engine::LuaEngine::defaultEngine();
    luaL_dostring(pEngine->getLuaStack()->getLuaState(),
                  "function onServerMessage(category, subId, body) end");
    return pApp;
  }();
  return s_pApp;
}

// Feeds the framed messages in ring-sized batches and pumps each batch as
// the core's frame does; the time covers the pump only.
void pumpMessages(benchmark::State& state, const qztest::ServerMsg& msg) {
  QZGameApp* pApp = theApp();
  RingParser parser;
  const qztest::Bytes one = qztest::QZTestGameServer::frame(msg.bytes(), parser.key());
  const int nPerBatch = int(30000 / one.size());
  qztest::Bytes batch;
  for (int i = 0; i < nPerBatch; ++i) batch.insert(batch.end(), one.begin(), one.end());
  long nMessages = 0, nAllocs = 0;
  long long nNanos = 0;
  for (auto _ : state) {
    for (int nLeft = kMessages; nLeft > 0;) {
      const int n = nLeft < nPerBatch ? nLeft : nPerBatch;
      state.PauseTiming();
      parser.feed(n == nPerBatch
                      ? batch
                      : qztest::Bytes(batch.begin(), batch.begin() + long(n * one.size())));
      const long nBefore = g_allocs.load();
      state.ResumeTiming();
      const auto tStart = std::chrono::steady_clock::now();
      while (QZStreamBuffer* pMsg = parser.peekMsg()) {
        pApp->onServerMessage(pMsg);
        parser.clearMsg(QZNetParser::RECV_TYPE);
        ++nMessages;
      }
      nNanos += std::chrono::duration_cast<std::chrono::nanoseconds>(
                    std::chrono::steady_clock::now() - tStart)
                    .count();
      nAllocs += g_allocs.load() - nBefore;
      nLeft -= n;
    }
  }
  state.counters["usPerMsg"] = benchmark::Counter(
      double(nMessages) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocsPerMsg"] = nMessages ? double(nAllocs) / double(nMessages) : 0;
}

void BM_PumpToScript(benchmark::State& state) {
  qztest::ServerMsg chat(7, 3);
  chat.u32(0xABCD).u32(42).text("hello");
  pumpMessages(state, chat);
}
BENCHMARK(BM_PumpToScript)->Unit(benchmark::kMillisecond);

// The same path into a Lua handler that reads the 32-byte body through the
// game module: a 16-bit number, a 32-bit number and a text.
void BM_PumpToScriptReads(benchmark::State& state) {
  theApp();
  lua_State* L = engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
  static const bool opened = [L] {
    openScriptModules(L);
    return true;
  }();
  (void)opened;
  luaL_dostring(L,
                "function onServerMessage(category, subId, body) "
                "local b = tolua.cast(body, 'QZStreamBuffer') "
                "b:readUnsignedShort() b:readInt() b:readString() end");
  qztest::ServerMsg chat(7, 3);
  chat.u16(0xABCD).u32(42).text(std::string(21, 'x'));  // 2 + 2 + 4 + 24 bytes
  pumpMessages(state, chat);
  luaL_dostring(L, "function onServerMessage(category, subId, body) end");
}
BENCHMARK(BM_PumpToScriptReads)->Unit(benchmark::kMillisecond);

void BM_PumpHandledByWorld(benchmark::State& state) {
  qztest::ServerMsg walk(0, 9);  // an unknown actor's walk: no script call
  walk.u64(999).u16(5).u16(6).u8(2).u8(0).u32(0);
  pumpMessages(state, walk);
}
BENCHMARK(BM_PumpHandledByWorld)->Unit(benchmark::kMillisecond);

void BM_CaptureScreen(benchmark::State& state) {
  QZGameApp* pApp = theApp();
  engine::Director* pDirector =
      qzbench::startDirector(float(state.range(0)), float(state.range(1)));
  engine::GLView::sharedOpenGLView()->setFrameSize(float(state.range(0)), float(state.range(1)));
  pApp->InitEGLView();
  engine::Scene* pScene = engine::Scene::create();
  const engine::Size design = engine::GLView::sharedOpenGLView()->getDesignResolutionSize();
  for (int i = 0; i < 8; ++i) {
    engine::LayerColor* pBand =
        engine::LayerColor::create(engine::Color4B(uint8_t(30 * i), uint8_t(200 - 20 * i), 90, 255),
                                   design.width / 8, design.height);
    pBand->setPosition(engine::Point(design.width / 8 * float(i), 0));
    pScene->addChild(pBand);
  }
  qzbench::runScene(pDirector, pScene);
  QZTempDir dir("qzcapturebench");
  const std::string sPath = dir.file("shot.jpg");
  for (auto _ : state) {
    pApp->captureScreen(sPath.c_str());
    pDirector->mainLoop(0);  // the pool lets the render texture go
  }
  state.counters["bytes"] = double(QZTempDir::read(sPath).size());
  qzbench::endScene(pDirector);
}
BENCHMARK(BM_CaptureScreen)->Args({800, 480})->Args({1280, 720})->Unit(benchmark::kMillisecond);

}  // namespace
