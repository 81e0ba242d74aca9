/*
 * Runs the thread wrapper, its event, the per-thread slot and the priority pool with real threads.
 * Tasks are handed over as IRunnable pointers, so the tests keep them alive until stop or shutdown
 * has returned. Atomics carry progress back to the test thread, which polls them before it stops a
 * worker or pool. Misuse is reported by throwing C strings, and the tests compare their text.
 */
#include "common/base/QZEvent.h"
#include "common/base/QZThread.h"
#include "common/base/QZThreadPool.h"
#include "common/base/QZTLSDescriptor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so a change of the wall clock cannot distort the measured span; fractions
// of a millisecond are cut off.
long long ms_since(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A worker whose loop waits 1 s on an event per pass, as the system's
// workers do.
class Worker : public virtual IRunnable {
 public:
  // Starting is left to the test, because m_Event and the atomics are declared after m_Thread and
  // are not constructed yet at this point.
  Worker() : m_Thread(this, 0) {}
  // The loop must end here, in the destructor body. Members are destroyed afterwards in reverse
  // order, so the event and the counters would vanish before the thread that uses them.
  ~Worker() { m_Thread.stop(); }
  void run() override {
    m_pSeen = QZThread::get_tls_value();
    while (!QZThread::get_tls_value()->is_interrupted()) {
      ++m_nPasses;
      m_Event.wait(1000);
    }
  }
  QZThread m_Thread;
  QZEvent m_Event;
  std::atomic<QZThread*> m_pSeen{nullptr};
  std::atomic<int> m_nPasses{0};
};

TEST(QZThread, StartStopAndTheCurrentThreadObject) {
  Worker w;
  ASSERT_EQ(w.m_Thread.start(), 0);
  EXPECT_EQ(w.m_Thread.start(), -1);  // already running
  while (w.m_nPasses == 0) std::this_thread::yield();
  EXPECT_TRUE(w.m_Thread.is_alive());
  EXPECT_FALSE(w.m_Thread.fast_join());  // a run is in progress
  EXPECT_EQ(w.m_pSeen.load(), &w.m_Thread);
  const auto start = Clock::now();
  w.m_Thread.stop();
  EXPECT_LT(ms_since(start), 3000);  // one pass and one wait of 1 s at most
  EXPECT_FALSE(w.m_Thread.is_alive());
  EXPECT_EQ(w.m_Thread.get_thread_handle(), pthread_t(0));
  EXPECT_TRUE(w.m_Thread.fast_join());

  // It can be started again.
  w.m_nPasses = 0;
  ASSERT_EQ(w.m_Thread.start(), 0);
  while (w.m_nPasses == 0) std::this_thread::yield();
  w.m_Thread.stop();
}

TEST(QZThread, StopOfNeverStartedAndOfEndedThreads) {
  QZThread idle;
  idle.stop();  // nothing to wait for: returns, and the object stays idle
  EXPECT_FALSE(idle.is_alive());
  EXPECT_EQ(idle.get_thread_handle(), pthread_t(0));

  struct Once : IRunnable {
    std::atomic<bool> ran{false};
    void run() override { ran = true; }
  } once;
  QZThread t(&once, 0);
  ASSERT_EQ(t.start(), 0);
  while (t.is_alive()) std::this_thread::yield();
  EXPECT_TRUE(once.ran);
  t.stop();  // reclaims at once
  EXPECT_EQ(t.get_thread_handle(), pthread_t(0));
}

TEST(QZThread, StopOnItsOwnObjectInterruptsAndReturns) {
  struct SelfStopper : IRunnable {
    QZThread* thread = nullptr;
    std::atomic<bool> returned{false};
    void run() override {
      // Both calls come from the thread they refer to, so waiting for its end would block forever.
      // They have to return, with the interrupt flag set by stop.
      thread->stop();
      thread->join();
      returned = QZThread::get_tls_value()->is_interrupted();
    }
  } s;
  QZThread t(&s, 0);
  s.thread = &t;
  ASSERT_EQ(t.start(), 0);
  // Called from the test thread, this one does wait, so s.returned has its final value when it is
  // read.
  t.stop();
  EXPECT_TRUE(s.returned);
}

TEST(QZThread, ThrowsOutsideAThreadAndOnSelfReference) {
  bool threw = false;
  try {
    QZThread::get_tls_value();
  } catch (const char* text) {
    threw = std::strcmp(text, "Call is not within a CThread context.") == 0;
  }
  EXPECT_TRUE(threw);

  struct Self : QZThread {
    // The object passes itself as its own runnable. The constructor throws, so s never comes to
    // exist.
    Self() : QZThread(static_cast<IRunnable*>(this), 0) {}
  };
  threw = false;
  try {
    Self s;
  } catch (const char* text) {
    threw = std::strcmp(text, "Self referencing not allowed.") == 0;
  }
  EXPECT_TRUE(threw);
}

TEST(QZThread, PriorityLevelsAndIds) {
  // Pairs of level and expected priority. Levels 0 to 4 rise from 1 in steps of 25, level 5 gives
  // 127, and levels outside the range take the nearest end: 9 gives 127 and -1 gives 1.
  const int levels[][2] = {{0, 1},   {1, 26},  {2, 51},  {3, 76},
                           {4, 101}, {5, 127}, {9, 127}, {-1, 1}};
  for (const auto& l : levels)
    EXPECT_EQ(QZThread::priority_of_level(l[0]), l[1]) << "level " << l[0];
  QZThread idle;
  EXPECT_EQ(idle.get_priority(), 0);
  EXPECT_FALSE(idle.set_priority(3));

  uint32_t other = 0;
  std::thread([&] { other = QZThread::get_current_thread_id(); }).join();
  EXPECT_NE(other, 0u);
  EXPECT_NE(other, QZThread::get_current_thread_id());
  EXPECT_EQ(QZThread::sleep(1), 0);
  EXPECT_EQ(QZThread::wait(1), 0);
}

TEST(QZTLSDescriptor, EachThreadSeesItsOwnValueAndTheKeyIsMadeOnce) {
  QZTLSDescriptor tls;
  std::vector<std::thread> threads;
  std::atomic<int> good{0};
  // Just the addresses matter: they differ per thread, so a thread can recognise its own value.
  // The contents are not read.
  int slots[8];
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      // The eight threads may race to make the key. If two keys were made, a value stored under
      // one would be missed under the other.
      if (tls.set_value(&slots[i]))
        for (int k = 0; k < 1000; ++k)
          if (k == 999 && tls.get_value() == &slots[i]) ++good;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(good, 8);
  EXPECT_EQ(tls.get_value(), nullptr);
}

// The vector has no lock, which works because its pool has a single worker. The count rises after
// the push, so a reader that sees 3 also finds three entries.
struct Recorder : IRunnable {
  Recorder(std::vector<int>* out, int id, std::atomic<int>* count)
      : out(out), id(id), count(count) {}
  void run() override {
    out->push_back(id);
    ++*count;
  }
  std::vector<int>* out;
  int id;
  std::atomic<int>* count;
};

TEST(QZThreadPool, HandsOutTheLargestPriorityFirst) {
  std::vector<int> order;
  std::atomic<int> count{0};
  Recorder r1(&order, 1, &count), r5(&order, 5, &count), r3(&order, 3, &count);
  {
    QZThreadPool pool(1, 10);
    EXPECT_EQ(pool.get_thread_count(), 1u);
    // The tasks are queued before start_all, so the one worker can choose among all three and the
    // order of submission does not show.
    pool.submit(&r1, 1);
    pool.submit(&r5, 5);
    pool.submit(&r3, 3);
    pool.start_all();
    // The wait is bounded at 5000 short sleeps, so a lost task fails the comparison below instead
    // of hanging the test.
    for (int i = 0; i < 5000 && count < 3; ++i) QZThread::sleep(1);
    pool.shutdown();
  }
  EXPECT_EQ(order, (std::vector<int>{5, 3, 1}));
  // With nothing queued, get returns null instead of blocking.
  EXPECT_EQ(QZThreadPool(1, 1).get(), nullptr);
}

TEST(QZThreadPool, RefusesBadArguments) {
  const char* text = nullptr;
  try {
    QZThreadPool pool(0, 10);
  } catch (const char* t) {
    text = t;
  }
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "Invalid number of threads supplied.");
  text = nullptr;
  try {
    QZThreadPool pool(1, 0);
  } catch (const char* t) {
    text = t;
  }
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "Invalid capacity supplied.");
  QZThreadPool pool(2, 4);
  text = nullptr;
  try {
    pool.submit(&pool, 1);
  } catch (const char* t) {
    text = t;
  }
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "Self referencing not allowed.");
}

TEST(QZThreadPool, ManyThreadsRunEveryTask) {
  std::atomic<int> runs{0};
  struct Count : IRunnable {
    std::atomic<int>* runs;
    void run() override { ++*runs; }
  };
  std::vector<Count> tasks(200);
  QZThreadPool pool(4, 16);
  for (size_t i = 0; i < tasks.size(); ++i) {
    tasks[i].runs = &runs;
    // All 200 tasks are submitted before a worker runs, so the queue has to take more than the 16
    // given as capacity. Priorities go from 0 to 6, and many tasks share one.
    pool.submit(&tasks[i], static_cast<int>(i % 7));
  }
  pool.start_all();
  for (int i = 0; i < 10000 && runs < 200; ++i) QZThread::sleep(1);
  pool.shutdown();
  EXPECT_EQ(runs, 200);
}

}  // namespace
