// The main thread's frame while received 60 KB clips are saved on the file
// worker (one clip arriving every frame), beside the same frames without
// clips. A frame: the event bus, the engine's frame step (scheduler, pool).
// The clip is ended at once each frame, so every save is written and
// played or comes to nothing, as in a busy chat.
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include "common/base/QZStreamBuffer.h"
#include "platform/engine/Director.h"
#include "qzcore/core/qzEventDispatcher.h"
#include "qzcore/loader/WriteAblePath.h"
#include "qzcore/loader/qzAsyncWorker.h"
#include "qzgame/app/QZChatVoice.h"

namespace {

EVENT_DEFINE s_events[] = {
    {QZChatVoice::kVoiceLoadComplete, "QZ_VOICE_LOAD_COMPLETE", 0, {}, false}};

std::string folder() {
  static const std::string f = [] {
    char pattern[] = "/tmp/qzbench_voiceXXXXXX";
    const char* made = mkdtemp(pattern);
    theQZEventDispatcher.registerEventTable(s_events, 1);
    return std::string(made ? made : "/tmp") + "/";
  }();
  return f;
}

void frame() {
  theQZEventDispatcher.processAllEvents();
  engine::Director::sharedDirector()->mainLoop(1.f / 60);
}

std::string clipBody(uint32_t id) {
  std::string b(reinterpret_cast<const char*>(&id), 4);
  const uint16_t n = 60000;
  b.append(reinterpret_cast<const char*>(&n), 2);
  b.append(n, static_cast<char>(id));
  return b;
}

void BM_FrameWhileClipsSave(benchmark::State& state) {
  setWriteAblePath(folder().c_str());
  const std::string bodies[2] = {clipBody(1), clipBody(2)};
  int i = 0;
  for (auto _ : state) {
    QZStreamBuffer* msg = QZStreamBuffer::alloc_buffer(65536);
    msg->append(bodies[i & 1].data(), static_cast<int>(bodies[i & 1].size()));
    QZChatVoice::getInstance()->play(msg, 0, 0);  // ends the clip before it
    msg->release();
    frame();
    ++i;
  }
  // The worker takes its tasks in order: once the last clip plays, every
  // save has run; its records go back on the next frames.
  for (int n = 0; n < 10000 && QZChatVoice::getInstance()->getEffectId() == 0; ++n) frame();
  QZChatVoice::getInstance()->stopVoice();
  frame();
  QZAsyncWorker::shareInstance()->close();
}
BENCHMARK(BM_FrameWhileClipsSave)->Unit(benchmark::kMicrosecond);

void BM_FrameWithoutClips(benchmark::State& state) {
  for (auto _ : state) frame();
}
BENCHMARK(BM_FrameWithoutClips)->Unit(benchmark::kMicrosecond);

}  // namespace
