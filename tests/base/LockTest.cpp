/*
 * Exercises the locking and signalling classes on one thread for their return codes and on several
 * for exclusion and wake-ups. Waits return 0 when the signal or count was obtained and 1 on
 * timeout, whereas the try-locks return 1 on success and 0 when the lock is held. Exclusion is
 * shown with plain counters, whose final value would fall short if two threads were inside at
 * once. Time checks allow some slack for the scheduler.
 */
#include "common/base/QZAutoLock.h"
#include "common/base/QZEvent.h"
#include "common/base/QZEventLock.h"
#include "common/base/QZMutex.h"
#include "common/base/QZSemaphore.h"
#include "common/base/QZSpinLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock is used because a change of the system time must not disturb the measured
// waits.
long long ms_since(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

TEST(QZMutex, TryLockReportsBusyAndFree) {
  QZMutex m;
  ASSERT_EQ(m.lock(), 0);
  int other = -1;
  // The attempt comes from another thread, so the answer does not depend on whether the owner may
  // lock again.
  std::thread([&] { other = m.try_lock(); }).join();
  EXPECT_EQ(other, 0);
  EXPECT_EQ(m.unlock(), 0);
  EXPECT_EQ(m.try_lock(), 1);
  EXPECT_EQ(m.unlock(), 0);
}

TEST(QZAutoLock, ExcludesOtherThreadsAndIgnoresNull) {
  QZMutex m;
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        QZAutoLock guard(&m);
        ++counter;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 80000);
  // A null mutex must be skipped both here and when the guard is destroyed at the end of the test.
  QZAutoLock none(nullptr);
}

TEST(QZEvent, AutoResetLetsOneWaitPassPerSet) {
  QZEvent e(false, false);
  e.set();
  e.set();  // already signalled: changes nothing
  EXPECT_EQ(e.wait(0), 0);
  const auto start = Clock::now();
  // The first wait used up the signal. Two sets before it do not add up, so this one runs into its
  // timeout.
  EXPECT_EQ(e.wait(100), 1);
  EXPECT_GE(ms_since(start), 95);
}

TEST(QZEvent, ManualResetStaysSignalledUntilReset) {
  QZEvent e(true, false);
  e.set();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(e.wait(0), 0);
  e.reset();
  EXPECT_EQ(e.wait(10), 1);
}

TEST(QZEvent, TimeoutCarriesNanosecondsIntoSeconds) {
  QZEvent e;
  const auto start = Clock::now();
  // 1500 ms is 1 s plus 500,000,000 ns. Started at .7 s past a second, the nanoseconds reach
  // 1,200,000,000 and have to carry, because a timespec must stay below 1,000,000,000.
  EXPECT_EQ(e.wait(1500), 1);
  const long long waited = ms_since(start);
  EXPECT_GE(waited, 1490);
  EXPECT_LT(waited, 5000);
}

TEST(QZEvent, SetFromAnotherThreadWakesWaiter) {
  QZEvent e;
  std::thread setter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    e.set();
  });
  // The result is the same if set() happens to run first, since the signal is kept until a wait
  // takes it.
  EXPECT_EQ(e.wait(0xFFFFFFFFu), 0);
  setter.join();
}

TEST(QZEvent, ManualResetWakesEveryWaiter) {
  QZEvent e(true, false);
  std::atomic<int> passed{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 4; ++i)
    waiters.emplace_back([&] {
      // The limit of 5 seconds turns a lost wake-up into a wrong count instead of a hanging test.
      if (e.wait(5000) == 0) ++passed;
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  e.set();
  for (auto& t : waiters) t.join();
  EXPECT_EQ(passed, 4);
}

TEST(QZSemaphore, CountIsCappedAtTheMaximum) {
  QZSemaphore s(nullptr, 0, 2, nullptr);
  // Five are offered but the maximum is 2, so two waits pass and the third times out. The call
  // still reports 0, so the caller does not learn of the surplus.
  EXPECT_EQ(s.release(5), 0);
  EXPECT_EQ(s.wait(0), 0);
  EXPECT_EQ(s.wait(0), 0);
  EXPECT_EQ(s.wait(50), 1);
  EXPECT_EQ(s.release(0), -2);
  EXPECT_EQ(s.release(-1), -2);
}

TEST(QZSemaphore, ReleaseFromAnotherThreadIsNotMissed) {
  QZSemaphore s(nullptr, 0, 1000, nullptr);
  std::atomic<int> taken{0};
  std::thread consumer([&] {
    for (int i = 0; i < 500; ++i)
      if (s.wait(5000) == 0) ++taken;
  });
  // Despite its name, decrease() adds one unit that a waiter can take. The maximum of 1000 lies
  // above the 500 given, so the cap cannot drop one even if the consumer lags.
  for (int i = 0; i < 500; ++i) s.decrease();
  consumer.join();
  EXPECT_EQ(taken, 500);
}

TEST(QZEventLock, AutoResetDropsSurplusSignals) {
  QZEventLock e;
  e.set();
  e.set();
  e.set();
  EXPECT_EQ(e.wait(0), 0);
  EXPECT_EQ(e.wait(50), 1);
}

TEST(QZEventLock, ManualResetPassesEveryoneUntilReset) {
  // The event starts signalled, and in manual mode a wait does not use the signal up.
  QZEventLock e(nullptr, true, true, nullptr);
  EXPECT_EQ(e.wait(0), 0);
  EXPECT_EQ(e.wait(0), 0);
  e.reset();
  EXPECT_EQ(e.wait(20), 1);
  std::thread setter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    e.set();
  });
  EXPECT_EQ(e.wait(5000), 0);
  setter.join();
}

TEST(QZSpinLock, SharedWordExcludesAndTrylockReportsHeld) {
  volatile int shared = 0;
  QZSpinLock a, b;
  // Both locks work on the same word, so holding a also makes b held. The word must outlive them.
  spin_init(&a, &shared);
  spin_init(&b, &shared);
  EXPECT_EQ(spin_trylock(&a), 1);
  EXPECT_NE(spin_is_lock(&b), 0);
  EXPECT_EQ(spin_trylock(&b), 0);
  spin_unlock(&a);
  EXPECT_EQ(spin_trylock(&b), 1);
  spin_unlock(&b);

  QZSpinLock own;
  // With null the lock uses a word of its own.
  spin_init(&own, nullptr);
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        spin_lock(&own);
        ++counter;
        spin_unlock(&own);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 40000);
  EXPECT_EQ(spin_is_lock(&own), 0);
}

}  // namespace
