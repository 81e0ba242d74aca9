// Targeted touch dispatch. Delegates are served in priority order (lower
// first; at equal priority the later registration first). A new touch is
// offered until a delegate claims it; a claimer that swallows ends the
// walk. Moved, ended and cancelled reach only the claimers. Registrations
// and removals made during a dispatch take effect after it, in the order
// they were made; a queued entry holds its delegate (when it is an engine
// object) until it is applied, and a removal drops the adds of the same
// delegate queued before it. Several touches are delivered one at a time.
#pragma once

#include <map>
#include <set>
#include <cstddef>
#include <vector>

#include "platform/engine/Object.h"

namespace engine {

class Event;
class Touch;
class TouchDelegate;

class TouchDispatcher : public Object {
 public:
  enum Phase { kTouchBegan, kTouchMoved, kTouchEnded, kTouchCancelled };

  TouchDispatcher();
  ~TouchDispatcher() override;

  // A delegate that is also an engine object is retained while registered.
  // Registering a delegate again replaces its earlier registration.
  void addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallowsTouches);
  void removeDelegate(TouchDelegate* delegate);
  void removeAllDelegates();
  // Re-registers the delegate with the new priority (as a new registration).
  void setPriority(int priority, TouchDelegate* delegate);
  bool isRegistered(TouchDelegate* delegate) const;
  unsigned int delegateCount() const { return static_cast<unsigned int>(m_handlers.size()); }

  void setDispatchEvents(bool dispatch) { m_bDispatchEvents = dispatch; }
  bool isDispatchEvents() const { return m_bDispatchEvents; }

  // Delivers the touches of one phase, one touch at a time.
  void dispatch(Phase phase, const std::vector<Touch*>& touches);

  // The host's entry: touches by id with view locations (points, y down).
  // The dispatcher keeps one Touch object per id from began to ended.
  void handleTouchesBegin(int count, const int ids[], const float xs[], const float ys[]);
  void handleTouchesMove(int count, const int ids[], const float xs[], const float ys[]);
  void handleTouchesEnd(int count, const int ids[], const float xs[], const float ys[]);
  void handleTouchesCancel(int count, const int ids[], const float xs[], const float ys[]);

 private:
  struct Handler {
    TouchDelegate* delegate;
    Object* object;  // the delegate as an engine object, retained, or null
    int priority;
    bool swallows;
    std::set<Touch*> claimed;
  };
  struct Pending {
    enum Kind { kAdd, kRemove, kRemoveAll } kind;
    TouchDelegate* delegate;
    Object* object;  // the delegate as an engine object, retained, or null
    int priority;
    bool swallows;
  };

  void queue(Pending::Kind kind, TouchDelegate* delegate, int priority, bool swallows);
  // Releases what the queued entries hold.
  static void releasePending(std::vector<Pending>& pending);
  void doAdd(TouchDelegate* delegate, Object* object, int priority, bool swallows);
  void doRemove(TouchDelegate* delegate);
  void doRemoveAll();
  void handleTouches(Phase phase, int count, const int ids[], const float xs[], const float ys[]);

  std::vector<Handler*> m_handlers;
  std::vector<Pending> m_pending;
  bool m_bLocked = false;
  bool m_bDispatchEvents = true;
  Event* m_pEvent;
  std::map<int, Touch*> m_touchesById;
};

}  // namespace engine
