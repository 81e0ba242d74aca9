// A program that starts the background file worker and returns from main
// while the worker's thread is still running, so the test can see that the
// process ends. Modes:
//   idle  the worker has finished its task and waits for the next one;
//   busy  main returns while a task's completion is still running; the
//         completion writes "finished" to standard output when it ends.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "qzcore/core/ITaskContext.h"
#include "qzcore/loader/qzAsyncWorker.h"

namespace {

std::atomic<bool> g_started{false};
std::atomic<bool> g_done{false};
bool g_slow = false;
engine::Object* g_target = nullptr;  // kept to the end: the worker may still hold it

class Target : public engine::Object {
 public:
  void onDone(engine::Object*) {
    g_started = true;
    if (g_slow) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      const char text[] = "finished\n";
      ssize_t written = ::write(1, text, sizeof(text) - 1);
      (void)written;
    }
    g_done = true;
  }
};

// Waits, bounded, until the flag is set.
bool wait_for(const std::atomic<bool>& flag) {
  for (int i = 0; i < 2000 && !flag; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return flag;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || (std::strcmp(argv[1], "idle") != 0 && std::strcmp(argv[1], "busy") != 0))
    return 2;
  g_slow = std::strcmp(argv[1], "busy") == 0;
  g_target = new Target;
  ITaskContext* task = new ITaskContext;  // empty path: nothing to read
  task->m_pTarget = g_target;
  task->m_pfnCallback = callfuncO_selector(Target::onDone);
  QZAsyncWorker::shareInstance()->submit(task);
  task->release();
  if (!g_slow) {
    if (!wait_for(g_done)) return 3;
    // Let the worker go back to waiting on its event.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } else if (!wait_for(g_started)) {
    return 3;
  }
  return 0;
}
