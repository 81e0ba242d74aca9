// The local player's control loop and fighting against a loopback game
// server: waits for the answer after a hit, the refusal's snap back, the
// target choice of the world, closing in on a target, the normal-skill
// rotation, sing times, cooldown feedback to Lua and the scripts' verdict
// on a skill, automatic fighting that picks up a dropped item first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/AutoreleasePool.h"
#include "qzcore/cbp/qzDslData.h"
#include "qzcore/core/qzGameDataProvider.h"
#include "qzcore/core/qzLuaFunction.h"
#include "qzgame/combat/QZUserSkill.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/world/MapDropItemPacket.h"
#include "tests/player/PlayerTest.h"
#include "tests/support/LogCapture.h"
#include "tests/support/QZCbpWriter.h"

namespace playertest {
namespace {

using qztest::CbpItem;

// One row of the skill table. Tests fill it by position, so the order of the fields matters: {1,
// 200, 0, false, 1, 500, 1500} is a common cooldown of 200, priority 0, not a normal skill,
// distance 1, sing time 500 and cooldown 1500. An empty {} keeps the defaults.
struct SkillDef {
  double spellType = 1, commonCd = 0, priority = 0;
  bool normal = false;
  double distance = 1, singTime = 0, cooldownTime = 0;
};

class PlayerFight : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be asked for
    // here, or the script would run on a fixture that is only partly set up.
    if (HasFatalFailure()) return;
    // Script functions the tests steer and observe: usable sets the verdict, or raises an error
    // when it is 'error'; cdChanges counts the cooldown notices; usedIds collects the ids passed
    // to the last function.
    runScript(
        "usable = true\n cdChanges = 0\n usedIds = {}\n"
        "function QZSkillFunc_canUseSkill(skill, target, denied, a, b)\n"
        "  if usable == 'error' then error('rule failed') end\n"
        "  return usable and not denied\n"
        "end\n"
        "function onSkillCDChange(skill) cdChanges = cdChanges + 1 end\n"
        "function QZSkillFunc_UseSkillBySkillId(id) usedIds[#usedIds + 1] = id end\n");
  }

  // Row i is skill id i (row 0 unused).
  void registerSkillRows(const std::vector<SkillDef>& defs) {
    std::vector<CbpItem> rows;
    for (const SkillDef& d : defs) {
      // The distance goes into the row twice, as the value of this condition and as spellDistance
      // below, so both agree for each skill.
      CbpItem cond =
          CbpItem::box("", {CbpItem::num("cond", 13), CbpItem::num("value", d.distance)});
      CbpItem step = CbpItem::box(
          "", {CbpItem::num("act", 10), CbpItem::num("effect", 0), CbpItem::num("type", 0)});
      CbpItem level = CbpItem::box(
          "", {CbpItem::num("spellDistance", d.distance), CbpItem::num("singTime", d.singTime),
               CbpItem::num("wFlags", 4), CbpItem::num("cooldownTime", d.cooldownTime),
               CbpItem::box("spellConds", {cond}), CbpItem::box("actions", {step})});
      rows.push_back(CbpItem::box(
          "",
          {CbpItem::num("skillSpellType", d.spellType), CbpItem::num("specialBuffCond", 0),
           CbpItem::boolean("magicLock", false), CbpItem::boolean("NormalAttackSkill", d.normal),
           CbpItem::num("commonCd", d.commonCd), CbpItem::num("priority", d.priority),
           CbpItem::box("skillSubLevel", {level})}));
    }
    // The schema lists the same fields, in the same order and nesting, as the items built above. A
    // field added to one has to be added to the other.
    const char* schema =
        "array<table<double skillSpellType, double specialBuffCond, bool magicLock,"
        " bool NormalAttackSkill, double commonCd, double priority,"
        " array<table<double spellDistance, double singTime, double wFlags, double cooldownTime,"
        " array<table<double cond, double value>> spellConds,"
        " array<table<double act, double effect, double type>> actions>> skillSubLevel>> root";
    std::string dsl = m_Dir.write("tables/skill.dsl", schema);
    std::string cbp = m_Dir.write("tables/skill.cbp",
                                  qztest::cbpFile(qztest::cbpBody(CbpItem::box("root", rows))));
    // Registers the table under the name "skill". Tests do this before they create a skill with an
    // id from it.
    QZGameDataProvider::shareInstance()->addDataProvider("skill", dsl.c_str(), cbp.c_str());
  }
  // The helper keeps no reference for the test. A test that drains the autorelease pool has to
  // retain the result first.
  QZUserSkill* skill(int nId) {
    QZUserSkill* p = QZUserSkill::create();
    p->initSkill(nId, 1, true);
    return p;
  }

  // The skill ids of the casts received until n of them came.
  std::vector<int> casts(size_t n) {
    // The condition counts only casts, category 5 with sub-id 2, so other messages arriving in
    // between do not end the wait early.
    std::vector<Sent> all = sentUntil([&](const std::vector<Sent>& a) {
      size_t k = 0;
      for (const Sent& s : a) k += s.category == 5 && s.subId == 2;
      return k >= n;
    });
    // The id is the first 16 bits of the body, read as signed: 0xFFFF would come out as -1.
    std::vector<int> ids;
    for (const Sent& s : all)
      if (s.category == 5 && s.subId == 2) ids.push_back(int(int16_t(s.u16(0))));
    return ids;
  }
  // Plain hits share category 5 with the skill casts and differ by their sub-id, 6 against 2.
  size_t hits(const std::vector<Sent>& all) {
    size_t k = 0;
    for (const Sent& s : all) k += s.category == 5 && s.subId == 6;
    return k;
  }
  // The action result: accepted (result 1) or refused (0), for a skill.
  void answer(bool bAccepted) {
    // The first byte carries the result. The message is built without a skill id, and the tests
    // use the same one to answer a hit, a step and a cast.
    route(qztest::ServerMsg(0, 24).u8(bAccepted ? 1 : 0).u8(7).u8(1).u8(0));
  }
  void frames(uint32_t ms) {
    // Time passes in whole frames of 25 ms, rounded up: 2900 ms is 116 frames, and 10 ms would
    // still be one.
    for (uint32_t t = 0; t < ms; t += 25) frame(25);
  }
};

TEST_F(PlayerFight, AHitWaitsForTheAnswerOrThreeSecondsAStepNever) {
  BaseActor* mon = appear(100, 1, 3, 5);
  ASSERT_NE(mon, nullptr);
  ASSERT_EQ(player->setAttackTarget(mon, false), mon);
  // A deadline of 0 means that no answer is awaited, so a value other than 0 shows that the hit
  // has been made.
  ASSERT_TRUE(framesUntil([&] { return player->getWaitDeadline() != 0; }));
  std::vector<Sent> all = sentUntil([&](const std::vector<Sent>& a) { return hits(a) >= 1; });
  ASSERT_EQ(hits(all), 1u);
  // The body of a hit begins with the 64-bit id of its target.
  EXPECT_EQ(all.back().u64(0), 100u);

  frames(2900);  // no answer yet: still waiting
  EXPECT_NE(player->getWaitDeadline(), 0u);
  answer(true);
  // The answer ends the wait as soon as it is handled, without a frame in between.
  EXPECT_EQ(player->getWaitDeadline(), 0u);
  ASSERT_TRUE(framesUntil([&] { return player->getWaitDeadline() != 0; }));
  const uint32_t dwSecond = world->getWorldTime();
  const uint32_t dwDeadline = player->getWaitDeadline();
  // One frame of 25 ms is allowed for, as the world time is read after the frame that set the
  // deadline.
  EXPECT_GE(dwDeadline - dwSecond, LocalPlayer::kAnswerWaitMs - 25);
  // Unanswered, the wait runs out at the deadline and the next hit follows.
  frames(2900);
  EXPECT_EQ(player->getWaitDeadline(), dwDeadline);
  // Any change of the deadline ends this loop; the check after it makes sure that the change did
  // not come before the old deadline.
  ASSERT_TRUE(framesUntil([&] { return player->getWaitDeadline() != dwDeadline; }));
  EXPECT_GE(world->getWorldTime(), dwDeadline);
  all = sentUntil([&](const std::vector<Sent>& a) { return hits(a) >= 2; });
  EXPECT_GE(hits(all), 2u);

  // Steps set no wait.
  player->stopAction();
  BaseActor::setSelectedActor(nullptr);
  // Four seconds outlast a three-second wait left by the last hit, so a deadline seen after the
  // step could come only from the step.
  frames(4000);
  PathEndAction end;
  ASSERT_EQ(player->leaveFor(2, 9, end, ""), 1);
  ASSERT_TRUE(framesUntil([&] { return player->moving(); }));
  EXPECT_EQ(player->getWaitDeadline(), 0u);
}

TEST_F(PlayerFight, ARefusalPutsThePlayerBackOnTheCellItsStepBegan) {
  PathEndAction end;
  ASSERT_EQ(player->leaveFor(8, 5, end, ""), 1);
  // Stops in the middle of the step from x 3 to x 4: the destination is already 4 while the
  // confirmed cell is still 3.
  ASSERT_TRUE(framesUntil([&] { return player->getDestX() == 4 && player->moving(); }));
  EXPECT_EQ(player->getConfirmedX(), 3);
  answer(false);
  // The player returns to the cell where this step began, not to the start of the whole path, and
  // the rest of the step is dropped.
  EXPECT_EQ(player->getDestX(), 3);
  EXPECT_EQ(player->getDestY(), 5);
  EXPECT_FALSE(player->moving());
}

TEST_F(PlayerFight, TargetChoicePrefersTheFacingAndSwitchingWraps) {
  player->setCurrentXY(5, 5);
  BaseActor* right = appear(101, 1, 6, 5);   // direction 2
  BaseActor* upLeft = appear(102, 1, 4, 4);  // direction 7, as near
  BaseActor* far = appear(103, 1, 9, 9);
  ASSERT_TRUE(right && upLeft && far);
  const engine::Point none;
  player->setDirection(7);
  EXPECT_EQ(world->getNearestTarget(false, none, none, nullptr, nullptr), upLeft);
  player->setDirection(2);  // folds to 3: right (2) is in front
  EXPECT_EQ(world->getNearestTarget(false, none, none, nullptr, nullptr), right);
  player->setDirection(5);  // nothing in front: the nearest, first found
  EXPECT_EQ(world->getNearestTarget(false, none, none, nullptr, nullptr), right);
  EXPECT_EQ(world->getNearestTarget(true, none, none, nullptr, nullptr), nullptr);  // players only
  // The last argument lists actor types to leave out. All three actors are of type 1, so no target
  // remains.
  const std::vector<int> monsters{1};
  EXPECT_EQ(world->getNearestTarget(false, none, none, nullptr, &monsters), nullptr);
  // A matching name outweighs the excluded type, so the same exclusion list now leaves a target.
  const std::vector<std::string> wolves{"wolf"};
  EXPECT_NE(world->getNearestTarget(false, none, none, &wolves, &monsters), nullptr);
  const std::vector<std::string> anyName;  // empty: no names, the exclusions hold
  EXPECT_EQ(world->getNearestTarget(false, none, none, &anyName, &monsters), nullptr);
  // With two points given, closeness to the player no longer decides: the actor on (9, 9) wins
  // although two others stand next to the player.
  EXPECT_EQ(
      world->getNearestTarget(false, engine::Point(1, 1), engine::Point(9, 9), nullptr, nullptr),
      far);

  // Switching follows the order in which the actors appeared, so from the last it wraps to the
  // first and then goes on to the second.
  BaseActor::setSelectedActor(far);  // the last in the list
  ASSERT_TRUE(world->doSwitchActor());
  EXPECT_EQ(BaseActor::getSelectedActor(), right);
  ASSERT_TRUE(world->doSwitchActor());
  EXPECT_EQ(BaseActor::getSelectedActor(), upLeft);
}

TEST_F(PlayerFight, AutomaticFightingWithoutNamesLeavesCollectablesAlone) {
  player->setCurrentXY(5, 5);
  player->setDirection(2);
  appear(101, 12, 6, 5);  // collectable (a real plant), nearest and in front
  BaseActor* plant = world->findActor(101);
  BaseActor* mon = appear(102, 1, 9, 5);
  ASSERT_TRUE(plant && mon);
  // The plant passes the attack test, so it is the automatic choice that leaves it out and not
  // this test.
  ASSERT_TRUE(player->isAttackTarget(plant));
  player->autoFight();
  // The monster is four cells away and still chosen over the plant on the next cell.
  EXPECT_EQ(BaseActor::getSelectedActor(), mon);
}

// Actors no nearer than the choice in front skip the attack test, except
// while a row without data is about: its lookup logs, as when every actor
// in range was tested.
TEST_F(PlayerFight, TargetChoiceLogsTheLookupOfARowWithoutData) {
  player->setCurrentXY(5, 5);
  player->setDirection(2);
  BaseActor* right = appear(101, 1, 6, 5);
  BaseActor* far = appear(102, 1, 9, 5);  // in front too, farther
  ASSERT_TRUE(right && far);
  // Static, so that the row outlives the actor's pointer to it. It is a row object without a
  // table, which is a different case from the null set at the end.
  static DSLData s_noData;
  far->setMonsterConfig(&s_noData);
  const engine::Point none;
  QZLogCapture log;
  EXPECT_EQ(world->getNearestTarget(false, none, none, nullptr, nullptr), right);
  // Exactly one line: the farther actor is looked up although it cannot win, and it is looked up
  // only once.
  EXPECT_EQ(log.count("ANDROID_E", "DSLData::getTableData"), 1);
  far->setMonsterConfig(nullptr);
}

TEST_F(PlayerFight, ATargetTwoCellsAwayTakesOneStepAFarOneAChasePath) {
  // Two cells from the player on (2, 5). A single step to x 3 brings the target onto the next
  // cell, so no path is needed.
  BaseActor* mon = appear(100, 1, 4, 5);
  ASSERT_TRUE(player->setAttackTarget(mon, false));
  player->tryAttackActor(mon);
  EXPECT_EQ(player->getNextActionType(), 1);  // one walk towards it
  EXPECT_FALSE(player->getUnderPath());
  EXPECT_EQ(player->getMoveAction().targetX, 3);

  BaseActor* far = appear(101, 1, 7, 5);
  // Clears the walk queued by the first half, so that it cannot mix with the chase.
  player->rawSetNextAction(0, 0);
  ASSERT_TRUE(player->setAttackTarget(far, false));
  player->tryAttackActor(far);
  EXPECT_TRUE(player->getUnderPath());
  EXPECT_EQ(player->getPathEndAction().m_nAction, PathEndAction::kFightActor);
  // The path keeps the target's id for its end action, to be used when the player arrives.
  EXPECT_EQ(player->getPathEndAction().m_nTargetRecog, 101u);
  EXPECT_TRUE(player->getAttackTargetFlag());
}

TEST_F(PlayerFight, AutomaticFightingPicksUpADropFirstThenFightsAgain) {
  // A static setting that outlives this test, hence the assignment of 1 further down.
  LocalPlayer::AutoPick = 0;
  // Drops item 55 on cell (6, 5), closer to the player than the monster on (12, 9).
  route(qztest::ServerMsg(15, 10).u32(55).u16(0).u16(6).u16(5).u16(0).u8(0));
  ASSERT_NE(world->getDropItemById(55), nullptr);
  BaseActor* mon = appear(100, 1, 12, 9);
  ASSERT_NE(mon, nullptr);
  player->startAutoFight();
  ASSERT_TRUE(framesUntil([&] { return player->getUnderPath(); }));
  EXPECT_FALSE(player->isAutoFighting());  // stopped for the item
  EXPECT_EQ(player->getPathEndAction().m_nAction, PathEndAction::kPickUpAndFight);
  ASSERT_TRUE(framesUntil([&] { return player->isAutoFighting(); }));
  std::vector<Sent> all =
      sentUntil([](const std::vector<Sent>& a) { return !a.empty() && a.back().category == 15; });
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.back().subId, 9);
  // The pick-up request carries only the item id, 55, as four bytes with the lowest first.
  EXPECT_EQ(all.back().body, (std::vector<uint8_t>{55, 0, 0, 0}));
  EXPECT_TRUE(player->isAutoFighting());  // on again after the pick-up
  EXPECT_EQ(player->getDestX(), 6);
  LocalPlayer::AutoPick = 1;
  const std::string events = dataEvents();
  const size_t first = events.find("10:nil"), stop = events.find("11:nil");
  ASSERT_NE(stop, std::string::npos);
  // Also fails when the first start event is missing, because npos is larger than any position
  // found. The expected order is start, stop for the item, start again.
  EXPECT_LT(first, stop);
  EXPECT_NE(events.find("10:nil", stop), std::string::npos);
}

TEST_F(PlayerFight, NormalSkillsRotateWhileCastWithinASecond) {
  // Skills 1, 2 and 3 get the priorities 5, 3 and 1. They are added below as 3, 1, 2, so the order
  // checked afterwards can come only from sorting.
  registerSkillRows({{}, {1, 0, 5, true}, {1, 0, 3, true}, {1, 0, 1, true}});
  QZUserSkill* a = skill(1);
  QZUserSkill* b = skill(2);
  QZUserSkill* c = skill(3);
  player->addNormalSkill(c);
  player->addNormalSkill(a);
  player->addNormalSkill(b);
  ASSERT_EQ(player->getNormalSkills().size(), 3u);
  EXPECT_EQ(player->getNormalSkills()[0], a);  // by priority, highest first
  EXPECT_EQ(player->getNormalSkills()[2], c);
  BaseActor* mon = appear(100, 1, 3, 5);
  player->startAutoFight();
  ASSERT_TRUE(player->setAttackTarget(mon, false));
  // Each round waits for one cast and accepts it. The fourth goes past the end of the list of
  // three and returns to skill 1.
  for (int k = 0; k < 4; ++k) {
    ASSERT_TRUE(framesUntil([&] { return player->getWaitingSkill() != nullptr; }));
    answer(true);
  }
  EXPECT_EQ(casts(4), (std::vector<int>{1, 2, 3, 1}));
  // A second without a cast starts the rotation again.
  player->stopAutoFight();
  // Longer than the one second the rotation lasts without a cast. After the fourth cast, skill 2
  // would be next, so getting skill 1 again shows the restart.
  frames(1200);
  EXPECT_EQ(player->getAttackSkill(), a);
}

TEST_F(PlayerFight, ASingTimeCastsWhenDueAndCooldownsReachTheScripts) {
  registerSkillRows({{}, {1, 200, 0, false, 1, 500, 1500}});
  QZUserSkill* s = skill(1);
  BaseActor* mon = appear(100, 1, 3, 5);
  BaseActor::setSelectedActor(mon);
  // The point is left empty; the actor selected just before is the target.
  player->useSkill(s, engine::Point());
  ASSERT_TRUE(framesUntil([&] { return player->getPrepareSkill() == s; }));
  const uint32_t dwStart = world->getWorldTime();
  // The waiting mark stands in place of a resume time from the start of the sing until the answer
  // arrives.
  EXPECT_EQ(s->dwResumeTick, LocalPlayer::kWaitingMark);
  ASSERT_TRUE(framesUntil([&] { return player->getWaitingSkill() == s; }));
  EXPECT_GE(world->getWorldTime() - dwStart, 500u);
  EXPECT_EQ(casts(1), std::vector<int>{1});
  EXPECT_EQ(s->dwResumeTick, LocalPlayer::kWaitingMark);
  runScript("assert(cdChanges == 1)");
  // The cooldown is measured on the application's clock, not on the world time used for the sing
  // above.
  const uint32_t dwNow = m_pApp->getTime();
  answer(true);
  // The skill's own cooldown of 1500 sets the end, not the shorter common one of 200.
  EXPECT_EQ(s->dwResumeTick, dwNow + 1500);
  runScript("assert(cdChanges == 2)");
  EXPECT_FALSE(player->getSkillIsReady(s));  // cooling down
}

TEST_F(PlayerFight, ATargetLeavingDuringTheSingIsNeverUsed) {
  registerSkillRows({{}, {1, 0, 0, false, 1, 500, 0}});
  QZUserSkill* s = skill(1);
  s->retain();  // the test's own reference (the pool is drained below)
  BaseActor* mon = appear(100, 1, 3, 5);
  BaseActor::setSelectedActor(mon);
  player->useSkill(s, engine::Point());
  ASSERT_TRUE(framesUntil([&] { return player->getPrepareSkill() == s; }));
  route(qztest::ServerMsg(0, 5).u64(100));         // gone while singing
  // Releases what the pool still holds, so a pointer to the actor kept by the sing would now point
  // to freed memory.
  engine::AutoreleasePool::sharedPool()->clear();  // the actor is freed now
  // Three times the sing time of 500 ms, so a cast still pending would have come due.
  frames(1500);
  EXPECT_EQ(player->getPrepareSkill(), nullptr);
  EXPECT_EQ(player->getWaitingSkill(), nullptr);
  // The waiting mark is taken back to 0, since no cast went out and no answer will come to replace
  // it.
  EXPECT_EQ(s->dwResumeTick, 0u);
  s->release();
}

TEST_F(PlayerFight, TheScriptsDecideWhetherASkillIsUsable) {
  registerSkillRows({{}, {}});
  QZUserSkill* s = skill(1);
  EXPECT_TRUE(player->getSkillIsReady(s));
  runScript("usable = false");
  EXPECT_FALSE(player->getSkillIsReady(s));
  runScript("usable = 'error'");
  QZLogCapture log;
  // An error inside the rule counts as "not usable" and is logged; it does not reach the caller.
  EXPECT_FALSE(player->getSkillIsReady(s));
  EXPECT_TRUE(log.contains("", "calling 'QZSkillFunc_canUseSkill'"));
  // A cast whose answer never came asks the server for its cooldown.
  runScript("usable = true");
  s->dwResumeTick = LocalPlayer::kWaitingMark;
  // The call has a side effect: while the mark is set it answers false and sends the request
  // checked below.
  EXPECT_FALSE(player->getSkillIsReady(s));
  std::vector<Sent> all = sentUntil([](const std::vector<Sent>& a) { return !a.empty(); });
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all[0].category, 5);
  EXPECT_EQ(all[0].subId, 4);
}

TEST_F(PlayerFight, KeptSkillsStayAliveWhenTheirOwnerLetsThemGo) {
  registerSkillRows({{}, {}, {}});
  QZUserSkill* f = skill(1);
  QZUserSkill* d = skill(2);
  player->addFightSkill(f);
  player->setDefaultSkill(d);
  EXPECT_EQ(f->bInFightList, 1);
  // The test's own references keep both skills alive, so their counts can still be read after the
  // player lets go of them.
  f->retain();
  d->retain();
  const unsigned nFight = f->retainCount(), nDefault = d->retainCount();
  // Removing the skill gives up exactly one reference and clears its list flag. Removing it again
  // finds nothing and returns 0, without a second release.
  EXPECT_EQ(player->delFightSkill(1), 1);
  EXPECT_EQ(f->retainCount(), nFight - 1);
  EXPECT_EQ(f->bInFightList, 0);
  EXPECT_EQ(player->delFightSkill(1), 0);
  // Null clears the default skill and releases the one held before.
  player->setDefaultSkill(nullptr);
  EXPECT_EQ(d->retainCount(), nDefault - 1);
  f->release();
  d->release();
}

}  // namespace
}  // namespace playertest
