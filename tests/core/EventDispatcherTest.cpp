// The event bus: posting, formatting, order, handler changes during dispatch,
// posting from several threads.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "qzcore/core/qzEventDispatcher.h"

namespace {

// Drives the global event bus through its whole cycle: events are posted by id or by name, wait in
// a queue, and reach their handlers when processAllEvents runs. Handlers are plain functions with
// a user pointer, through which each test passes the object that collects its results. The bus and
// both event tables outlive the single tests, so initial runs once for the suite and TearDown
// removes the handlers after each test. Handlers may post and unregister while a dispatch is under
// way, and other threads may post during it.
enum : uint32_t { EV_A = 901, EV_B = 902, EV_SLOW = 903 };

// The bus works on this array itself: registered handlers appear in m_vHandlers here, which lets
// the tests inspect and clear them. Only EV_SLOW has a nonzero third value, and it is the one
// event whose delivery waits on the frame count.
EVENT_DEFINE g_TestTable[] = {
    {EV_A, "TEST_A", 0, {}, false},
    {EV_B, "TEST_B", 0, {}, false},
    {EV_SLOW, "TEST_SLOW", 1, {}, false},
};

struct Record {
  std::vector<std::string> log;  // "<tag>:<args joined by |>"
};

std::string join(const EVENT* e) {
  std::string s;
  // The separator goes in front of each argument but the first, so an empty argument stays
  // visible: "x", an empty text and 7 give "x||7".
  for (size_t i = 0; i < e->m_vArgs.size(); ++i) s += (i ? "|" : "") + e->m_vArgs[i];
  return s;
}

void recordA(const EVENT* e, void* ud) {
  static_cast<Record*>(ud)->log.push_back("A:" + join(e));
}
void recordB(const EVENT* e, void* ud) {
  static_cast<Record*>(ud)->log.push_back("B:" + join(e));
}

QZEventDispatcher& bus() {
  return theQZEventDispatcher;
}

class EventBusTest : public ::testing::Test {
 protected:
  // Runs once, ahead of the first test, which is the only moment the bus can be seen without its
  // tables. The outcome is kept in a static flag for a later test to check.
  static void SetUpTestSuite() {
    // The bus knows nothing before initial: posts are dropped.
    bus().pushEvent(QZ_SOCKET_STATE_CHANGE, 3);
    bus().pushEvent(std::string("QZ_SOCKET_STATE_CHANGE"), 3);
    s_droppedBeforeInitial = bus().getQueuedCount() == 0;
    // The count has to match the number of entries in g_TestTable.
    bus().initial(g_TestTable, 3);
  }
  void TearDown() override {
    // Handlers go before the queue is processed. Their user pointers may lead to locals of the
    // test body, which no longer exist here, so leftover events must not reach them.
    for (EVENT_DEFINE& d : g_TestTable) d.m_vHandlers.clear();
    for (int i = 0; i < g_nCoreEventTableCount; ++i) g_CoreEventTable[i].m_vHandlers.clear();
    bus().processAllEvents();
  }
  static bool s_droppedBeforeInitial;
  Record rec;
};
bool EventBusTest::s_droppedBeforeInitial = false;

TEST_F(EventBusTest, PostsBeforeInitialAreDroppedAfterwardsQueued) {
  EXPECT_TRUE(s_droppedBeforeInitial);
  bus().pushEvent(QZ_SOCKET_STATE_CHANGE, 3);
  EXPECT_EQ(bus().getQueuedCount(), 1u);
  bus().registerEventHandler(QZ_SOCKET_STATE_CHANGE, recordA, &rec);
  bus().processAllEvents();
  EXPECT_EQ(rec.log, std::vector<std::string>({"A:3"}));
  bus().unregisterEventHandler(QZ_SOCKET_STATE_CHANGE, recordA, &rec);
}

TEST_F(EventBusTest, ArgumentsAreFormattedAsText) {
  bus().registerEventHandler(EV_A, recordA, &rec);
  bus().pushEvent(EV_A);
  bus().pushEvent(EV_A, -3);
  bus().pushEvent(EV_A, 0.5f);
  bus().pushEvent(EV_A, "x");
  // The cast makes this a text argument, and a null text arrives as an empty one.
  bus().pushEvent(EV_A, static_cast<const char*>(nullptr));
  bus().pushEvent(EV_A, "x", "y");
  bus().pushEvent(EV_A, "x", nullptr, 7);
  bus().pushEvent(EV_A, 1, 2);
  bus().pushEvent(EV_A, 1, 2, 3);
  bus().pushEvent(EV_A, "x", "y", 4, 5);
  bus().pushEvent(EV_A, "x", "y", "z");
  bus().pushEvent(EV_A, std::vector<std::string>{"p", "q", "r", "s", "t"});
  std::string name = "TEST_A";
  bus().pushEvent(name);
  bus().pushEvent(name, 9);
  bus().pushEvent(name, -1.25f);
  bus().pushEvent(name, "n");
  bus().pushEvent(name, "n", "m");
  bus().pushEvent(name, "n", "m", 1);
  bus().pushEvent(name, 6, 7);
  bus().pushEvent(name, "n", "m", 1, 2);
  bus().pushEvent(name, std::vector<std::string>{"l"});
  // Neither of these two posts adds a log entry, so the expected list ends with the post before
  // them.
  bus().pushEvent(9999, 1);                 // unknown id
  bus().pushEvent(std::string("NOPE"), 1);  // unknown name
  bus().processAllEvents();
  EXPECT_EQ(
      rec.log,
      std::vector<std::string>(
          {"A:",          "A:-3",    "A:0.500000", "A:x",     "A:",          "A:x|y",     "A:x||7",
           "A:1|2",       "A:1|2|3", "A:x|y|4|5",  "A:x|y|z", "A:p|q|r|s|t", "A:",        "A:9",
           "A:-1.250000", "A:n",     "A:n|m",      "A:n|m|1", "A:6|7",       "A:n|m|1|2", "A:l"}));
  EXPECT_EQ(bus().getQueuedCount(), 0u);
}

struct Chain {
  Record* rec;
  int posted = 0;
};

void postAgain(const EVENT* e, void* ud) {
  Chain* c = static_cast<Chain*>(ud);
  c->rec->log.push_back("P:" + join(e));
  // Posts on the first call only, so a handler that posts can't keep the queue filled for good.
  if (c->posted++ == 0) theQZEventDispatcher.pushEvent(EV_B, "from handler");
}

TEST_F(EventBusTest, ImmediateEventsInPostingOrderIncludingThoseHandlersPost) {
  Chain chain{&rec};
  bus().registerEventHandler(EV_A, postAgain, &chain);
  bus().registerEventHandler(EV_B, recordB, &rec);
  bus().pushEvent(EV_A, 1);
  bus().pushEvent(EV_B, "same");
  bus().pushEvent(EV_B, "same");  // equal events are not merged
  bus().processAllEvents();
  // The event posted by the handler joins the end of the queue, behind the two already waiting,
  // and is still delivered by the same processAllEvents call.
  EXPECT_EQ(rec.log, std::vector<std::string>({"P:1", "B:same", "B:same", "B:from handler"}));
  EXPECT_EQ(bus().getQueuedCount(), 0u);
}

TEST_F(EventBusTest, DuplicatePairsRunTwiceAndLeaveTogether) {
  bus().registerEventHandler(EV_A, recordA, &rec);
  // The name leads to the same table entry as EV_A, so the same function and user pointer are now
  // stored twice there.
  bus().registerEventHandler(std::string("TEST_A"), recordA, &rec);
  bus().registerEventHandler(EV_A, nullptr, &rec);   // ignored
  bus().registerEventHandler(12345, recordA, &rec);  // unknown: ignored
  bus().pushEvent(EV_A, 1);
  bus().processAllEvents();
  EXPECT_EQ(rec.log.size(), 2u);
  // One call removes both copies, since it matches by function and user pointer.
  bus().unregisterEventHandler(EV_A, recordA, &rec);
  EXPECT_TRUE(g_TestTable[0].m_vHandlers.empty());
  bus().pushEvent(EV_A, 2);
  bus().processAllEvents();
  EXPECT_EQ(rec.log.size(), 2u);
}

// A waiting object that stops listening once its own condition holds, and may
// also drop a later listener.
struct Waiter {
  Record* rec;
  const char* tag;
  int callsLeft;
  Waiter* dropOther = nullptr;
};

void waiterHandler(const EVENT*, void* ud) {
  Waiter* w = static_cast<Waiter*>(ud);
  w->rec->log.push_back(w->tag);
  // Removal needs the same function and user pointer as registration. All waiters share one
  // function, so the pointer alone tells them apart.
  if (w->dropOther)
    theQZEventDispatcher.unregisterEventHandler(QZ_MDP_LOAD_COMPLETE, waiterHandler, w->dropOther);
  if (--w->callsLeft == 0)
    theQZEventDispatcher.unregisterEventHandler(QZ_MDP_LOAD_COMPLETE, waiterHandler, w);
}

TEST_F(EventBusTest, HandlersMayUnregisterThemselvesAndLaterHandlers) {
  Waiter first{&rec, "first", 1};
  Waiter second{&rec, "second", 2};
  Waiter third{&rec, "third", 5};
  Waiter fourth{&rec, "fourth", 5};
  second.dropOther = &fourth;  // drops a handler that comes later in the list
  for (Waiter* w : {&first, &second, &third, &fourth})
    bus().registerEventHandler(QZ_MDP_LOAD_COMPLETE, waiterHandler, w);

  // In this round first goes from 1 call to 0 and removes itself, second goes from 2 to 1 and
  // drops fourth before its turn, and third goes from 5 to 4. Two handlers remain.
  bus().pushEvent(QZ_MDP_LOAD_COMPLETE, 1);
  bus().processAllEvents();
  EXPECT_EQ(rec.log, std::vector<std::string>({"first", "second", "third"}));
  EXPECT_EQ(g_CoreEventTable[QZ_MDP_LOAD_COMPLETE].m_vHandlers.size(), 2u);  // compacted

  rec.log.clear();
  bus().pushEvent(QZ_MDP_LOAD_COMPLETE, 2);
  bus().processAllEvents();
  // Now second reaches 0 and removes itself. Its repeated request to drop fourth finds nothing to
  // remove, so only third is left.
  EXPECT_EQ(rec.log, std::vector<std::string>({"second", "third"}));
  EXPECT_EQ(g_CoreEventTable[QZ_MDP_LOAD_COMPLETE].m_vHandlers.size(), 1u);
}

TEST_F(EventBusTest, ThrottledEventsWaitWithoutAnApplication) {
  bus().registerEventHandler(EV_SLOW, recordA, &rec);
  bus().pushEvent(EV_SLOW, 1);
  bus().processAllEvents();
  bus().processAllEvents();
  EXPECT_TRUE(rec.log.empty());  // the frame count reads 0 without g_pCoreApp
  EXPECT_EQ(bus().getQueuedCount(), 1u);
}

struct Tally {
  // One list for each posting thread, indexed by thread number. There is no lock because handlers
  // run only on the thread that calls processAllEvents.
  std::vector<std::vector<int>> seen = std::vector<std::vector<int>>(4);
};

void tally(const EVENT* e, void* ud) {
  Tally* t = static_cast<Tally*>(ud);
  t->seen[std::stoi(e->m_vArgs[0])].push_back(std::stoi(e->m_vArgs[1]));
}

TEST_F(EventBusTest, PostingFromFourThreads) {
  Tally t;
  bus().registerEventHandler(EV_B, tally, &t);
  const int kPerThread = 2000;
  std::vector<std::thread> threads;
  for (int id = 0; id < 4; ++id) {
    // The id is captured by value, since the loop variable changes while the threads run.
    threads.emplace_back([id] {
      for (int i = 0; i < kPerThread; ++i) theQZEventDispatcher.pushEvent(EV_B, id, i);
    });
  }
  // The main thread dispatches while the others post.
  for (int frames = 0; frames < 50; ++frames) bus().processAllEvents();
  // All posts are in the queue once the threads have joined, so the one processAllEvents call
  // after this delivers whatever the 50 rounds missed.
  for (auto& th : threads) th.join();
  bus().processAllEvents();
  for (int id = 0; id < 4; ++id) {
    // The size is checked first so that the loop below stays within the list.
    ASSERT_EQ(t.seen[id].size(), static_cast<size_t>(kPerThread)) << id;
    for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(t.seen[id][i], i);  // per-thread order kept
  }
}

}  // namespace
