/*
 * Builds actions out of other actions and passes the parent's time on to them. Sequence, Spawn and
 * Repeat work out each child's progress from their own and call the child's update directly, so a
 * child's step and elapsed time play no part. RepeatForever instead steps its inner action, whose
 * own clock tells when a round is over. Children are retained until the parent is destroyed, and
 * each start of a child is paired with a stop, which the parents track so that finished children
 * are not stopped again.
 */
#include "platform/engine/ActionCombinations.h"

#include <algorithm>
#include <cstdarg>

#include "platform/engine/Array.h"
#include "platform/engine/EngineLog.h"

namespace engine {

namespace {

// Reads arguments until a null pointer, so the caller must end the list with one. A null first
// argument gives an empty list, which makes create return null.
std::vector<FiniteTimeAction*> collect(FiniteTimeAction* first, va_list args) {
  std::vector<FiniteTimeAction*> list;
  for (FiniteTimeAction* a = first; a; a = va_arg(args, FiniteTimeAction*)) list.push_back(a);
  return list;
}

std::vector<FiniteTimeAction*> fromArray(Array* actions) {
  std::vector<FiniteTimeAction*> list;
  if (!actions) return list;
  for (Object* o : *actions) {
    // Entries that are not finite-time actions, a RepeatForever for instance, are left out without
    // a message.
    if (FiniteTimeAction* a = dynamic_cast<FiniteTimeAction*>(o)) list.push_back(a);
  }
  return list;
}

// The result is autoreleased, so a caller that keeps it must retain it. A failed init deletes the
// object directly, as it has not reached the pool yet.
template <typename T>
T* build(const std::vector<FiniteTimeAction*>& list) {
  T* action = new T();
  if (action->initWithActions(list)) {
    action->autorelease();
    return action;
  }
  delete action;
  return nullptr;
}

void releaseAll(std::vector<FiniteTimeAction*>& list) {
  for (FiniteTimeAction* a : list) a->release();
  list.clear();
}

}  // namespace

// ---- sequence -------------------------------------------------------------

Sequence::~Sequence() {
  releaseAll(m_actions);
}

Sequence* Sequence::create(FiniteTimeAction* first, ...) {
  va_list args;
  va_start(args, first);
  std::vector<FiniteTimeAction*> list = collect(first, args);
  va_end(args);
  return build<Sequence>(list);
}

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
  // A null here would otherwise end up in the list and be dereferenced by initWithActions.
  if (!first || !second) return nullptr;
  return build<Sequence>({first, second});
}

Sequence* Sequence::create(Array* actions) {
  return build<Sequence>(fromArray(actions));
}

// Stores running end times: durations 1, 0 and 2 give ends 1, 1 and 3, and a total of 3. An action
// listed twice is retained twice, matching the release per entry in the destructor.
bool Sequence::initWithActions(const std::vector<FiniteTimeAction*>& actions) {
  if (actions.empty()) {
    engineLog(kLogError, "Sequence: no actions");
    return false;
  }
  float end = 0.f;
  for (FiniteTimeAction* a : actions) {
    a->retain();
    m_actions.push_back(a);
    end += a->getDuration();
    m_ends.push_back(end);
  }
  ActionInterval::initWithDuration(end);
  return true;
}

// No child is started here. Each starts in update when its turn comes, so it reads the node's
// state as the previous child left it.
void Sequence::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  m_uNext = 0;
  m_bNextStarted = false;
}

void Sequence::stop() {
  // Earlier children were stopped in update and later ones never started, so at most one needs
  // stopping. Moving m_uNext to the end makes a later update do nothing.
  if (m_uNext < m_actions.size() && m_bNextStarted) m_actions[m_uNext]->stop();
  m_uNext = m_actions.size();
  ActionInterval::stop();
}

// Loops because one long frame may finish several children. With durations 1, 0 and 2, a jump to t
// = 0.5 gives now = 1.5: the first two are started if need be, updated with 1 and stopped, and the
// third starts and gets (1.5 - 1) / 2 = 0.25.
void Sequence::update(float t) {
  float now = t >= 1.f ? m_ends.back() : t * m_fDuration;
  while (m_uNext < m_actions.size()) {
    FiniteTimeAction* a = m_actions[m_uNext];
    float start = m_ends[m_uNext] - a->getDuration();
    if (now < start && !(t >= 1.f)) break;
    if (!m_bNextStarted) {
      a->startWithTarget(m_pTarget);
      m_bNextStarted = true;
    }
    // At t = 1 every remaining child is finished, whatever rounding did to the summed end times.
    if (now >= m_ends[m_uNext] || t >= 1.f) {
      a->update(1.f);
      a->stop();
      ++m_uNext;
      m_bNextStarted = false;
      continue;
    }
    float span = a->getDuration();
    a->update(span > 0.f ? (now - start) / span : 1.f);
    break;
  }
}

// ---- spawn ---------------------------------------------------------------

Spawn::~Spawn() {
  releaseAll(m_actions);
}

Spawn* Spawn::create(FiniteTimeAction* first, ...) {
  va_list args;
  va_start(args, first);
  std::vector<FiniteTimeAction*> list = collect(first, args);
  va_end(args);
  return build<Spawn>(list);
}

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
  if (!first || !second) return nullptr;
  return build<Spawn>({first, second});
}

Spawn* Spawn::create(Array* actions) {
  return build<Spawn>(fromArray(actions));
}

bool Spawn::initWithActions(const std::vector<FiniteTimeAction*>& actions) {
  if (actions.empty()) {
    engineLog(kLogError, "Spawn: no actions");
    return false;
  }
  float longest = 0.f;
  for (FiniteTimeAction* a : actions) {
    a->retain();
    m_actions.push_back(a);
    longest = std::max(longest, a->getDuration());
  }
  ActionInterval::initWithDuration(longest);
  return true;
}

// All children start together, so they all read the node's state from before any of them changes
// it. This also sizes m_done, which update indexes without a check.
void Spawn::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  m_done.assign(m_actions.size(), false);
  for (FiniteTimeAction* a : m_actions) a->startWithTarget(target);
}

void Spawn::stop() {
  for (size_t i = 0; i < m_actions.size(); ++i) {
    // Before the first start m_done is empty, so the size test keeps children that never started
    // from being stopped.
    if (i < m_done.size() && !m_done[i]) m_actions[i]->stop();
  }
  m_done.assign(m_actions.size(), true);
  ActionInterval::stop();
}

void Spawn::update(float t) {
  float now = t * m_fDuration;
  for (size_t i = 0; i < m_actions.size(); ++i) {
    if (m_done[i]) continue;
    FiniteTimeAction* a = m_actions[i];
    float span = a->getDuration();
    // With durations 1 and 4, t = 0.5 gives now = 2: the shorter child is finished with 1 and the
    // longer gets 0.5. A child without duration finishes on the first update.
    float local = (span > 0.f && t < 1.f) ? std::min(1.f, now / span) : 1.f;
    a->update(local);
    if (local >= 1.f) {
      a->stop();
      m_done[i] = true;
    }
  }
}

// ---- repeat ---------------------------------------------------------------

Repeat::~Repeat() {
  safeRelease(m_pInner);
}

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
  if (!action) return nullptr;
  Repeat* r = new Repeat();
  action->retain();
  r->m_pInner = action;
  // A count of 0 runs the action once.
  r->m_uTimes = times > 0 ? times : 1;
  r->ActionInterval::initWithDuration(action->getDuration() * static_cast<float>(r->m_uTimes));
  r->autorelease();
  return r;
}

void Repeat::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  m_uDone = 0;
  m_pInner->startWithTarget(target);
}

void Repeat::stop() {
  if (m_uDone < m_uTimes) m_pInner->stop();
  m_uDone = m_uTimes;
  ActionInterval::stop();
}

// Counts time in rounds: 3 times at t = 0.5 gives now = 1.5, so one round is complete and the
// inner action gets 0.5. Rounds skipped by a long frame are still each finished with 1, and the
// inner action is not restarted after the last.
void Repeat::update(float t) {
  float now = t >= 1.f ? static_cast<float>(m_uTimes) : t * static_cast<float>(m_uTimes);
  while (m_uDone < m_uTimes && now >= static_cast<float>(m_uDone + 1)) {
    m_pInner->update(1.f);
    m_pInner->stop();
    ++m_uDone;
    if (m_uDone < m_uTimes) m_pInner->startWithTarget(m_pTarget);
  }
  if (m_uDone < m_uTimes) m_pInner->update(now - static_cast<float>(m_uDone));
}

// ---- repeat forever -----------------------------------------------------------

RepeatForever::~RepeatForever() {
  safeRelease(m_pInner);
}

RepeatForever* RepeatForever::create(ActionInterval* action) {
  if (!action) return nullptr;
  RepeatForever* r = new RepeatForever();
  action->retain();
  r->m_pInner = action;
  r->autorelease();
  return r;
}

void RepeatForever::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  m_pInner->startWithTarget(target);
}

void RepeatForever::stop() {
  m_pInner->stop();
  Action::stop();
}

void RepeatForever::step(float delta) {
  m_pInner->step(delta);
  // The inner step may have led to a call of stop, which clears m_pTarget; then no new round
  // begins.
  if (m_pInner->isDone() && m_pTarget) {
    // The time past the end is carried over so that rounds do not drift: an inner action of 1 s at
    // 1.02 s begins its next round at 0.02 s. At most one round is restarted per step.
    float over = m_pInner->getElapsed() - m_pInner->getDuration();
    m_pInner->stop();
    m_pInner->startWithTarget(m_pTarget);
    m_pInner->step(0.f);  // the first step of a round applies its start
    m_pInner->step(over);
  }
}

}  // namespace engine
