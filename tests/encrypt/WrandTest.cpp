/*
 * Tests the shared random generator by comparing whole sequences drawn in separate processes.
 * in_child() forks, runs a body that collects values, mostly through draw(), and sends them back
 * through a pipe. Comparing two children shows what a seed, a zero bound or several threads do to
 * the state. Only the range test draws in the test process itself.
 */
#include "common/encrypt/wrand.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <thread>
#include <vector>

namespace {

// Runs `body` in a fresh child process (so it starts from the generator's
// start-up state) and returns the values it reports.
std::vector<uint32_t> in_child(const std::function<void(std::vector<uint32_t>&)>& body) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  // The child inherits the generator state of this process, so two children start alike only if
  // nothing is drawn here between their calls.
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::vector<uint32_t> out;
    body(out);
    const ssize_t n = write(fds[1], out.data(), out.size() * sizeof(uint32_t));
    // _exit ends the child without exit handlers or the rest of the test run.
    _exit(n == static_cast<ssize_t>(out.size() * sizeof(uint32_t)) ? 0 : 1);
  }
  // While this end stays open, read() below would never see the end of the data.
  close(fds[1]);
  std::vector<uint32_t> values;
  uint32_t v;
  while (read(fds[0], &v, sizeof(v)) == static_cast<ssize_t>(sizeof(v))) values.push_back(v);
  close(fds[0]);
  int status = 0;
  // Waiting comes after reading: 20,000 values are 80,000 bytes, and a child blocked on a full
  // pipe would never exit.
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return values;
}

void draw(std::vector<uint32_t>& out, int n) {
  for (int i = 0; i < n; ++i) out.push_back(wrand_value());
}

TEST(Wrand, EveryProcessDrawsTheSameSequence) {
  const auto a = in_child([](std::vector<uint32_t>& out) { draw(out, 64); });
  const auto b = in_child([](std::vector<uint32_t>& out) { draw(out, 64); });
  ASSERT_EQ(a.size(), 64u);
  EXPECT_EQ(a, b);
  // The generator is not stuck: 64 draws give (nearly) 64 different values.
  EXPECT_GT(std::set<uint32_t>(a.begin(), a.end()).size(), 60u);
}

TEST(Wrand, SeedingTwiceWithTheSameSeedRestoresTheState) {
  const auto plain = in_child([](std::vector<uint32_t>& out) { draw(out, 32); });
  const auto twice = in_child([](std::vector<uint32_t>& out) {
    // The second seeding undoes the first, so a seed is combined with the current state and does
    // not replace it.
    winit_seed(12345);
    winit_seed(12345);
    draw(out, 32);
  });
  const auto once = in_child([](std::vector<uint32_t>& out) {
    winit_seed(12345);
    draw(out, 32);
  });
  EXPECT_EQ(plain, twice);
  EXPECT_NE(plain, once);
}

TEST(Wrand, ZeroBoundGivesZeroWithoutAStep) {
  const auto plain = in_child([](std::vector<uint32_t>& out) { draw(out, 16); });
  const auto skipped = in_child([](std::vector<uint32_t>& out) {
    // If this took a step, the 16 draws after it would be shifted by one against plain.
    out.push_back(wrand(0));
    draw(out, 16);
  });
  ASSERT_EQ(skipped.size(), 17u);
  EXPECT_EQ(skipped[0], 0u);
  EXPECT_EQ(std::vector<uint32_t>(skipped.begin() + 1, skipped.end()), plain);
}

TEST(Wrand, BoundedDrawsStayInRange) {
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(wrand(1), 0u);
  std::set<uint32_t> seen;
  for (int i = 0; i < 1000; ++i) {
    const uint32_t v = wrand(6);
    ASSERT_LT(v, 6u);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 6u);
}

TEST(Wrand, ConcurrentDrawsNeverOverlapAStep) {
  // Four threads share the generator; together they must produce exactly
  // the sequence one thread would have drawn (as a set: every step whole).
  const int kPerThread = 5000;
  const auto reference = in_child([](std::vector<uint32_t>& out) { draw(out, 4 * kPerThread); });
  const auto shared = in_child([](std::vector<uint32_t>& out) {
    std::vector<std::vector<uint32_t>> parts(4);
    std::vector<std::thread> threads;
    for (auto& part : parts) threads.emplace_back([&part] { draw(part, kPerThread); });
    for (auto& t : threads) t.join();
    for (auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  });
  ASSERT_EQ(shared.size(), reference.size());
  // A multiset ignores how the threads interleaved but still notices a value drawn twice.
  EXPECT_EQ(std::multiset<uint32_t>(shared.begin(), shared.end()),
            std::multiset<uint32_t>(reference.begin(), reference.end()));
}

TEST(Wrand, ClockSeedDependsOnTheSecond) {
  // Seed 0 takes the clock: seeding in two different seconds gives different draws.
  const auto first = in_child([](std::vector<uint32_t>& out) {
    winit_seed(0);
    draw(out, 4);
  });
  // Taken after the first child has finished, so that child's seed comes from this second or an
  // earlier one.
  const time_t t0 = time(nullptr);
  while (time(nullptr) == t0) usleep(20000);
  const auto second = in_child([](std::vector<uint32_t>& out) {
    winit_seed(0);
    draw(out, 4);
  });
  EXPECT_NE(first, second);
}

}  // namespace
