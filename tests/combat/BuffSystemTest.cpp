// Buffs on configured actors: heals that tick on their interval (not
// catching up after a long frame), pool heals and the heal limit, merges and
// replacements of one type and group, tints by priority, attribute modifiers
// that return to their start, refusals, and scripts that clear or append
// buffs from inside a buff pass.
#include <gtest/gtest.h>

#include "qzgame/actor/QZDynamicBuff.h"
#include "qzgame/player/LocalPlayer.h"
#include "tests/combat/BuffFixture.h"
#include "tests/support/LogCapture.h"

namespace {

using bufftest::BuffRow;
using namespace bufftest;

class Buffs : public BuffWorld {};

TEST_F(Buffs, FixedHealTicksOnItsIntervalWithItsTint) {
  BuffRow heal;
  heal.type = 1;
  heal.value = 50;
  heal.interval = 2;
  heal.times = 3;
  heal.color = 0xFF0000;
  heal.colorPriority = 1;
  registerBuffTable(m_Dir, {heal});
  actortest::LiveActor* m = fighter(7);
  CBuffSystem* bs = m->getBuffSystem();
  ASSERT_NE(bs, nullptr);
  ASSERT_NE(m->getMoveSystem(), nullptr);
  passes(1);  // the system's first pass
  QZDynamicBuff* b = bs->Append(1, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->wActWait, 2);
  EXPECT_EQ(b->dwTwice, 3);
  EXPECT_EQ(m->getBodyColor(), 0xFF0000u);
  std::vector<int> hp;
  for (int i = 0; i < 7; ++i) {
    passes(1);
    hp.push_back(m->getHP());
  }
  EXPECT_EQ(hp, (std::vector<int>{100, 150, 150, 200, 200, 250, 250}));
  EXPECT_EQ(bs->Count(), 0);  // left on the pass of its last effect
  EXPECT_EQ(m->getBodyColor(), 0u);

  // One long frame is one pass: nothing catches up.
  ASSERT_NE(bs->Append(1, nullptr), nullptr);
  m_pApp->advanceWorldTime(10000);
  m->tick(m_pApp->getWorldTime());
  EXPECT_EQ(m->getHP(), 250);
  EXPECT_EQ(bs->BuffAt(0)->wActWait, 1);
}

TEST_F(Buffs, PoolHealsAndTheHealLimit) {
  BuffRow pool;
  pool.type = 1;
  pool.value = 500;
  pool.param = 1;
  pool.param2 = 100;
  pool.interval = 1;
  pool.times = -1;
  BuffRow limit;
  limit.type = 149;
  limit.times = -1;
  limit.interval = 100;
  BuffRow fixed;
  fixed.type = 1;
  fixed.value = 100;
  fixed.interval = 1;
  fixed.times = 1;
  struct Case {
    double limit;  // no limit buff when 99
    int heal;      // HP gained from the fixed heal of 100
  } cases[] = {{99, 100}, {-0.5, 50}, {0, 100}, {2, 100}, {-1, 0}};
  registerBuffTable(m_Dir, {pool, limit, fixed});
  for (const Case& c : cases) {
    actortest::LiveActor* a = fighter(100 + m_vActors.size());
    a->setLife(500, 1000);
    CBuffSystem* bs = a->getBuffSystem();
    if (c.limit != 99) {
      // The limit's type stores integers from its row: scripts hand in the
      // float limit.
      QZDynamicBuff* l = QZDynamicBuff::create();
      l->btType = 149;
      l->dwTwice = -1;
      l->wActWait = 100;
      l->setFloatValue(float(c.limit));
      ASSERT_EQ(bs->Append(2, l), l);
    }
    ASSERT_NE(bs->Append(3, nullptr), nullptr);
    a->tick(m_pApp->getWorldTime());
    EXPECT_EQ(a->getHP(), 500 + c.heal) << c.limit;
    a->ChangeHP(-300, nullptr, false);  // damage is never limited
    EXPECT_EQ(a->getHP(), 200 + c.heal) << c.limit;
  }
  // The pool: 100 a tick while HP is missing, then nothing, until it runs dry.
  actortest::LiveActor* p = fighter(9);
  p->setLife(700, 1000);
  CBuffSystem* bs = p->getBuffSystem();
  QZDynamicBuff* b = bs->Append(1, nullptr);
  ASSERT_NE(b, nullptr);
  std::vector<int> hp;
  for (int i = 0; i < 4; ++i) {
    passes(1);
    hp.push_back(p->getHP());
  }
  EXPECT_EQ(hp, (std::vector<int>{800, 900, 1000, 1000}));
  EXPECT_EQ(b->getIntValue(), 200);
  p->setLife(0 + 1, 1000);
  passes(2);
  EXPECT_EQ(p->getHP(), 201);  // 100 and the last 100: then gone
  EXPECT_EQ(bs->Count(), 0);
}

TEST_F(Buffs, MergesReplacementsTintsAndAttributes) {
  BuffRow speed;  // type 49: move speed
  speed.type = 49;
  speed.group = 2;
  speed.value = 30;
  speed.times = 2;
  speed.interval = 1;
  speed.timeoverlay = true;
  speed.color = 0x00FF00;
  speed.colorPriority = 5;
  BuffRow other = speed;  // same type and group, another value
  other.value = 40;
  other.color = 0x0000FF;
  other.colorPriority = 3;
  other.type = 49;
  BuffRow hit;  // type 29, its own group, lower tint
  hit.type = 29;
  hit.group = 1;
  hit.value = 7;
  hit.times = 1;
  hit.interval = 10;
  hit.color = 0x0000FF;
  hit.colorPriority = 3;
  registerBuffTable(m_Dir, {speed, other, hit});
  actortest::LiveActor* m = fighter(7);
  m->setMoveSpeed(200);
  m->setHitrate(10);
  CBuffSystem* bs = m->getBuffSystem();
  QZDynamicBuff* b = bs->Append(1, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(bs->Append(1, nullptr), b);  // merged: one buff, the ticks summed
  EXPECT_EQ(bs->Count(), 1);
  EXPECT_EQ(b->dwTwice, 4);
  EXPECT_EQ(m->getMoveSpeed(), 230u);  // applied once
  ASSERT_NE(bs->Append(3, nullptr), nullptr);
  EXPECT_EQ(m->getHitrate(), 17);
  EXPECT_EQ(m->getBodyColor(), 0x00FF00u);  // priority 5 over 3
  passes(4);
  EXPECT_EQ(bs->Count(), 1);
  EXPECT_EQ(m->getMoveSpeed(), 200u);  // back at its start after the merged stack
  EXPECT_EQ(m->getBodyColor(), 0x0000FFu);

  // Another value replaces: the old buff's removal step runs.
  ASSERT_NE(bs->Append(1, nullptr), nullptr);
  EXPECT_EQ(m->getMoveSpeed(), 230u);
  QZDynamicBuff* c = bs->Append(2, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(bs->BuffCount(49), 1);
  EXPECT_EQ(bs->GetBuff(49, 2), c);
  EXPECT_EQ(m->getMoveSpeed(), 240u);
  bs->Clear();
  EXPECT_EQ(bs->Count(), 0);
  EXPECT_EQ(m->getMoveSpeed(), 200u);
  EXPECT_EQ(m->getHitrate(), 10);
  EXPECT_EQ(m->getBodyColor(), 0u);
}

TEST_F(Buffs, TintsOfNegativePriorityShowAgainWhenTheOthersGo) {
  BuffRow low;  // shown while alone, whatever its priority
  low.type = 5;
  low.times = -1;
  low.interval = 1;
  low.color = 0x112233;
  low.colorPriority = -5;
  BuffRow lower = low;
  lower.type = 6;
  lower.color = 0x445566;
  lower.colorPriority = -7;
  BuffRow high = low;
  high.type = 7;
  high.color = 0xAABBCC;
  high.colorPriority = 3;
  registerBuffTable(m_Dir, {low, lower, high});
  actortest::LiveActor* m = fighter(7);
  CBuffSystem* bs = m->getBuffSystem();
  ASSERT_NE(bs->Append(2, nullptr), nullptr);
  EXPECT_EQ(m->getBodyColor(), 0x445566u);
  ASSERT_NE(bs->Append(1, nullptr), nullptr);
  ASSERT_NE(bs->Append(3, nullptr), nullptr);
  EXPECT_EQ(m->getBodyColor(), 0xAABBCCu);
  EXPECT_TRUE(bs->RemoveById(3));
  EXPECT_EQ(m->getBodyColor(), 0x112233u);  // the higher of the two left
  EXPECT_TRUE(bs->RemoveById(1));
  EXPECT_EQ(m->getBodyColor(), 0x445566u);
  EXPECT_TRUE(bs->RemoveById(2));
  EXPECT_EQ(m->getBodyColor(), 0u);
}

TEST_F(Buffs, LocalLogicSwitchClearsThePlayersBuffsOnlyOnAChange) {
  BuffRow hit;  // type 29: hit rate
  hit.type = 29;
  hit.value = 5;
  hit.times = -1;
  hit.interval = 1;
  registerBuffTable(m_Dir, {hit});
  LocalPlayer* hero = LocalPlayer::createLocalPlayer(9);
  ASSERT_NE(hero, nullptr);
  hero->retain();
  hero->setHitrate(10);
  CBuffSystem* bs = hero->getBuffSystem();
  ASSERT_NE(bs, nullptr);
  hero->setLocalLogic(true);
  ASSERT_NE(bs->Append(1, nullptr), nullptr);
  EXPECT_EQ(hero->getHitrate(), 15);
  hero->setLocalLogic(true);  // the value it has: nothing changes
  EXPECT_EQ(bs->Count(), 1);
  EXPECT_EQ(hero->getHitrate(), 15);
  EXPECT_TRUE(LocalPlayer::getLocalLogic());
  hero->setLocalLogic(false);  // a change: the buffs of the mode go
  EXPECT_EQ(bs->Count(), 0);
  EXPECT_EQ(hero->getHitrate(), 10);
  EXPECT_FALSE(LocalPlayer::getLocalLogic());
  ASSERT_NE(bs->Append(1, nullptr), nullptr);
  hero->setLocalLogic(false);
  EXPECT_EQ(bs->Count(), 1);
  hero->setLocalLogic(true);
  EXPECT_EQ(bs->Count(), 0);
  hero->setLocalLogic(false);
  hero->release();
}

TEST_F(Buffs, RefusalsAndHostileCounts) {
  BuffRow bad;
  bad.type = 176;
  BuffRow group;
  group.type = 3;
  group.group = 255;
  BuffRow ok;
  ok.type = 3;
  ok.times = 0;         // ticks once
  ok.interval = 70000;  // beyond 16 bits: saturated
  ok.value = 1e12;
  registerBuffTable(m_Dir, {bad, group, ok});
  actortest::LiveActor* m = fighter(7);
  CBuffSystem* bs = m->getBuffSystem();
  QZLogCapture log;
  EXPECT_EQ(bs->Append(0, nullptr), nullptr);
  EXPECT_EQ(bs->Append(4, nullptr), nullptr);
  EXPECT_EQ(bs->Append(1, nullptr), nullptr);
  EXPECT_EQ(bs->Append(2, nullptr), nullptr);
  EXPECT_EQ(bs->Remove(200, -1), 0);
  EXPECT_EQ(bs->Remove(3, 300), 0);
  EXPECT_EQ(bs->Remove(0, -1), 0);
  EXPECT_TRUE(log.contains("ANDROID_D", "buff Append by id error,buffType=176, buffId=1"));
  EXPECT_TRUE(log.contains("ANDROID_D", "buff Append by id error,nGroup=255,buffType=3,buffId=2"));
  EXPECT_TRUE(log.contains("ANDROID_D", "buff Remove error,buffType=200"));
  EXPECT_TRUE(log.contains("ANDROID_D", "buff Remove error,nGroup=300"));
  QZDynamicBuff* b = bs->Append(3, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->dwTwice, 1);
  EXPECT_EQ(b->wActWait, 65535);
  EXPECT_EQ(b->getIntValue(), INT32_MAX);
  // Script counts: any reduction stays in range; a script buff of any type
  // does nothing when it takes effect.
  bs->ReduceBuffTime(b, INT32_MIN);
  bs->ReduceBuffTime(b, INT32_MAX);
  EXPECT_EQ(b->dwTwice, 0);
  QZDynamicBuff* s = QZDynamicBuff::create();
  s->btType = 250;
  s->dwTwice = INT32_MIN;
  s->wActWait = 1;
  bs->TakeEffect(s);
  bs->ReduceBuffTime(s, 5);
  EXPECT_EQ(bs->Remove(3, -1), 1);
  EXPECT_EQ(bs->Count(), 1);  // until the next pass
  passes(2);
  EXPECT_EQ(bs->Count(), 0);
  EXPECT_EQ(m->getMP(), 100);
  EXPECT_EQ(bs->GetBuffRemainTime(176, -1), 0);
}

TEST_F(Buffs, DeathDropsDieRemoveBuffs) {
  BuffRow stays;
  stays.type = 5;
  stays.times = -1;
  stays.interval = 1;
  BuffRow goes = stays;
  goes.type = 6;
  goes.dieremove = true;
  registerBuffTable(m_Dir, {stays, goes});
  actortest::LiveActor* m = fighter(7);
  CBuffSystem* bs = m->getBuffSystem();
  ASSERT_NE(bs->Append(1, nullptr), nullptr);
  ASSERT_NE(bs->Append(2, nullptr), nullptr);
  m->OnEntityDeath();
  EXPECT_FALSE(bs->ExistsByType(6, -1));
  EXPECT_TRUE(bs->ExistsByType(5, -1));
  passes(1);
  EXPECT_EQ(bs->Count(), 1);
}

// A script that removes and appends buffs whenever an HP change reaches it:
// the pass goes on over the list as it now is.
int clearBuffs(lua_State* L) {
  CBuffSystem* bs = static_cast<CBuffSystem*>(lua_touserdata(L, lua_upvalueindex(1)));
  bs->Clear();
  bs->Append(2, nullptr);
  bs->Append(2, nullptr);
  return 0;
}

TEST_F(Buffs, ScriptsChangingTheListDuringAPass) {
  BuffRow heal;
  heal.type = 1;
  heal.value = 10;
  heal.interval = 1;
  heal.times = 5;
  BuffRow other;
  other.type = 2;
  other.times = 1;
  other.interval = 3;
  registerBuffTable(m_Dir, {heal, other});
  actortest::LiveActor* m = fighter(7);
  CBuffSystem* bs = m->getBuffSystem();
  for (int i = 0; i < 3; ++i) ASSERT_NE(bs->Append(1, nullptr), nullptr);
  bs->Append(2, nullptr);
  runScript("calls = 0");
  lua_State* L = engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
  lua_pushlightuserdata(L, bs);
  lua_pushcclosure(L, &clearBuffs, 1);
  lua_setglobal(L, "clearBuffs");
  runScript("function onServerMessage(c, s, b) calls = calls + 1 clearBuffs() end");
  m_pApp->routeToScripts(true);
  passes(1);
  EXPECT_EQ(bs->Count(), 1);  // what the script left
  EXPECT_EQ(bs->BuffAt(0)->btType, 2);
  passes(4);
  EXPECT_EQ(bs->Count(), 0);
}

TEST_F(Buffs, ActorsThatBuffedEachOtherAreFreedWhenTheyLeave) {
  BuffRow b;
  b.type = 5;
  b.times = -1;
  b.interval = 1;
  registerBuffTable(m_Dir, {b});
  actortest::LiveActor* a = fighter(1);
  actortest::LiveActor* c = fighter(2);
  QZDynamicBuff* ab = QZDynamicBuff::create();
  ab->btType = 5;
  ab->dwTwice = -1;
  ab->setGiver(c);
  QZDynamicBuff* cb = QZDynamicBuff::create();
  cb->btType = 5;
  cb->dwTwice = -1;
  cb->setGiver(a);
  ASSERT_EQ(a->getBuffSystem()->Append(1, ab), ab);
  ASSERT_EQ(c->getBuffSystem()->Append(1, cb), cb);
  a->onDisappear();
  c->onDisappear();
  EXPECT_EQ(ab->getGiver(), nullptr);
  EXPECT_EQ(cb->getGiver(), nullptr);
  // The fixture's release frees both (the leak check sees any cycle).
}

}  // namespace
