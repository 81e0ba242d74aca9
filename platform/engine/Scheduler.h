// The per-frame scheduler: member selectors on targets with an interval,
// a repeat count and a delay; per-frame update targets by priority; script
// handlers as schedule callbacks. The frame step takes the delta, so tests
// step frames by hand. Scheduled targets are retained.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/engine/Object.h"

namespace engine {

class Scheduler : public Object {
 public:
  // As a repeat count: call without end.
  static constexpr unsigned int kRepeatForever = 0xfffffffeu;

  Scheduler() = default;
  ~Scheduler() override;

  // One frame. A timer fires at most once per frame; an interval of 0
  // fires every frame.
  void update(float delta) override;

  // repeat: calls after the first one (kRepeatForever: no end). Scheduling
  // a selector that is already scheduled on the target changes its
  // interval only. A new target takes the paused flag; an existing target
  // keeps its own.
  void scheduleSelector(SEL_SCHEDULE selector, Object* target, float interval, unsigned int repeat,
                        float delay, bool paused);
  void scheduleSelector(SEL_SCHEDULE selector, Object* target, float interval, bool paused) {
    scheduleSelector(selector, target, interval, kRepeatForever, 0.f, paused);
  }
  // Safe inside the selector's own call.
  void unscheduleSelector(SEL_SCHEDULE selector, Object* target);
  bool isScheduled(SEL_SCHEDULE selector, Object* target) const;

  // target->update(delta) every frame; lower priorities first, then in the
  // order of scheduling.
  void scheduleUpdateForTarget(Object* target, int priority, bool paused);
  void unscheduleUpdateForTarget(Object* target);

  void unscheduleAllForTarget(Object* target);
  void unscheduleAll();

  void pauseTarget(Object* target);
  void resumeTarget(Object* target);
  bool isTargetPaused(Object* target) const;

  // A script handler called with the delta every interval; returns the
  // entry id (> 0) for unscheduleScriptEntry.
  unsigned int scheduleScriptFunc(int handler, float interval, bool paused);
  void unscheduleScriptEntry(unsigned int entryId);

 private:
  struct Timer {
    SEL_SCHEDULE selector;
    float interval;
    float delay;
    unsigned int repeat;
    unsigned int timesExecuted;
    float elapsed;
    bool useDelay;
    bool removed;
    bool fresh;  // scheduled during this frame's step: waits for the next
  };
  struct TimerTarget {
    Object* target;
    bool paused;
    bool removed;
    std::vector<Timer> timers;
  };
  struct UpdateEntry {
    Object* target;
    int priority;
    bool paused;
    bool removed;
    bool fresh;
  };
  struct ScriptEntry {
    unsigned int id;
    int handler;
    float interval;
    float elapsed;
    bool paused;
    bool removed;
    bool fresh;
  };

  TimerTarget* findTimerTarget(const Object* target) const;
  UpdateEntry* findUpdate(const Object* target);
  void insertUpdate(const UpdateEntry& entry);
  bool advance(Timer& timer, float delta);  // true: fire now
  void purge();

  std::vector<TimerTarget*> m_timerTargets;
  std::vector<UpdateEntry> m_updates;
  std::vector<ScriptEntry> m_scripts;
  std::vector<UpdateEntry> m_updatesAdded;  // scheduled during a step
  unsigned int m_uNextScriptEntry = 1;
  bool m_bUpdating = false;
};

}  // namespace engine
