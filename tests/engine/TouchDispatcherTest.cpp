// Targeted touch dispatch: order, claims and swallowing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Director.h"
#include "platform/engine/Touch.h"
#include "platform/engine/TouchDelegate.h"
#include "platform/engine/TouchDispatcher.h"

using namespace engine;

namespace {

// Writes each callback into a log that all recorders of a test share, so one vector shows the
// order across delegates. The log is borrowed and must outlive the callbacks. A new recorder
// starts with one reference, owned by the test until it calls release().
struct Recorder : Object, TouchDelegate {
  Recorder(std::string name, bool claims, std::vector<std::string>* log)
      : m_name(std::move(name)), m_claims(claims), m_log(log) {}
  // The flag is written from the destructor, so the bool it points to must outlive the recorder.
  ~Recorder() override {
    if (destroyed) *destroyed = true;
  }
  // The entry is logged before the hook runs, so it precedes whatever the hook triggers. The claim
  // is the fixed m_claims, whatever the hook changes.
  bool touchBegan(Touch* t, Event*) override {
    note("began", t);
    if (onBegan) onBegan();
    return m_claims;
  }
  void touchMoved(Touch* t, Event*) override { note("moved", t); }
  void touchEnded(Touch* t, Event*) override { note("ended", t); }
  void touchCancelled(Touch* t, Event*) override { note("cancelled", t); }
  void note(const char* what, Touch* t) {
    // Touch 0 adds no number: "A:began" for touch 0, "A:began1" for touch 1.
    m_log->push_back(m_name + ":" + what + (t->getID() ? std::to_string(t->getID()) : ""));
  }
  std::string m_name;
  bool m_claims;
  std::vector<std::string>* m_log;
  std::function<void()> onBegan;
  bool* destroyed = nullptr;
};

struct Spec {
  const char* name;
  int priority;
  bool swallows;
  bool claims;
};

// Begin, move and end at one fixed point. The position does not matter because recorders claim by
// their flag, not by where the touch lands.
void touchOnce(TouchDispatcher& d, int id) {
  float x = 10, y = 10;
  d.handleTouchesBegin(1, &id, &x, &y);
  d.handleTouchesMove(1, &id, &x, &y);
  d.handleTouchesEnd(1, &id, &x, &y);
}

}  // namespace

TEST(TouchDispatcherTest, OrderClaimsAndSwallowing) {
  struct Case {
    const char* title;
    // The order counts where priorities tie: A then B, both at 0, gives B the touch first.
    std::vector<Spec> delegates;  // in registration order
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"lower priority first",
       {{"A", 0, true, true}, {"B", -10, true, true}},
       {"B:began", "B:moved", "B:ended"}},
      {"equal priority: the later registration first",
       {{"A", 0, true, true}, {"B", 0, true, true}},
       {"B:began", "B:moved", "B:ended"}},
      {"a claimer that does not swallow lets the walk go on",
       {{"A", -1, false, true}, {"B", 0, true, true}, {"C", 1, true, true}},
       {"A:began", "B:began", "A:moved", "B:moved", "A:ended", "B:ended"}},
      {"offered until claimed; only claimers follow",
       {{"A", -1, true, false}, {"B", 0, true, true}},
       {"A:began", "B:began", "B:moved", "B:ended"}},
      {"nobody claims", {{"A", 0, true, false}, {"B", 1, false, false}}, {"A:began", "B:began"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    TouchDispatcher dispatcher;
    std::vector<std::string> log;
    std::vector<Recorder*> recorders;
    for (const Spec& s : c.delegates) {
      Recorder* r = new Recorder(s.name, s.claims, &log);
      dispatcher.addTargetedDelegate(r, s.priority, s.swallows);
      r->release();  // the dispatcher keeps it
      recorders.push_back(r);
    }
    touchOnce(dispatcher, 0);
    EXPECT_EQ(log, c.expected);
    // The recorders point into log, which is destroyed before the dispatcher because it was
    // declared later, so they are dropped while it still exists.
    dispatcher.removeAllDelegates();
  }
}

TEST(TouchDispatcherTest, ChangesDuringADispatchTakeEffectAfterIt) {
  TouchDispatcher dispatcher;
  std::vector<std::string> log;
  // The test keeps its own reference to all three until the end, so removing b cannot destroy it
  // and the later isRegistered(b) gets a live object.
  Recorder* a = new Recorder("A", false, &log);
  Recorder* b = new Recorder("B", true, &log);
  Recorder* late = new Recorder("L", true, &log);
  dispatcher.addTargetedDelegate(a, 0, true);
  dispatcher.addTargetedDelegate(b, 1, true);
  // A declines the touch, so the walk goes on from priority 0 to B at 1 after this hook has queued
  // both changes.
  a->onBegan = [&] {
    dispatcher.removeDelegate(b);  // b still sees this began
    dispatcher.addTargetedDelegate(late, -5, true);
  };
  touchOnce(dispatcher, 0);
  // B claims the touch but gets no move or end, because its removal is applied once the begin is
  // done. L joins too late to be offered this touch.
  EXPECT_EQ(log, (std::vector<std::string>{"A:began", "B:began"}));
  EXPECT_FALSE(dispatcher.isRegistered(b));
  a->onBegan = nullptr;
  log.clear();
  touchOnce(dispatcher, 0);
  // L at -5 now comes before A at 0, claims and swallows, so A is not even asked.
  EXPECT_EQ(log, (std::vector<std::string>{"L:began", "L:moved", "L:ended"}));
  dispatcher.removeAllDelegates();
  a->release();
  b->release();
  late->release();
}

// What a handler queues during a dispatch is held until it is applied: a
// delegate added and removed again (and let go of) is never touched after
// the dispatch, one only added stays registered and alive.
TEST(TouchDispatcherTest, QueuedChangesHoldTheirDelegates) {
  TouchDispatcher dispatcher;
  std::vector<std::string> log;
  Recorder* a = new Recorder("A", false, &log);
  dispatcher.addTargetedDelegate(a, 0, true);
  bool gone = false, keptGone = false;
  Recorder* kept = nullptr;
  TouchDelegate* plain = nullptr;
  a->onBegan = [&] {
    Recorder* popup = new Recorder("P", true, &log);
    // Set before the popup can be released, so that its destruction cannot go unnoticed.
    popup->destroyed = &gone;
    dispatcher.addTargetedDelegate(popup, -1, true);
    dispatcher.removeDelegate(popup);
    popup->release();
    EXPECT_FALSE(gone);  // the queued entries hold it
    kept = new Recorder("K", true, &log);
    kept->destroyed = &keptGone;
    dispatcher.addTargetedDelegate(kept, -2, true);
    kept->release();
    // A delegate that is not an engine object cannot be held: its queued
    // add goes with its removal.
    plain = new TouchDelegate();
    dispatcher.addTargetedDelegate(plain, -3, true);
    dispatcher.removeDelegate(plain);
    delete plain;
  };
  touchOnce(dispatcher, 0);
  // Applying the queue also drops the references it held, and those were the popup's last.
  EXPECT_TRUE(gone);
  EXPECT_FALSE(keptGone);
  EXPECT_TRUE(dispatcher.isRegistered(kept));
  // The object is already deleted, so its address may be compared but must not be dereferenced.
  EXPECT_FALSE(dispatcher.isRegistered(plain));
  // These are a and kept; the popup and the plain delegate leave no entry.
  EXPECT_EQ(dispatcher.delegateCount(), 2u);
  // A removal followed by an add in one dispatch registers the delegate.
  a->onBegan = [&] {
    dispatcher.removeDelegate(kept);
    dispatcher.addTargetedDelegate(kept, 5, true);
  };
  touchOnce(dispatcher, 0);
  EXPECT_TRUE(dispatcher.isRegistered(kept));
  // Outside a dispatch, a new priority for a delegate only the dispatcher
  // holds keeps it alive.
  dispatcher.setPriority(7, kept);
  EXPECT_FALSE(keptGone);
  EXPECT_TRUE(dispatcher.isRegistered(kept));
  a->onBegan = nullptr;
  // Drops the last reference to kept, whose destructor writes keptGone. This has to happen while
  // that local is still in scope.
  dispatcher.removeAllDelegates();
  EXPECT_TRUE(keptGone);
  a->release();
}

TEST(TouchDispatcherTest, SeveralTouchesOneAtATime) {
  TouchDispatcher dispatcher;
  std::vector<std::string> log;
  Recorder* a = new Recorder("A", true, &log);
  dispatcher.addTargetedDelegate(a, 0, false);
  // Both IDs are nonzero, so the log can tell the two touches apart.
  int ids[2] = {1, 2};
  float xs[2] = {5, 50}, ys[2] = {5, 50};
  dispatcher.handleTouchesBegin(2, ids, xs, ys);
  // Passes a count of one with pointers to the second elements, so just touch 2 is cancelled.
  dispatcher.handleTouchesCancel(1, &ids[1], &xs[1], &ys[1]);
  dispatcher.handleTouchesEnd(2, ids, xs, ys);  // touch 2 is already over
  EXPECT_EQ(log, (std::vector<std::string>{"A:began1", "A:began2", "A:cancelled2", "A:ended1"}));
  dispatcher.removeAllDelegates();
  a->release();
}

TEST(TouchDispatcherTest, TouchLocationsInSceneCoordinates) {
  Touch* touch = new Touch();
  touch->setTouchInfo(3, 10, 40);
  // The second call for the same touch moves it: the first point stays as the start and becomes
  // the previous point for the delta.
  touch->setTouchInfo(3, 30, 20);
  float h = Director::sharedDirector()->getWinSize().height;
  EXPECT_EQ(touch->getLocation(), Point(30, h - 20));
  EXPECT_EQ(touch->getStartLocation(), Point(10, h - 40));
  // The y axis is flipped: (h - 20) - (h - 40) = 20, although the view's y went down from 40 to
  // 20.
  EXPECT_EQ(touch->getDelta(), Point(20, 20));
  EXPECT_EQ(touch->getLocationInView(), Point(30, 20));
  touch->release();
}
