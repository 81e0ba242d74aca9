// The result kinds acting on the world, one result row each, in the real
// world registry on a real map: summons (17), the map's shake (18), a
// monster's shout through the scripts (24), a burning cell (35), a new model
// (46) and a sound message (71).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Array.h"
#include "qzcore/core/qzGameDataProvider.h"
#include "qzgame/actor/QZActorProperty.h"
#include "qzgame/combat/CSkillResult.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/world/QZFire.h"
#include "tests/combat/support/CombatSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/QZCbpWriter.h"
#include "tests/world/WorldTest.h"
#include "tests/worldsupport/FramePackages.h"

namespace {

using combattest::Result;

class WorldKinds : public worldtest::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // A crowded corner: every cell of rows 1 to 9 blocked but (3, 3) and
    // (5, 4); a wall elsewhere does not matter.
    std::vector<std::string> rows(30, std::string(40, '.'));
    for (int y = 1; y < 10; ++y)
      for (int x = 1; x < 10; ++x) rows[y][x] = '#';
    rows[3][3] = rows[4][5] = '.';
    loadMap(qztest::MapSpec::fromPicture(rows));
    worldtest::writeFrames(m_Dir, "otherentity", 7, 2, false);
    worldtest::registerPackage("otherentity", false);
    registerMonsters({worldtest::MonsterRow()});
    caster = world->createEntityByConfig(1, 20, 20);
    ASSERT_NE(caster, nullptr);
    caster->setMaxMagicAtta(1000);
    hero = makeMainPlayer(7, 21, 20);
    ASSERT_NE(hero, nullptr);
  }
  void TearDown() override {
    worldtest::unregisterPackage("otherentity");
    WorldTest::TearDown();
  }
  // Registers the rows as the results of one "skill" table (once a test),
  // without the thinning of far targets.
  std::vector<DSLData*> table(std::vector<Result> rows) {
    for (Result& r : rows) r.ignoreTargetDis = 1;
    std::vector<DSLData*> out = combattest::resultRows(m_Dir, rows);
    EXPECT_EQ(out.size(), rows.size());
    out.resize(rows.size(), nullptr);
    return out;
  }
  // Carries out the row from the caster at the hero on the cell.
  void run(DSLData* pRow, int x = 21, int y = 20) {
    tagSkillResultParam param;
    param.casterId = caster->getServerRecog();
    param.targetId = hero->getServerRecog();
    param.resultRow = pRow;
    param.skillId = 9;
    param.x = uint16_t(x);
    param.y = uint16_t(y);
    CSkillResult::shared()->DoResult(&param, true);
  }

  BaseActor* caster = nullptr;
  LocalPlayer* hero = nullptr;
};

TEST_F(WorldKinds, MobFireLightsTheCellForTheRowsTime) {
  Result r;
  r.type = 35;
  r.rate = 10000;
  r.value = 40;
  r.id = 7;
  r.interval = 2000;
  r.timeParam = 5000;  // half the caster's 1000 magic attack: + 500 ms
  Result huge = r, negative = r, off = r;
  huge.timeParam = 1e12;  // cut to five minutes
  negative.timeParam = 0;
  negative.interval = -5e9;  // burns for 0 ms
  off.rate = 0;              // lights nothing
  std::vector<DSLData*> rows = table({r, huge, negative, off});
  const uint32_t now = world->getWorldTime();
  for (int i = 0; i < 4; ++i) run(rows[i], 21 + i, 20);
  QZFire* fire = world->getFireByXY(21, 20);
  ASSERT_NE(fire, nullptr);
  EXPECT_EQ(fire->GetMasterPtr(), caster);
  EXPECT_EQ(fire->GetExpireTime(), now + 2500);
  ASSERT_NE(world->getFireByXY(22, 20), nullptr);
  EXPECT_EQ(world->getFireByXY(22, 20)->GetExpireTime(), now + 300000);
  ASSERT_NE(world->getFireByXY(23, 20), nullptr);
  EXPECT_EQ(world->getFireByXY(23, 20)->GetExpireTime(), now);
  EXPECT_EQ(world->getFireByXY(24, 20), nullptr);
}

TEST_F(WorldKinds, MobEntityFindsTheFewFreeCellsOfACrowdedCorner) {
  Result scatter;
  scatter.type = 17;
  scatter.buffType = 1;
  scatter.id = 1;
  scatter.value = 3;
  scatter.rate = 2;  // around (4, 4): only (3, 3) and (5, 4) are free
  Result nowhere = scatter;
  nowhere.rate = 0;  // without radius and fixed cell
  nowhere.value = 2;
  Result fixed = nowhere;
  fixed.timeRate = 5;
  fixed.effectId = 4;
  fixed.value = 1;
  Result searchOnly = fixed;
  searchOnly.buffType = 3;
  searchOnly.value = 1e12;
  Result none = fixed;
  none.buffType = 2;
  std::vector<DSLData*> rows = table({scatter, nowhere, fixed, searchOnly, none});
  QZLogCapture log;
  const int before = world->getMonsterCountByID(1);
  run(rows[0], 4, 4);
  EXPECT_EQ(world->getMonsterCountByID(1), before + 3);
  engine::Array* all = world->getAllActors();
  for (engine::Object* o : *all) {
    BaseActor* a = static_cast<BaseActor*>(o);
    if (a == caster || a == hero) continue;
    int x = 0, y = 0;
    a->GetPosition(x, y);
    EXPECT_TRUE((x == 3 && y == 3) || (x == 5 && y == 4)) << x << "," << y;
  }
  EXPECT_FALSE(log.contains("ANDROID_E", "MobEntity"));

  // One error line per monster asked for.
  run(rows[1], 4, 4);
  EXPECT_EQ(log.count("ANDROID_E", "Skill MobEntity Error,position error,skillid=9,mid=1,x=0,y=0"),
            2);
  run(rows[2], 30, 20);
  EXPECT_EQ(world->getMonsterCountByID(1), before + 4);
  // Kind 3 searches but creates nothing (the huge count cut, logged); kind 2
  // does nothing.
  run(rows[3], 30, 20);
  run(rows[4], 30, 20);
  EXPECT_EQ(world->getMonsterCountByID(1), before + 4);
  EXPECT_EQ(log.count("ANDROID_E", "Skill MobEntity count 2147483647 above 100"), 1);
}

TEST_F(WorldKinds, ShoutSaysTheMonstersLine) {
  combattest::registerMonsterSay(m_Dir, {"grr", "you again"});
  runScript("said = {} QZFloatMsg = { show = function(text) said[#said + 1] = text end }");
  Result r;
  r.type = 24;
  r.buffType = 3;
  r.id = 1;
  Result missing = r, other = r;
  missing.id = 7;       // no such line
  other.buffType = 11;  // not a shout kind
  std::vector<DSLData*> rows = table({r, missing, other});
  for (DSLData* row : rows) run(row);
  runScript("n = #said first = said[1]");
  runScript("assert(n == 1, 'lines: ' .. n) assert(first == 'you again', first)");
}

TEST_F(WorldKinds, ShakeModelAndSound) {
  Result shake;
  shake.type = 18;
  shake.rate = 0x10005;  // amplitude 5
  shake.value = 400;
  Result model;
  model.type = 46;
  model.id = 12;
  Result sound;
  sound.type = 71;
  sound.value = 3;
  sound.id = 0x1234;
  std::vector<DSLData*> rows = table({shake, model, sound});
  run(rows[0]);
  EXPECT_TRUE(GameMap::shareInstance()->isShaking());
  run(rows[1]);
  EXPECT_EQ(caster->getBody(), 12);

  combattest::TestWorld recorder;
  CombatWorld::set(&recorder);
  tagSkillResultParam param;  // no actor needed
  param.resultRow = rows[2];
  CSkillResult::shared()->DoResult(&param, true);
  CombatWorld::set(nullptr);
  ASSERT_EQ(recorder.messages.size(), 1u);
  EXPECT_EQ(recorder.messages[0].first, 70);
  EXPECT_EQ(recorder.messages[0].second, std::string("\x03\x00\x34\x12", 4));
}

}  // namespace
