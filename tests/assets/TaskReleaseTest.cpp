// Whichever thread serves a task, the last references to its target, its
// user object and the record itself are dropped on the main thread: the
// owner may have let go of them meanwhile, and their destructors free frame
// caches and GL textures.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scheduler.h"
#include "qzcore/core/ITaskContext.h"
#include "qzcore/loader/qzAsyncWorker.h"
#include "qzcore/loader/qzHttpLoader.h"
#include "tests/support/QZTestHttpServer.h"

namespace {

// Where and whether an object was destroyed.
struct Fate {
  std::mutex mutex;
  bool gone = false;
  std::thread::id thread;
  void record() {
    std::lock_guard<std::mutex> lock(mutex);
    gone = true;
    thread = std::this_thread::get_id();
  }
  bool isGone() {
    std::lock_guard<std::mutex> lock(mutex);
    return gone;
  }
  std::thread::id where() {
    std::lock_guard<std::mutex> lock(mutex);
    return thread;
  }
};

class Probe : public engine::Object {
 public:
  explicit Probe(Fate* fate) : m_pFate(fate) {}
  ~Probe() override { m_pFate->record(); }
  void onDone(engine::Object*) { delivered = true; }
  std::atomic<bool> delivered{false};

 private:
  Fate* m_pFate;
};

class ProbeTask : public ITaskContext {
 public:
  explicit ProbeTask(Fate* fate) : m_pFate(fate) {}
  ~ProbeTask() override { m_pFate->record(); }

 private:
  Fate* m_pFate;
};

template <class Pred>
bool wait_until(Pred pred) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void frame() {
  engine::Director::sharedDirector()->getScheduler()->update(0.016f);
}

// A task whose service holds the only references to it, its target and its
// user object.
ITaskContext* probe_task(Fate& task, Fate& target, Fate& user, Probe** ppTarget) {
  ITaskContext* t = new ProbeTask(&task);
  Probe* p = new Probe(&target);
  t->m_pTarget = p;
  t->m_pUserObject = new Probe(&user);
  t->m_pfnCallback = callfuncO_selector(Probe::onDone);
  *ppTarget = p;
  return t;
}

void drop_own_references(ITaskContext* task) {
  task->m_pTarget->release();
  task->m_pUserObject->release();
  task->release();
}

}  // namespace

TEST(TaskRelease, LastReferencesAreDroppedOnTheMainThread) {
  QZTestHttpServer server;
  ASSERT_TRUE(server.start());
  server.set_answer("/a", QZTestHttpAnswer::ok("alpha"));
  QZHttpLoader* loader = QZHttpLoader::shareInstance(0, 0);
  enum Service { kHttpWorker, kHttpMain, kFileWorker };
  for (Service service : {kHttpWorker, kHttpMain, kFileWorker}) {
    SCOPED_TRACE(int(service));
    engine::AutoreleasePool::sharedPool()->clear();
    Fate task, target, user, nextTask, nextTarget, nextUser;
    Probe* pTarget = nullptr;
    ITaskContext* t = probe_task(task, target, user, &pTarget);
    if (service == kFileWorker) {
      QZAsyncWorker::shareInstance()->submit(t);  // empty path: only the callback runs
    } else {
      t->setUrl(server.url("/a").c_str());
      t->m_btWorkerCallback = service == kHttpWorker ? 1 : 0;
      loader->addTask(t, 0, 0);
    }
    drop_own_references(t);
    // Wait until the service is done with the task.
    if (service == kFileWorker) {
      // Tasks are served in order: once the next one is delivered, the first
      // is finished.
      Probe* pNext = nullptr;
      ITaskContext* next = probe_task(nextTask, nextTarget, nextUser, &pNext);
      QZAsyncWorker::shareInstance()->submit(next);
      drop_own_references(next);
      ASSERT_TRUE(wait_until([&] { return pNext->delivered.load(); }));
      ASSERT_TRUE(pTarget->delivered.load());
    } else {
      ASSERT_TRUE(wait_until([&] {
        if (service == kHttpMain) frame();
        return loader->isIdle();
      }));
    }
    if (service != kHttpMain) {
      // The worker handed them over; the main thread has not drained its pool.
      EXPECT_FALSE(task.isGone());
      EXPECT_FALSE(target.isGone());
      EXPECT_FALSE(user.isGone());
    }
    engine::AutoreleasePool::sharedPool()->clear();  // the end of the frame
    std::vector<Fate*> fates = {&task, &target, &user};
    if (service == kFileWorker) fates.insert(fates.end(), {&nextTask, &nextTarget, &nextUser});
    for (Fate* f : fates) {
      ASSERT_TRUE(f->isGone());
      EXPECT_EQ(f->where(), std::this_thread::get_id());
    }
  }
  QZAsyncWorker::shareInstance()->close();
}
