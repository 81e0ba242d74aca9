// Reference counting, the autorelease pool and the retaining containers.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/engine/Array.h"
#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/Dictionary.h"
#include "platform/engine/Director.h"
#include "platform/engine/Number.h"
#include "platform/engine/String.h"

using namespace engine;

namespace {

// Counts destructions so tests see exactly when an object goes.
struct Tracked : Object {
  // The counter is borrowed and must outlive the object. Several objects may share one, so a test
  // reads the total.
  explicit Tracked(int* deaths) : m_deaths(deaths) {}
  ~Tracked() override { ++*m_deaths; }
  int* m_deaths;
};

// A step of zero seconds moves no time forward. The tests need it because the pool is drained at
// the end of this call.
void endFrame() {
  Director::sharedDirector()->mainLoop(0.f);
}

}  // namespace

TEST(ObjectTest, AutoreleasedObjectLivesUntilTheEndOfTheFrame) {
  int deaths = 0;
  Tracked* kept = new Tracked(&deaths);
  kept->autorelease();
  // The count is now 2: the pool will give back the one from new, and this one stays until the
  // release() at the end.
  kept->retain();  // an owner keeps it
  Tracked* dropped = new Tracked(&deaths);
  dropped->autorelease();
  EXPECT_EQ(deaths, 0);
  EXPECT_TRUE(AutoreleasePool::sharedPool()->contains(dropped));

  endFrame();
  EXPECT_EQ(deaths, 1);  // only the unowned one
  EXPECT_EQ(kept->retainCount(), 1u);
  endFrame();
  EXPECT_EQ(deaths, 1);  // a second frame does not release again
  kept->release();
  EXPECT_EQ(deaths, 2);
}

TEST(ObjectTest, AutoreleaseDuringTheDrainWaitsForTheNextFrame) {
  int deaths = 0;
  struct Chain : Tracked {
    using Tracked::Tracked;
    // Runs while the pool is being drained. The body comes before the destructor of Tracked, so
    // m_deaths is still valid here and the new object is pooled before the first death is counted.
    ~Chain() override { (new Tracked(m_deaths))->autorelease(); }
  };
  (new Chain(&deaths))->autorelease();
  // This drain destroys the Chain and leaves the object pooled meanwhile, so deaths is 1 now and 2
  // after the next frame.
  endFrame();
  EXPECT_EQ(deaths, 1);
  endFrame();
  EXPECT_EQ(deaths, 2);
}

TEST(ObjectTest, UniqueIdsAndNoScriptValueAtStart) {
  Object a, b;
  EXPECT_NE(a.getID(), 0u);
  EXPECT_NE(a.getID(), b.getID());
  // 0 stands for "never handed to a script"; pushing an object to Lua makes it nonzero.
  EXPECT_EQ(a.m_nLuaID, 0);
}

TEST(ObjectTest, CountsStayExactUnderFourThreads) {
  int deaths = 0;
  Tracked* shared = new Tracked(&deaths);
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t) {
    workers.emplace_back([shared] {
      for (int i = 0; i < 100000; ++i) {
        // Each pair cancels out, so a single lost update among the 400000 pairs would show as a
        // wrong final count or an early death.
        shared->retain();
        shared->release();
      }
      shared->retain();  // each worker ends up holding one
    });
  }
  for (auto& w : workers) w.join();
  // One reference from new plus one left by each of the four workers.
  EXPECT_EQ(shared->retainCount(), 5u);
  std::vector<std::thread> releasers;
  // Four releases take the count from 5 to 1, so no worker destroys the object; the last release
  // below does.
  for (int t = 0; t < 4; ++t) releasers.emplace_back([shared] { shared->release(); });
  for (auto& r : releasers) r.join();
  EXPECT_EQ(deaths, 0);
  shared->release();
  EXPECT_EQ(deaths, 1);
}

TEST(ArrayTest, InsertRemoveSearchAndOwnership) {
  int deaths = 0;
  Array* array = new Array();
  Tracked* a = new Tracked(&deaths);
  Tracked* b = new Tracked(&deaths);
  Tracked* c = new Tracked(&deaths);
  array->addObject(a);
  array->addObject(c);
  // Inserting at 1 moves c from index 1 to 2, which gives a, b, c.
  array->insertObject(b, 1);
  array->addObject(nullptr);  // ignored
  ASSERT_EQ(array->count(), 3u);
  EXPECT_EQ(array->objectAtIndex(1), b);
  EXPECT_EQ(array->objectAtIndex(3), nullptr);
  EXPECT_EQ(array->indexOfObject(c), 2u);
  EXPECT_EQ(array->lastObject(), c);
  // One reference from new and one from the array. After the three releases below the array is the
  // only owner.
  EXPECT_EQ(a->retainCount(), 2u);
  a->release();
  b->release();
  c->release();
  EXPECT_EQ(deaths, 0);

  array->removeObjectAtIndex(0);
  EXPECT_EQ(deaths, 1);
  // The object behind a is gone by now, so its pointer serves only as a value to look up.
  EXPECT_FALSE(array->containsObject(a));
  EXPECT_EQ(array->indexOfObject(a), Array::kNotFound);
  std::vector<Object*> seen(array->begin(), array->end());
  EXPECT_EQ(seen, (std::vector<Object*>{b, c}));
  array->release();
  EXPECT_EQ(deaths, 3);
}

TEST(DictionaryTest, ReplaceReleasesTheOldValueAndCopyShares) {
  int deaths = 0;
  Dictionary* dict = new Dictionary();
  Tracked* first = new Tracked(&deaths);
  dict->setObject(first, "hero");
  // The dictionary is now the only owner, so replacing the value under "hero" destroys it at once.
  first->release();
  Tracked* second = new Tracked(&deaths);
  dict->setObject(second, "hero");
  EXPECT_EQ(deaths, 1);
  dict->setObject(second, "again");
  dict->setObject(second, 7);  // wrong key kind: refused
  EXPECT_EQ(dict->count(), 2u);
  EXPECT_EQ(dict->objectForKey("hero"), second);
  EXPECT_EQ(dict->objectForKey("none"), nullptr);

  Array* keys = dict->allKeysForObject(second);
  ASSERT_EQ(keys->count(), 2u);
  // "again" was added after "hero" but comes first, so keys are not listed in insertion order.
  EXPECT_STREQ(static_cast<String*>(keys->objectAtIndex(0))->getCString(), "again");

  Dictionary* copy = dict->copy();
  copy->retain();
  dict->release();
  second->release();
  EXPECT_EQ(deaths, 1);  // the copy holds it
  // Each of the two keys holds its own reference to the value, so it dies only with the second
  // removal.
  copy->removeObjectForKey("hero");
  copy->removeObjectForKey("again");
  EXPECT_EQ(deaths, 2);
  copy->release();
  endFrame();
}

TEST(DictionaryTest, IntegerKeys) {
  Dictionary* dict = Dictionary::create();
  dict->setObject(Integer::create(10), 3);
  // A negative key is an ordinary key, not a marker for "none".
  dict->setObject(Double::create(2.5), -1);
  EXPECT_EQ(static_cast<Integer*>(dict->objectForKey(3))->getValue(), 10);
  EXPECT_EQ(static_cast<Double*>(dict->objectForKey(-1))->getValue(), 2.5);
  EXPECT_EQ(dict->allKeys()->count(), 2u);
  endFrame();
}

TEST(StringTest, FormatAndValues) {
  String* s = String::createWithFormat("%d-%s", 42, "x");
  EXPECT_STREQ(s->getCString(), "42-x");
  // Parsing takes the leading digits and stops at the '-', so "42-x" gives 42.
  EXPECT_EQ(s->intValue(), 42);
  EXPECT_TRUE(String::create("1")->boolValue());
  EXPECT_FALSE(String::create("0")->boolValue());
  EXPECT_TRUE(s->isEqual(String::create("42-x")));
  endFrame();
}
