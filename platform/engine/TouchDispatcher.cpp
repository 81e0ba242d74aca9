/*
 * Turns the host's touch ids and coordinates into Touch objects and offers each to the handler
 * list. handleTouches finds or makes the Touch and passes the batch to dispatch, which notes
 * claims per handler and routes the later phases by them. While dispatch walks the list m_bLocked
 * is set, so adds and removals go to m_pending and are replayed afterwards. Handlers, queued
 * entries, the id map and the running batch each hold references of their own.
 */
#include "platform/engine/TouchDispatcher.h"

#include "platform/engine/EngineLog.h"
#include "platform/engine/Touch.h"
#include "platform/engine/TouchDelegate.h"

namespace engine {

TouchDispatcher::TouchDispatcher() : m_pEvent(new Event()) {}

TouchDispatcher::~TouchDispatcher() {
  // Entries still queued are dropped without being applied; only their references are given back.
  releasePending(m_pending);
  m_bLocked = false;
  doRemoveAll();
  // What is left here are touches that began and got no end; the map holds one reference to each.
  for (auto& e : m_touchesById) e.second->release();
  m_pEvent->release();
}

void TouchDispatcher::addTargetedDelegate(TouchDelegate* delegate, int priority,
                                          bool swallowsTouches) {
  if (!delegate) return;
  if (m_bLocked) {
    queue(Pending::kAdd, delegate, priority, swallowsTouches);
    return;
  }
  // The cast gives null for a delegate that is not an Object. Such a delegate is kept as a bare
  // pointer and must be removed before it is destroyed.
  doAdd(delegate, dynamic_cast<Object*>(delegate), priority, swallowsTouches);
}

void TouchDispatcher::removeDelegate(TouchDelegate* delegate) {
  if (!delegate) return;
  if (m_bLocked) {
    queue(Pending::kRemove, delegate, 0, false);
    return;
  }
  doRemove(delegate);
}

void TouchDispatcher::removeAllDelegates() {
  if (m_bLocked) {
    queue(Pending::kRemoveAll, nullptr, 0, false);
    return;
  }
  doRemoveAll();
}

void TouchDispatcher::queue(Pending::Kind kind, TouchDelegate* delegate, int priority,
                            bool swallows) {
  if (kind != Pending::kAdd) {
    // An add that a later removal undoes is dropped: its delegate may be
    // gone by the time the queue is applied.
    std::vector<Pending> dropped;
    std::vector<Pending> kept;
    for (const Pending& p : m_pending) {
      // With adds of A and B queued, removing A drops only A's add. The removal itself is still
      // queued, since A may also have been registered before the dispatch began.
      bool undone =
          p.kind == Pending::kAdd && (kind == Pending::kRemoveAll || p.delegate == delegate);
      (undone ? dropped : kept).push_back(p);
    }
    m_pending.swap(kept);
    releasePending(dropped);
  }
  Object* object = delegate ? dynamic_cast<Object*>(delegate) : nullptr;
  if (object) object->retain();
  m_pending.push_back({kind, delegate, object, priority, swallows});
}

void TouchDispatcher::releasePending(std::vector<Pending>& pending) {
  // Emptied before the releases: one may run a destructor, and code there that reaches the queue
  // must not change the vector being walked.
  std::vector<Pending> held;
  held.swap(pending);
  for (const Pending& p : held) {
    if (p.object) p.object->release();
  }
}

// The return right after the call matters, as doAdd changes m_handlers and deletes h. The new
// handler starts with no claims, so touches the delegate had claimed no longer reach it. A
// delegate that is not registered is ignored.
void TouchDispatcher::setPriority(int priority, TouchDelegate* delegate) {
  for (Handler* h : m_handlers) {
    if (h->delegate == delegate) {
      addTargetedDelegate(delegate, priority, h->swallows);
      return;
    }
  }
}

// During a dispatch this tells the state before it; queued changes don't count yet.
bool TouchDispatcher::isRegistered(TouchDelegate* delegate) const {
  for (Handler* h : m_handlers) {
    if (h->delegate == delegate) return true;
  }
  return false;
}

void TouchDispatcher::doAdd(TouchDelegate* delegate, Object* object, int priority, bool swallows) {
  // Held before the earlier registration lets go: that may be the last
  // reference.
  if (object) object->retain();
  doRemove(delegate);
  Handler* h = new Handler{delegate, object, priority, swallows, {}};
  // Before the first handler of the same or a higher priority: a later
  // registration goes before earlier ones of its priority.
  size_t index = 0;
  while (index < m_handlers.size() && m_handlers[index]->priority < priority) ++index;
  // With priorities 0, 5, 5 in the list, a new 5 goes in at index 1.
  m_handlers.insert(m_handlers.begin() + static_cast<long>(index), h);
}

void TouchDispatcher::doRemove(TouchDelegate* delegate) {
  for (size_t i = 0; i < m_handlers.size(); ++i) {
    if (m_handlers[i]->delegate == delegate) {
      Handler* h = m_handlers[i];
      // Out of the list before the release, which may destroy the delegate and call back into the
      // dispatcher.
      m_handlers.erase(m_handlers.begin() + static_cast<long>(i));
      if (h->object) h->object->release();
      delete h;
      return;
    }
  }
}

void TouchDispatcher::doRemoveAll() {
  std::vector<Handler*> old;
  old.swap(m_handlers);
  for (Handler* h : old) {
    if (h->object) h->object->release();
    delete h;
  }
}

void TouchDispatcher::dispatch(Phase phase, const std::vector<Touch*>& touches) {
  // A nested call is dropped, not queued: its touches are never delivered.
  if (!m_bDispatchEvents || m_bLocked) {
    if (m_bLocked) engineLog(kLogWarn, "touch dispatch inside a dispatch ignored");
    return;
  }
  m_bLocked = true;
  for (Touch* touch : touches) {
    if (!touch) continue;
    for (Handler* h : m_handlers) {
      if (phase == kTouchBegan) {
        // A claimer that doesn't swallow lets the walk go on, so several handlers can claim one
        // touch.
        if (h->delegate->touchBegan(touch, m_pEvent)) {
          h->claimed.insert(touch);
          if (h->swallows) break;
        }
        continue;
      }
      auto it = h->claimed.find(touch);
      if (it == h->claimed.end()) continue;
      if (phase == kTouchMoved) {
        h->delegate->touchMoved(touch, m_pEvent);
      } else {
        // The claim ends with the touch; its pointer must not stay in the set once the Touch is
        // released.
        h->claimed.erase(it);
        if (phase == kTouchEnded) {
          h->delegate->touchEnded(touch, m_pEvent);
        } else {
          h->delegate->touchCancelled(touch, m_pEvent);
        }
      }
      if (h->swallows) break;
    }
  }
  // Unlocked before the replay, so a removal made by a destructor during it acts at once.
  m_bLocked = false;
  std::vector<Pending> pending;
  pending.swap(m_pending);
  for (const Pending& p : pending) {
    switch (p.kind) {
      case Pending::kAdd:
        doAdd(p.delegate, p.object, p.priority, p.swallows);
        break;
      case Pending::kRemove:
        doRemove(p.delegate);
        break;
      case Pending::kRemoveAll:
        doRemoveAll();
        break;
    }
  }
  // The registrations hold their own references now.
  releasePending(pending);
}

void TouchDispatcher::handleTouches(Phase phase, int count, const int ids[], const float xs[],
                                    const float ys[]) {
  if (count <= 0 || !ids || !xs || !ys) return;
  std::vector<Touch*> touches;
  for (int i = 0; i < count; ++i) {
    auto it = m_touchesById.find(ids[i]);
    Touch* touch = nullptr;
    if (phase == kTouchBegan) {
      if (it != m_touchesById.end()) {  // a lost end: start over
        it->second->release();
        m_touchesById.erase(it);
      }
      touch = new Touch();
      m_touchesById[ids[i]] = touch;
    } else {
      // An id with no began is skipped, so the batch can be shorter than count.
      if (it == m_touchesById.end()) continue;
      touch = it->second;
    }
    touch->setTouchInfo(ids[i], xs[i], ys[i]);
    // This reference carries an ended touch through dispatch, as the map's own is released just
    // below.
    touch->retain();
    touches.push_back(touch);
    if (phase == kTouchEnded || phase == kTouchCancelled) {
      m_touchesById.erase(ids[i]);
      touch->release();
    }
  }
  // The ids are tracked above even when dispatching is off, so a touch that ends meanwhile still
  // leaves the map.
  dispatch(phase, touches);
  for (Touch* t : touches) t->release();
}

void TouchDispatcher::handleTouchesBegin(int count, const int ids[], const float xs[],
                                         const float ys[]) {
  handleTouches(kTouchBegan, count, ids, xs, ys);
}
void TouchDispatcher::handleTouchesMove(int count, const int ids[], const float xs[],
                                        const float ys[]) {
  handleTouches(kTouchMoved, count, ids, xs, ys);
}
void TouchDispatcher::handleTouchesEnd(int count, const int ids[], const float xs[],
                                       const float ys[]) {
  handleTouches(kTouchEnded, count, ids, xs, ys);
}
void TouchDispatcher::handleTouchesCancel(int count, const int ids[], const float xs[],
                                          const float ys[]) {
  handleTouches(kTouchCancelled, count, ids, xs, ys);
}

}  // namespace engine
