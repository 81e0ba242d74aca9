// The records of the actor core: message copies and their references, the
// tagged slots of entity messages, the periodic timer on both clocks, and
// the description and property records.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/engine/Number.h"
#include "qzgame/actor/ActorMessage.h"
#include "qzgame/actor/CTimer.h"
#include "qzgame/actor/CharDescription.h"
#include "qzgame/actor/QZActorProperty.h"
#include "qzgame/actor/QZEntityMsg.h"
#include "tests/core/TestCoreApp.h"
#include "tests/support/LogCapture.h"

namespace {

TEST(ActorMessages, ACopyReleasesEachObjectOnce) {
  engine::Integer* a = new engine::Integer(1);
  engine::Integer* b = new engine::Integer(2);
  a->retain();  // the test's own references, to watch the counts
  b->retain();
  ActorMessage queued(20003, 4, 5, 6, a, nullptr, b);  // the message holds one of each
  ActorMessage copy(queued);
  EXPECT_EQ(copy.m_pObject1, a);
  EXPECT_EQ(a->retainCount(), 2u);  // copying retains nothing
  copy.destory();
  EXPECT_EQ(a->retainCount(), 1u);
  EXPECT_EQ(b->retainCount(), 1u);
  EXPECT_EQ(copy.m_pObject1, nullptr);
  copy.destory();  // a second call has nothing left to release
  EXPECT_EQ(a->retainCount(), 1u);
  EXPECT_EQ(queued.m_pObject1, a);  // the queued entry keeps its pointers

  ActorMessage assigned(0, 0, 0, 0);
  assigned = queued;
  EXPECT_EQ(assigned.m_nType, 20003);
  EXPECT_EQ(assigned.m_nParam3, 6);
  EXPECT_EQ(assigned.m_pObject3, b);
  a->release();
  b->release();

  SpecialMoveInfo move;
  move.m_wSpeed = 80;
  move.m_bReverse = true;
  ActorMessage special(20021, 1, 2, 3, move);
  EXPECT_EQ(special.m_specialMove.m_wSpeed, 80);
  EXPECT_TRUE(special.m_specialMove.m_bReverse);
  EXPECT_EQ(special.m_pObject1, nullptr);

  SkillAction step(3, 700);
  EXPECT_EQ(step.m_btEffectType, 1);
  step.m_btEffectType = 2;
  SkillAction stepCopy(step);
  EXPECT_EQ(stepCopy.m_btAct, 3);
  EXPECT_EQ(stepCopy.m_wEffect, 700);
  EXPECT_EQ(stepCopy.m_btEffectType, 2);
}

TEST(ActorMessages, EntitySlotsAreReadByTheirKind) {
  QZEntityMsg* msg = new QZEntityMsg(QZEntityMsg::kHpChange);
  EXPECT_EQ(msg->m_qwTarget, 0u);
  EXPECT_FALSE(msg->m_bDone);
  EXPECT_FALSE(msg->m_bPosted);
  EXPECT_EQ(msg->m_dwDueTime, 0u);
  for (int i = 0; i < QZEntityMsg::kSlotCount; ++i) {
    int32_t n = 7;
    EXPECT_TRUE(msg->getInt(i, n));  // unset slots read as zero of any kind
    EXPECT_EQ(n, 0);
  }

  engine::Integer* box = new engine::Integer(9);
  msg->setInt(0, -25);
  msg->setObject(1, box);  // the message retains it
  msg->setRow(2, nullptr);
  EXPECT_EQ(box->retainCount(), 2u);
  EXPECT_EQ(msg->getSlotKind(0), QZEntityMsg::kSlotInt);
  EXPECT_EQ(msg->getSlotKind(1), QZEntityMsg::kSlotObject);
  EXPECT_EQ(msg->getSlotKind(9), QZEntityMsg::kSlotNone);

  QZLogCapture log;
  int32_t n = 0;
  engine::Object* o = nullptr;
  DSLData* row = reinterpret_cast<DSLData*>(&n);
  QZUserSkill* skill = reinterpret_cast<QZUserSkill*>(&n);
  EXPECT_TRUE(msg->getInt(0, n));
  EXPECT_EQ(n, -25);
  EXPECT_TRUE(msg->getObject(1, o));
  EXPECT_EQ(o, box);
  // Mismatched kinds and slots out of range: false, a null or zero output
  // and one line each.
  EXPECT_FALSE(msg->getObject(0, o));
  EXPECT_EQ(o, nullptr);
  EXPECT_FALSE(msg->getRow(0, row));
  EXPECT_EQ(row, nullptr);
  EXPECT_FALSE(msg->getSkill(1, skill));
  EXPECT_EQ(skill, nullptr);
  EXPECT_FALSE(msg->getInt(1, n));
  EXPECT_EQ(n, 0);
  EXPECT_FALSE(msg->getInt(8, n));
  EXPECT_FALSE(msg->getInt(-1, n));
  msg->setInt(8, 1);
  EXPECT_EQ(log.count("ANDROID_E", "holds integer, read as object"), 1);
  EXPECT_EQ(log.count("ANDROID_E", "holds object, read as integer"), 1);
  EXPECT_EQ(log.count("ANDROID_E", "out of range"), 3);

  msg->setObject(1, box);  // the same object again keeps one reference
  EXPECT_EQ(box->retainCount(), 2u);
  msg->setInt(1, 4);  // overwriting an object releases it
  EXPECT_EQ(box->retainCount(), 1u);
  msg->setObject(3, box);
  msg->release();  // the message's references go with it
  EXPECT_EQ(box->retainCount(), 1u);
  box->release();

  QZEntityMsg* target = QZEntityMsg::create(QZEntityMsg::kDeath, 0x1122334455667788ull);
  EXPECT_EQ(target->m_qwTarget, 0x1122334455667788ull);
  EXPECT_EQ(target->m_nType, 10);
  EXPECT_EQ(target->retainCount(), 1u);  // autoreleased: the pool holds it
}

TEST(ActorTimers, CheckAndSetOnBothClocks) {
  QZTimeSystem::setClockForTest(qztest::steppedClock);
  qztest::steppedNow() = 0;
  {
    qztest::TestCoreApp app;
    app.worldTime = 1000;
    CTimer world(5000, true);
    EXPECT_EQ(world.m_dwNextTime, 6000u);
    EXPECT_FALSE(world.CheckAndSet(5999, true));
    EXPECT_EQ(world.m_dwNextTime, 6000u);
    EXPECT_TRUE(world.CheckAndSet(6000, true));
    EXPECT_EQ(world.m_dwNextTime, 11000u);
    EXPECT_FALSE(world.CheckAndSet(7000, false));
    EXPECT_TRUE(world.CheckAndSet(12000, false));
    EXPECT_EQ(world.m_dwNextTime, 16000u);  // from the old due time, not from 12000
    app.worldTime = 20000;
    world.SetNextHitTimeFromNow(123456);
    EXPECT_EQ(world.m_dwNextTime, 25000u);

    app.frame(300);  // the application clock
    CTimer own(100, false);
    EXPECT_EQ(own.m_dwNextTime, app.getTime() + 100);
    app.frame(50);
    own.SetNextHitTimeFromNow(0);
    EXPECT_EQ(own.m_dwNextTime, app.getTime() + 100);
  }
  CTimer orphan(250, true);  // no application: the clock reads 0
  EXPECT_EQ(orphan.m_dwNextTime, 250u);
  QZTimeSystem::setClockForTest(nullptr);
}

TEST(ActorRecords, DescriptionIsZeroedAndPropertiesUnset) {
  CharDescription d;
  const unsigned char* raw = reinterpret_cast<const unsigned char*>(&d);
  bool allZero = true;
  for (size_t i = 0; i < sizeof(d); ++i) allZero &= raw[i] == 0;
  EXPECT_TRUE(allZero);
  d.setPackedBody(0x00070012u);
  EXPECT_EQ(d.nBody, 0x12);
  EXPECT_EQ(d.nDressInlayEffID, 7);
  EXPECT_EQ(d.nDressInlayEffType, 1);
  d.setPackedWeapon(0x0000FFFFu);
  EXPECT_EQ(d.nWeapon, 0xFFFF);
  EXPECT_EQ(d.nWeaponInlayEffType, 0);
  d.setPackedWing(0xFFFF0001u);
  EXPECT_EQ(d.nWing, 1);
  EXPECT_EQ(d.nBootsInlayEffID, 0xFFFF);
  std::string longName(300, 'n');
  d.setName(longName.c_str());
  EXPECT_EQ(strlen(d.szName), 255u);
  d.setName(nullptr);
  EXPECT_EQ(d.szName[0], 0);

  QZActorProperty p;
  EXPECT_EQ(p.id, 0xFFFFFFFFu);
  EXPECT_EQ(p.color, 0xFFFFFFFFu);
  EXPECT_EQ(p.attackSpeed, 0xFFFFFFFFu);
  EXPECT_EQ(p.weapon, -1);
  EXPECT_EQ(p.fDogerate, -1);
  EXPECT_EQ(p.nTenacity, -1);
  EXPECT_EQ(p.fMagicHitRate, 4294967296.0f);
  EXPECT_EQ(p.fDeductDamagePower, 4294967296.0f);
  EXPECT_FALSE(QZActorProperty::isSet(p.curHp));
  EXPECT_FALSE(QZActorProperty::isSet(p.job));
  EXPECT_FALSE(QZActorProperty::isSet(p.fHpRenew));
  p.curHp = 0;
  p.job = 0;
  p.fHpRenew = 0;
  EXPECT_TRUE(QZActorProperty::isSet(p.curHp));
  EXPECT_TRUE(QZActorProperty::isSet(p.job));
  EXPECT_TRUE(QZActorProperty::isSet(p.fHpRenew));
  // No field is left at zero by the constructor.
  QZActorProperty fresh;
  const uint32_t* words = reinterpret_cast<const uint32_t*>(&fresh);
  static_assert(sizeof(QZActorProperty) == 55 * 4, "55 fields of 32 bits");
  for (size_t i = 0; i < sizeof(fresh) / 4; ++i) EXPECT_NE(words[i], 0u) << i;
}

}  // namespace
