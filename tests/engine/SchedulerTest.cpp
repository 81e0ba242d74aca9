// The scheduler stepped frame by frame.
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/Scheduler.h"

using namespace engine;

namespace {

// Each callback logs the number of the frame it ran in, so a test can compare whole schedules as
// lists of frames. The driving loop must set frame before each update of the scheduler.
struct Target : Object {
  void tick(float) { ticks.push_back(frame); }
  void other(float) { others.push_back(frame); }
  // Unschedules itself on its second call.
  void selfStop(float) {
    ticks.push_back(frame);
    // Removes the very entry the scheduler is calling at this moment, so the scheduler must cope
    // with its list changing during the walk.
    if (ticks.size() == 2) scheduler->unscheduleSelector(schedule_selector(Target::selfStop), this);
  }
  // Unschedules everything of this target, and schedules other.
  void swap(float) {
    ticks.push_back(frame);
    // This drops the scheduler's references while a method of the target is running. The test's
    // own reference keeps the object alive for the line below.
    scheduler->unscheduleAllForTarget(this);
    scheduler->scheduleSelector(schedule_selector(Target::other), this, 0.f, false);
  }
  void update(float) override { updates.push_back(frame); }
  std::vector<int> ticks, others, updates;
  int frame = 0;
  // Not owned. The fixture sets it; it stays null in targets a test makes itself, which therefore
  // may not use selfStop or swap.
  Scheduler* scheduler = nullptr;
};

struct SchedulerTest : ::testing::Test {
  void SetUp() override {
    target = new Target();
    target->scheduler = &scheduler;
  }
  void TearDown() override {
    // The scheduler gives back its references first, so the release below is the last one and
    // destroys the target.
    scheduler.unscheduleAll();
    target->release();
  }
  // Steps n frames of delta seconds, numbering them from 1.
  void run(int n, float delta) {
    for (int i = 0; i < n; ++i) {
      // Raised before the update so callbacks see the current number. It carries on across calls:
      // run(2) and then run(4) cover frames 1 to 6.
      target->frame++;
      scheduler.update(delta);
    }
  }
  Scheduler scheduler;
  Target* target = nullptr;
};

}  // namespace

TEST_F(SchedulerTest, IntervalsRepeatsAndDelays) {
  struct Case {
    const char* name;
    float interval;
    // Counts the calls after the first: 2 gives three calls, 0 gives one.
    unsigned int repeat;
    float delay;
    float frameDelta;
    int frames;
    std::vector<int> expected;
  };
  // Expected frames follow from the summed deltas. With 0.25 a frame, an interval of 0.5 is
  // reached in frames 2, 4 and 6. A delay of 0.75 ends in frame 3, and the interval of 0.5 then
  // adds two frames each time: 5 and 7. With 0.025 a frame, 40 frames make up 1 second, so the
  // calls come in 40 and 80. An interval below the frame time never gives two calls in one frame.
  const Case cases[] = {
      {"every frame", 0.f, Scheduler::kRepeatForever, 0.f, 0.25f, 3, {1, 2, 3}},
      {"every half second", 0.5f, Scheduler::kRepeatForever, 0.f, 0.25f, 6, {2, 4, 6}},
      {"shorter than a frame fires once a frame",
       0.1f,
       Scheduler::kRepeatForever,
       0.f,
       0.25f,
       3,
       {1, 2, 3}},
      {"two repeats: three calls", 0.f, 2, 0.f, 0.25f, 6, {1, 2, 3}},
      {"delay then interval", 0.5f, Scheduler::kRepeatForever, 0.75f, 0.25f, 7, {3, 5, 7}},
      {"once after a delay", 0.f, 0, 0.5f, 0.25f, 6, {2}},
      {"frame deltas that sum below the interval",
       1.f,
       Scheduler::kRepeatForever,
       0.f,
       0.025f,
       81,
       {40, 80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new target for each case starts with an empty log. The scheduler is shared by the cases,
    // so the entry has to be removed at the end of each.
    Target* t = new Target();
    for (int i = 1; i <= c.frames; ++i) {
      // Scheduled right before the first update, so the delta of frame 1 already counts towards
      // the interval.
      if (i == 1)
        scheduler.scheduleSelector(schedule_selector(Target::tick), t, c.interval, c.repeat,
                                   c.delay, false);
      t->frame = i;
      scheduler.update(c.frameDelta);
    }
    EXPECT_EQ(t->ticks, c.expected);
    scheduler.unscheduleAllForTarget(t);
    t->release();
  }
}

TEST_F(SchedulerTest, TheSchedulerRetainsItsTargets) {
  EXPECT_EQ(target->retainCount(), 1u);
  scheduler.scheduleSelector(schedule_selector(Target::tick), target, 0.f, false);
  scheduler.scheduleUpdateForTarget(target, 0, false);
  // One reference from new, one for the selector entry and one for the update entry.
  EXPECT_EQ(target->retainCount(), 3u);
  scheduler.unscheduleSelector(schedule_selector(Target::tick), target);
  scheduler.unscheduleUpdateForTarget(target);
  EXPECT_EQ(target->retainCount(), 1u);
}

TEST_F(SchedulerTest, PauseAndResumeByTarget) {
  scheduler.scheduleSelector(schedule_selector(Target::tick), target, 0.f, false);
  scheduler.scheduleUpdateForTarget(target, 0, false);
  run(1, 0.1f);
  scheduler.pauseTarget(target);
  EXPECT_TRUE(scheduler.isTargetPaused(target));
  // The frame number rises while the target is paused, which is why the next calls are logged as
  // frame 4. Missed calls are not made up for.
  run(2, 0.1f);
  scheduler.resumeTarget(target);
  run(1, 0.1f);
  EXPECT_EQ(target->ticks, (std::vector<int>{1, 4}));
  EXPECT_EQ(target->updates, (std::vector<int>{1, 4}));
}

TEST_F(SchedulerTest, ScheduledPausedWaitsForResume) {
  scheduler.scheduleSelector(schedule_selector(Target::tick), target, 0.f, true);
  run(2, 0.1f);
  scheduler.resumeTarget(target);
  run(1, 0.1f);
  EXPECT_EQ(target->ticks, (std::vector<int>{3}));
}

TEST_F(SchedulerTest, UnscheduleInsideTheCallbackIsSafe) {
  scheduler.scheduleSelector(schedule_selector(Target::selfStop), target, 0.f, false);
  scheduler.scheduleSelector(schedule_selector(Target::other), target, 0.f, false);
  // The first entry is removed in frame 2 while the target's entries are being walked. The second
  // must be neither skipped nor called twice in that frame.
  run(4, 0.1f);
  EXPECT_EQ(target->ticks, (std::vector<int>{1, 2}));
  EXPECT_EQ(target->others, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(SchedulerTest, UnscheduleAllInsideTheCallbackAndScheduleAnew) {
  scheduler.scheduleSelector(schedule_selector(Target::swap), target, 0.f, false);
  run(3, 0.1f);
  EXPECT_EQ(target->ticks, (std::vector<int>{1}));
  // Scheduled during frame 1: first called in the next frame.
  EXPECT_EQ(target->others, (std::vector<int>{2, 3}));
  // The fixture and the new entry hold one reference each; the one of the removed entry was given
  // back.
  EXPECT_EQ(target->retainCount(), 2u);
}

TEST_F(SchedulerTest, ReschedulingChangesTheInterval) {
  scheduler.scheduleSelector(schedule_selector(Target::tick), target, 0.f, false);
  run(2, 0.25f);
  // The same target and selector again change the existing entry. Counting starts afresh: frames 3
  // and 4 add up to 0.5, so the calls come in 4 and 6.
  scheduler.scheduleSelector(schedule_selector(Target::tick), target, 0.5f, false);
  run(4, 0.25f);
  EXPECT_EQ(target->ticks, (std::vector<int>{1, 2, 4, 6}));
  EXPECT_EQ(target->retainCount(), 2u);  // still one entry
}

TEST_F(SchedulerTest, UpdatesRunByPriority) {
  struct Ordered : Object {
    Ordered(std::vector<int>* log, int id) : m_log(log), m_id(id) {}
    void update(float) override { m_log->push_back(m_id); }
    std::vector<int>* m_log;
    int m_id;
  };
  std::vector<int> log;
  Ordered* a = new Ordered(&log, 1);
  Ordered* b = new Ordered(&log, 2);
  Ordered* c = new Ordered(&log, 3);
  scheduler.scheduleUpdateForTarget(a, 5, false);
  scheduler.scheduleUpdateForTarget(b, -5, false);
  scheduler.scheduleUpdateForTarget(c, 5, false);
  scheduler.update(0.1f);
  // Lower numbers run first, so -5 leads. The two with priority 5 keep the order in which they
  // were scheduled.
  EXPECT_EQ(log, (std::vector<int>{2, 1, 3}));
  // The scheduler outlives the local log, so its entries must go before this test returns; the
  // objects hold a bare pointer to the log.
  scheduler.unscheduleAll();
  a->release();
  b->release();
  c->release();
}
