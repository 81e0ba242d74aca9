/*
 * Steps three lists per frame: update targets by priority, then selector timers, then script
 * handlers. Callbacks may schedule and unschedule while a list is being walked, so removal only
 * sets a flag, and additions are marked fresh or parked in m_updatesAdded. purge applies both, at
 * the end of the step or at once when no step is running. A target is retained once for its timer
 * record and once for its update entry, and purge gives each reference back when that record goes.
 */
#include "platform/engine/Scheduler.h"

#include "platform/engine/EngineLog.h"
#include "platform/engine/ScriptEngineProtocol.h"

namespace engine {

namespace {
// Sums of frame deltas drift below the exact interval; this much counts as
// reached.
constexpr float kTimeSlack = 1e-5f;
}  // namespace

Scheduler::~Scheduler() {
  // purge returns early while this is set, which would leave the targets retained.
  m_bUpdating = false;
  unscheduleAll();
}

// Also returns a record already flagged removed, so that scheduleSelector can revive it; other
// callers check the flag where it matters.
Scheduler::TimerTarget* Scheduler::findTimerTarget(const Object* target) const {
  for (TimerTarget* tt : m_timerTargets) {
    if (tt->target == target) return tt;
  }
  return nullptr;
}

// Searches both lists, since a target scheduled during a step waits in m_updatesAdded. The pointer
// is valid only until either vector changes.
Scheduler::UpdateEntry* Scheduler::findUpdate(const Object* target) {
  for (UpdateEntry& e : m_updates) {
    if (e.target == target && !e.removed) return &e;
  }
  for (UpdateEntry& e : m_updatesAdded) {
    if (e.target == target && !e.removed) return &e;
  }
  return nullptr;
}

void Scheduler::insertUpdate(const UpdateEntry& entry) {
  // Walking back from the end puts equal priorities in scheduling order: a new 0 in {0, 0, 5} goes
  // in at index 2.
  size_t index = m_updates.size();
  while (index > 0 && m_updates[index - 1].priority > entry.priority) --index;
  m_updates.insert(m_updates.begin() + static_cast<long>(index), entry);
}

bool Scheduler::advance(Timer& timer, float delta) {
  timer.elapsed += delta;
  // The delay stands in for the first interval: with delay 0.5 and interval 1, calls come at 0.5,
  // 1.5, 2.5.
  if (timer.useDelay) {
    if (timer.elapsed + kTimeSlack < timer.delay) return false;
    timer.useDelay = false;
    timer.elapsed -= timer.delay;
    if (timer.elapsed < 0.f || timer.elapsed + kTimeSlack >= timer.interval) timer.elapsed = 0.f;
    return true;
  }
  if (timer.elapsed + kTimeSlack < timer.interval) return false;
  // The remainder carries over: with interval 0.5 and frames of 0.3, the timer fires at 0.6 and
  // keeps 0.1. A single frame of 1.7 would leave 1.2, which is reset to 0. The result is slightly
  // negative when the slack let the timer fire early, and that becomes 0 too.
  timer.elapsed -= timer.interval;
  // At most one call per frame: a backlog is dropped.
  if (timer.elapsed < 0.f || timer.elapsed + kTimeSlack >= timer.interval) timer.elapsed = 0.f;
  return true;
}

void Scheduler::update(float delta) {
  // An update call made from inside a callback is ignored.
  if (m_bUpdating) return;
  m_bUpdating = true;

  for (size_t i = 0; i < m_updates.size(); ++i) {
    // Flags are read when the entry's turn comes, so a target paused or unscheduled by an earlier
    // one is skipped in this same frame. Its reference lasts until purge, so the pointer stays
    // valid.
    UpdateEntry e = m_updates[i];
    if (!e.removed && !e.paused) e.target->update(delta);
  }

  for (size_t t = 0; t < m_timerTargets.size(); ++t) {
    TimerTarget* tt = m_timerTargets[t];
    for (size_t k = 0; k < tt->timers.size(); ++k) {
      // Tested before every timer because the previous callback may have paused or unscheduled its
      // own target.
      if (tt->removed || tt->paused) break;
      Timer& timer = tt->timers[k];
      if (timer.removed || timer.fresh || !advance(timer, delta)) continue;
      // Copied because the callback can grow tt->timers and leave the timer reference dangling;
      // nothing reads timer after the call.
      SEL_SCHEDULE selector = timer.selector;
      // With repeat 2 the count before each call is 0, 1, 2, so the third call is the last. The
      // flag is set before calling, so a callback that schedules the same selector again gets a
      // new timer.
      if (timer.repeat != kRepeatForever && timer.timesExecuted++ >= timer.repeat) {
        timer.removed = true;  // this is the last call
      }
      (tt->target->*selector)(delta);  // may change tt->timers
    }
  }

  for (size_t i = 0; i < m_scripts.size(); ++i) {
    ScriptEntry& e = m_scripts[i];
    if (e.removed || e.paused || e.fresh) continue;
    e.elapsed += delta;
    if (e.elapsed + kTimeSlack < e.interval) continue;
    e.elapsed -= e.interval;
    if (e.elapsed < 0.f || e.elapsed + kTimeSlack >= e.interval) e.elapsed = 0.f;
    // Copied for the same reason: the script may schedule another handler and reallocate
    // m_scripts.
    int handler = e.handler;
    if (ScriptEngineProtocol* script = ScriptEngineManager::getScriptEngine()) {
      script->executeSchedule(handler, delta);
    }
  }

  m_bUpdating = false;
  purge();
}

void Scheduler::purge() {
  if (m_bUpdating) return;
  std::vector<Object*> toRelease;

  for (size_t t = 0; t < m_timerTargets.size();) {
    TimerTarget* tt = m_timerTargets[t];
    std::vector<Timer> kept;
    for (Timer& timer : tt->timers) {
      if (!timer.removed && !tt->removed) {
        timer.fresh = false;
        kept.push_back(timer);
      }
    }
    tt->timers.swap(kept);
    // The record goes with its last timer, and the target's timer reference with it.
    if (tt->timers.empty()) {
      toRelease.push_back(tt->target);
      delete tt;
      m_timerTargets.erase(m_timerTargets.begin() + static_cast<long>(t));
    } else {
      ++t;
    }
  }

  for (size_t i = 0; i < m_updates.size();) {
    if (m_updates[i].removed) {
      toRelease.push_back(m_updates[i].target);
      m_updates.erase(m_updates.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  // Merging waits until here so that m_updates does not shift under the update loop. An entry
  // scheduled and unscheduled within one step never joins the list but still owes its reference.
  std::vector<UpdateEntry> added;
  added.swap(m_updatesAdded);
  for (UpdateEntry& e : added) {
    if (e.removed) {
      toRelease.push_back(e.target);
    } else {
      e.fresh = false;
      insertUpdate(e);
    }
  }

  for (size_t i = 0; i < m_scripts.size();) {
    if (m_scripts[i].removed) {
      m_scripts.erase(m_scripts.begin() + static_cast<long>(i));
    } else {
      m_scripts[i].fresh = false;
      ++i;
    }
  }

  // Last: a release may destroy a target whose destructor unschedules.
  for (Object* o : toRelease) o->release();
}

void Scheduler::scheduleSelector(SEL_SCHEDULE selector, Object* target, float interval,
                                 unsigned int repeat, float delay, bool paused) {
  if (!selector || !target) {
    engineLog(kLogError, "scheduleSelector: no selector or no target");
    return;
  }
  if (interval < 0.f) interval = 0.f;
  TimerTarget* tt = findTimerTarget(target);
  // One reference covers all selectors of the target.
  if (!tt) {
    target->retain();
    tt = new TimerTarget{target, paused, false, {}};
    m_timerTargets.push_back(tt);
  } else if (tt->removed) {
    tt->removed = false;  // unscheduled earlier in this step: starts over
    tt->paused = paused;
  }
  for (Timer& timer : tt->timers) {
    if (timer.selector == selector && !timer.removed) {
      timer.interval = interval;
      return;
    }
  }
  // A timer added during a step is fresh; otherwise the running loop could reach it and fire it in
  // the frame that created it.
  tt->timers.push_back(
      Timer{selector, interval, delay, repeat, 0, 0.f, delay > 0.f, false, m_bUpdating});
}

void Scheduler::unscheduleSelector(SEL_SCHEDULE selector, Object* target) {
  TimerTarget* tt = findTimerTarget(target);
  if (!tt || !selector) return;
  for (Timer& timer : tt->timers) {
    if (timer.selector == selector) timer.removed = true;
  }
  // Outside a step this can drop the last reference, so the target may no longer exist afterwards.
  purge();
}

bool Scheduler::isScheduled(SEL_SCHEDULE selector, Object* target) const {
  TimerTarget* tt = findTimerTarget(target);
  if (!tt || tt->removed) return false;
  for (const Timer& timer : tt->timers) {
    if (timer.selector == selector && !timer.removed) return true;
  }
  return false;
}

void Scheduler::scheduleUpdateForTarget(Object* target, int priority, bool paused) {
  if (!target) return;
  // A second call changes nothing: the first priority and paused flag stay.
  if (findUpdate(target)) return;
  target->retain();
  UpdateEntry e{target, priority, paused, false, m_bUpdating};
  if (m_bUpdating) {
    m_updatesAdded.push_back(e);
  } else {
    insertUpdate(e);
  }
}

void Scheduler::unscheduleUpdateForTarget(Object* target) {
  if (UpdateEntry* e = findUpdate(target)) {
    e->removed = true;
    purge();
  }
}

void Scheduler::unscheduleAllForTarget(Object* target) {
  if (!target) return;
  TimerTarget* tt = findTimerTarget(target);
  UpdateEntry* e = findUpdate(target);
  // Nothing of this target is scheduled: nothing to purge (every node's
  // cleanup comes here).
  if (!tt && !e) return;
  if (tt) {
    tt->removed = true;
    for (Timer& timer : tt->timers) timer.removed = true;
  }
  if (e) e->removed = true;
  purge();
}

void Scheduler::unscheduleAll() {
  for (TimerTarget* tt : m_timerTargets) {
    tt->removed = true;
    for (Timer& timer : tt->timers) timer.removed = true;
  }
  for (UpdateEntry& e : m_updates) e.removed = true;
  for (UpdateEntry& e : m_updatesAdded) e.removed = true;
  for (ScriptEntry& e : m_scripts) e.removed = true;
  purge();
}

// The flag lives in the records, so pausing a target with nothing scheduled is not remembered for
// later scheduling.
void Scheduler::pauseTarget(Object* target) {
  if (TimerTarget* tt = findTimerTarget(target)) tt->paused = true;
  if (UpdateEntry* e = findUpdate(target)) e->paused = true;
}

void Scheduler::resumeTarget(Object* target) {
  if (TimerTarget* tt = findTimerTarget(target)) tt->paused = false;
  if (UpdateEntry* e = findUpdate(target)) e->paused = false;
}

bool Scheduler::isTargetPaused(Object* target) const {
  // The timer record answers first; the update entry is consulted only when there is none.
  if (TimerTarget* tt = findTimerTarget(target)) return tt->paused;
  for (const UpdateEntry& e : m_updates) {
    if (e.target == target && !e.removed) return e.paused;
  }
  for (const UpdateEntry& e : m_updatesAdded) {
    if (e.target == target && !e.removed) return e.paused;
  }
  return false;
}

unsigned int Scheduler::scheduleScriptFunc(int handler, float interval, bool paused) {
  if (handler == 0) return 0;
  unsigned int id = m_uNextScriptEntry++;
  // Skips 0 after a wrap, as 0 is the result for a refused handler.
  if (m_uNextScriptEntry == 0) m_uNextScriptEntry = 1;
  m_scripts.push_back(
      ScriptEntry{id, handler, interval < 0.f ? 0.f : interval, 0.f, paused, false, m_bUpdating});
  return id;
}

void Scheduler::unscheduleScriptEntry(unsigned int entryId) {
  for (ScriptEntry& e : m_scripts) {
    // An unknown id matches nothing and is harmless.
    if (e.id == entryId) e.removed = true;
  }
  purge();
}

}  // namespace engine
