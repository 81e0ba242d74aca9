// File worker throughput: 1,000 files of 64 KiB read through the worker,
// from submission to the last completion.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/engine/AutoreleasePool.h"
#include "qzcore/core/ITaskContext.h"
#include "qzcore/loader/qzAsyncWorker.h"
#include "tests/support/AssetFixtures.h"

namespace {

// Times rounds of file reads that pass through the shared worker and report back to one Counter.
// Each iteration zeroes the completion count, submits a task per file, polls until every callback
// has arrived, then clears the autorelease pool. The byte total is never zeroed, so one check
// after the loop covers all iterations.
const int kFiles = 1000;
const size_t kSize = 64 * 1024;

class Counter : public engine::Object {
 public:
  void onRead(engine::Object* object) {
    ITaskContext* task = static_cast<ITaskContext*>(object);
    // A failed or short read adds no bytes but still counts as done, so the wait loop ends and the
    // final byte check reports it.
    if (task->m_btSucceed == 1 && task->m_nDataLen == static_cast<int>(kSize))
      bytes += static_cast<uint64_t>(task->m_nDataLen);
    // Raised after the bytes, so once the waiting thread sees the full count, the byte total is
    // complete too.
    ++done;
  }
  std::atomic<int> done{0};
  std::atomic<uint64_t> bytes{0};
};

struct Files {
  qztest::TempFolder folder;
  Files() {
    const std::string content(kSize, 'f');
    for (int i = 0; i < kFiles; ++i)
      qztest::write_file(folder.file("f" + std::to_string(i)), content);
  }
};

void BM_WorkerReads1000Files(benchmark::State& state) {
  // Static, because the library may call this function several times and the files need writing
  // only once.
  static Files files;
  Counter* counter = new Counter;
  for (auto _ : state) {
    counter->done = 0;
    for (int i = 0; i < kFiles; ++i) {
      ITaskContext* task = new ITaskContext;
      task->setUrl(files.folder.file("f" + std::to_string(i)).c_str());
      task->m_pTarget = counter;
      task->m_pfnCallback = callfuncO_selector(Counter::onRead);
      QZAsyncWorker::shareInstance()->submit(task);
      task->release();
    }
    while (counter->done.load() < kFiles)
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    // The worker hands its last references to the main thread's pool: the
    // end of a frame drops them.
    engine::AutoreleasePool::sharedPool()->clear();
  }
  // Each iteration must add 1000 * 65536 = 65,536,000 bytes.
  if (counter->bytes.load() != static_cast<uint64_t>(state.iterations()) * kFiles * kSize)
    state.SkipWithError("short reads");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles *
                          static_cast<int64_t>(kSize));
  state.counters["files_per_s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kFiles, benchmark::Counter::kIsRate);
  QZAsyncWorker::shareInstance()->close();
  counter->release();
}
// Wall time is used because the main thread mostly sleeps while the reads run.
BENCHMARK(BM_WorkerReads1000Files)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
