// The buff, heal, flag and movement kinds of the skill results on real
// actors of a real map, with real "buff" and "skillresult" tables: the
// values a buff is built from, heals without draws, flags, knock-backs,
// pushes into free cells and walls, leaps and dashes with their messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "common/encrypt/wrand.h"
#include "qzcore/cbp/qzCbpReader.h"
#include "qzcore/cbp/qzDslData.h"
#include "qzgame/actor/QZDynamicBuff.h"
#include "qzgame/combat/CBuffSystem.h"
#include "qzgame/combat/CMovementSystem.h"
#include "qzgame/combat/CSkillFlagSystem.h"
#include "qzgame/combat/CSkillResult.h"
#include "tests/combat/BuffFixture.h"
#include "tests/combat/support/CombatSupport.h"

namespace {

using combattest::CombatActor;

// One result row: every key the kinds read.
struct Row {
  double type = 0, id = 0, value = 0, rate = 0, interval = 0, timeParam = 0, maxTime = 0;
  double param = 0, rateType = 0, intervalRate = 0, intervalAddType = 0, maxDur = 0;
  double timeRate = 0, timeAddType = 0, vt = 0, aiId = 0;
};

class SkillKinds : public combattest::CombatFixture {
 protected:
  // Registers the rows as the table "skillresult"; row i of the result.
  std::vector<DSLData*> results(const std::vector<Row>& rows) {
    using qztest::CbpItem;
    std::vector<CbpItem> items;
    for (const Row& r : rows)
      items.push_back(CbpItem::box(
          "", {CbpItem::num("type", r.type), CbpItem::num("id", r.id),
               CbpItem::num("value", r.value), CbpItem::num("rate", r.rate),
               CbpItem::num("interval", r.interval), CbpItem::num("timeParam", r.timeParam),
               CbpItem::num("maxTime", r.maxTime), CbpItem::num("param", r.param),
               CbpItem::num("rateType", r.rateType), CbpItem::num("intervalRate", r.intervalRate),
               CbpItem::num("intervalAddType", r.intervalAddType), CbpItem::num("maxDur", r.maxDur),
               CbpItem::num("timeRate", r.timeRate), CbpItem::num("timeAddType", r.timeAddType),
               CbpItem::num("vt", r.vt), CbpItem::num("aiId", r.aiId)}));
    std::string dsl = m_Dir.write(
        "tables/skillresult.dsl",
        "array<table<double type, double id, double value, double rate, double interval,"
        " double timeParam, double maxTime, double param, double rateType, double intervalRate,"
        " double intervalAddType, double maxDur, double timeRate, double timeAddType, double vt,"
        " double aiId>> root");
    std::string cbp = m_Dir.write("tables/skillresult.cbp",
                                  qztest::cbpFile(qztest::cbpBody(CbpItem::box("root", items))));
    QZGameDataProvider::shareInstance()->addDataProvider("skillresult", dsl.c_str(), cbp.c_str());
    DSLData* pRoot =
        QZGameDataProvider::shareInstance()->getDataProvider("skillresult")->getDSLData();
    std::vector<DSLData*> out;
    for (size_t i = 0; i < rows.size(); ++i) out.push_back(pRoot->getObjectByIndex(int(i)));
    return out;
  }
  // A configured fighter (buffs, movement, flags) in the world.
  CombatActor* fighter(uint64_t id, int x, int y, int race = 1) {
    CombatActor* a = spawn(id, race, x, y);
    a->initConfig(nullptr);
    a->setHp(500, 1000);
    a->setMp(500, 1000);
    return a;
  }
  void run(DSLData* pRow, BaseActor* pCaster, BaseActor* pTarget, int x = 0, int y = 0) {
    tagSkillResultParam p;
    p.casterId = pCaster != nullptr ? pCaster->getServerRecog() : 0;
    p.targetId = pTarget != nullptr ? pTarget->getServerRecog() : 0;
    p.resultRow = pRow;
    p.x = uint16_t(x);
    p.y = uint16_t(y);
    CSkillResult::shared()->DoResult(&p, true);
  }
  static bool sameState(const WrandState& a, const WrandState& b) {
    return a.m_nIndex == b.m_nIndex &&
           std::equal(std::begin(a.m_uState), std::end(a.m_uState), std::begin(b.m_uState));
  }
  // The application's messages of a sub-id, category byte first.
  std::vector<std::string> appMessages(int nSubId) {
    std::vector<std::string> out;
    for (const std::string& m : m_pApp->serverBytes)
      if (m.size() >= 2 && m[0] == 0 && uint8_t(m[1]) == nSubId) out.push_back(m);
    return out;
  }
};

std::string le(uint64_t v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += char((v >> (8 * i)) & 0xFF);
  return s;
}

TEST_F(SkillKinds, BuffProcessBuildsTheBuffFromTheCastersNumbers) {
  bufftest::BuffRow heal;
  heal.type = 1;
  heal.value = 50;
  heal.interval = 4;
  heal.times = 9;
  heal.color = 0x112233;
  heal.colorPriority = 1;
  bufftest::registerBuffTable(m_Dir, {heal});
  Row r;
  r.type = 1;
  r.id = 1;
  r.rate = 5000;  // half the magic attack
  r.rateType = 1;
  r.timeParam = 2;
  r.intervalRate = 1000;  // + a tenth of the wizard attack
  r.intervalAddType = 2;
  Row one = r;  // one tick: the resistance cuts the wait
  one.timeParam = 1;
  Row dry = r;
  dry.id = 5;  // no such buff
  Row de = r;
  de.type = 32;
  std::vector<DSLData*> rows = results({r, one, dry, de});
  CombatActor* caster = fighter(1, 10, 10);
  caster->setMinMagicAtta(100);
  caster->setMaxMagicAtta(100);
  caster->setMinWizardAtta(30);
  caster->setMaxWizardAtta(30);
  CombatActor* target = fighter(2, 11, 10);
  run(rows[0], caster, target);
  CBuffSystem* bs = target->getBuffSystem();
  ASSERT_EQ(bs->Count(), 1);
  QZDynamicBuff* b = bs->BuffAt(0);
  EXPECT_EQ(b->getIntValue(), 100);  // 5000 x 100 / 10000 + 50
  EXPECT_EQ(b->wActWait, 7);         // 4 + 3
  EXPECT_EQ(b->dwTwice, 2);
  EXPECT_EQ(b->getGiver(), caster);
  EXPECT_EQ(target->getBodyColor(), 0x112233u);
  std::vector<int> hp;
  for (int i = 0; i < 15; ++i) {
    tickAll(m_pApp->getWorldTime() + 1000);
    m_pApp->advanceWorldTime(1000);
  }
  EXPECT_EQ(target->getHP(), 700);
  EXPECT_EQ(bs->Count(), 0);

  // A dead target, a missing row, a target without buff system: nothing.
  run(rows[2], caster, target);
  CombatActor* bare = spawn(3, 1, 12, 10);
  bare->setHp(100, 100);
  run(rows[0], caster, bare);
  EXPECT_EQ(bs->Count(), 0);

  // Kind 32 on a target without buff system: not even the hit roll.
  const WrandState before = wrand_save_state();
  run(rows[3], caster, bare);
  EXPECT_TRUE(sameState(before, wrand_save_state()));

  // One tick and a resistance of a quarter: the wait is cut, the count stays.
  CombatActor* resist = fighter(4, 12, 11);
  tagSkillResultParam p;
  p.casterId = 1;
  p.targetId = 4;
  p.resultRow = rows[1];
  CSkillResult::shared()->AddBufProcess(&p, 0.25f);
  QZDynamicBuff* cut = resist->getBuffSystem()->BuffAt(0);
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->wActWait, 5);  // 7 x 0.75
  EXPECT_EQ(cut->dwTwice, 1);
}

TEST_F(SkillKinds, HealsAndSharesWithoutDraws) {
  Row cure;
  cure.type = 13;
  cure.rate = 5000;
  cure.value = 10;
  Row give;
  give.type = 25;
  give.rate = 1000;
  give.value = 5000;
  Row drain;
  drain.type = 47;
  drain.id = 1;
  drain.rate = -5000;
  Row mana = drain;
  mana.id = 2;
  mana.rate = 1000;
  std::vector<DSLData*> rows = results({cure, give, drain, mana});
  CombatActor* caster = fighter(1, 10, 10);
  CombatActor* target = fighter(2, 11, 10);
  struct Case {
    int lo, hi, heal;
  } cases[] = {{200, 200, 110}, {300, 100, 160}};
  for (const Case& c : cases) {
    caster->setMinWizardAtta(c.lo);
    caster->setMaxWizardAtta(c.hi);
    target->setHp(100, 1000);
    const WrandState before = wrand_save_state();
    run(rows[0], caster, target);
    EXPECT_TRUE(sameState(before, wrand_save_state())) << c.lo;
    EXPECT_EQ(target->getHP(), 100 + c.heal) << c.lo;
  }
  caster->setHp(1000, 1000);
  target->setHp(100, 1000);
  run(rows[1], caster, target);
  EXPECT_EQ(caster->getHP(), 900);
  EXPECT_EQ(target->getHP(), 150);
  run(rows[1], target, target);  // not to itself
  EXPECT_EQ(target->getHP(), 150);

  target->setHp(300, 1000);
  run(rows[2], caster, target);
  EXPECT_EQ(target->getHP(), 0);
  EXPECT_EQ(target->getKillHandler(), caster->getServerRecog());
  target->setMp(100, 1000);
  run(rows[3], caster, target);
  EXPECT_EQ(target->getMP(), 200);
}

TEST_F(SkillKinds, OneRowEach) {
  bufftest::BuffRow b;
  b.type = 5;
  b.times = -1;
  b.interval = 1;
  bufftest::registerBuffTable(m_Dir, {b});
  Row def;
  def.type = 2;
  def.id = 1;
  Row set;
  set.type = 20;
  set.id = 5;
  set.value = 9;
  set.timeParam = 1000;
  Row clear;
  clear.type = 21;
  clear.value = 5;
  clear.vt = 1;  // the caster's flag
  Row fly;
  fly.type = 28;
  fly.value = 2;
  Row self;
  self.type = 63;
  std::vector<DSLData*> rows = results({def, set, clear, fly, self});
  CombatActor* caster = fighter(1, 10, 10);
  CombatActor* target = fighter(2, 12, 10);
  ASSERT_NE(target->getBuffSystem()->Append(1, nullptr), nullptr);
  run(rows[0], caster, target);
  EXPECT_EQ(target->getBuffSystem()->Count(), 0);

  int32_t v = 0;
  run(rows[1], caster, target);
  EXPECT_TRUE(target->getSkillFlagSystem()->GetValue(5, v));
  EXPECT_EQ(v, 9);
  caster->getSkillFlagSystem()->Set(5, 3, 1000);
  run(rows[2], caster, target);
  EXPECT_FALSE(caster->getSkillFlagSystem()->GetValue(5, v));
  EXPECT_TRUE(target->getSkillFlagSystem()->GetValue(5, v));

  // Kind 28: knocked away from the caster, two cells to the right.
  std::vector<std::pair<int, std::string>> knocks;
  static std::vector<std::pair<int, std::string>>* s_pKnocks;
  s_pKnocks = &knocks;
  BaseActor::setWorldMessageHandler([](uint16_t sub, QZStreamBuffer* body) {
    s_pKnocks->emplace_back(sub, std::string(body->get_data_ptr(), size_t(body->get_data_size())));
    return 1;
  });
  run(rows[3], caster, target);
  BaseActor::setWorldMessageHandler(nullptr);
  ASSERT_EQ(knocks.size(), 1u);
  EXPECT_EQ(knocks[0].first, 50);

  // Kind 63 without a pull: the instant move announced as 27.
  const size_t nBefore = world.messages.size();
  run(rows[4], caster, target, 15, 12);
  ASSERT_EQ(world.messages.size(), nBefore + 1);
  EXPECT_EQ(world.messages.back().first, 27);
  EXPECT_EQ(world.messages.back().second,
            le(1, 8) + le(15, 2) + le(12, 2) + le(uint8_t(caster->getDirection()), 1));
}

TEST_F(SkillKinds, PushesLeapsAndDashes) {
  std::vector<std::string> pic(20, std::string(20, '.'));
  pic[10][14] = '#';  // a wall three cells right of (11, 10)
  pic[4][9] = '#';
  for (int x = 1; x < 20; ++x) pic[15][x] = '#';  // row 15 blocked to the edge
  loadMap(qztest::MapSpec::fromPicture(pic));
  Row push;
  push.type = 38;
  push.value = 2;
  push.interval = 120;
  push.id = 7;
  push.timeParam = 500;
  Row far = push;
  far.value = 3;
  Row leap;
  leap.type = 69;
  leap.interval = 300;
  leap.id = 8;
  leap.maxTime = 400;
  Row dash;
  dash.type = 70;
  dash.value = 4;
  dash.id = 9;
  dash.timeParam = 600;
  std::vector<DSLData*> rows = results({push, far, leap, dash});
  CombatActor* caster = fighter(1, 10, 10);
  CombatActor* target = fighter(2, 11, 10);
  int32_t v = 0;
  run(rows[0], caster, target);
  std::vector<std::string> pushes = appMessages(55);
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0], std::string("\0\x37", 2) + le(2, 8) + le(13, 2) + le(10, 2) + le(120, 2) +
                           le(6, 1) + le(0, 1));
  EXPECT_EQ(target->getDirection(), 6);
  EXPECT_FALSE(target->getSkillFlagSystem()->GetValue(7, v));
  run(rows[1], caster, target);  // into the wall: the flag instead
  EXPECT_EQ(appMessages(55).size(), 1u);
  EXPECT_TRUE(target->getSkillFlagSystem()->GetValue(7, v));

  // A leap blocked up to the map's edge stays put, still announced.
  CombatActor* leaper = fighter(3, 5, 15);
  run(rows[2], leaper, nullptr, 2, 15);
  ASSERT_FALSE(world.messages.empty());
  EXPECT_EQ(world.messages.back().first, 23);
  EXPECT_EQ(world.messages.back().second, le(3, 8) + le(5, 2) + le(15, 2) + le(6, 1) + le(300, 2));
  EXPECT_TRUE(leaper->getSkillFlagSystem()->GetValue(8, v));
  // A far leap lands two cells back toward the caster.
  run(rows[2], caster, nullptr, 10, 5);
  EXPECT_EQ(world.messages.back().second, le(1, 8) + le(10, 2) + le(7, 2) + le(0, 1) + le(300, 2));
  EXPECT_EQ(caster->getDestY(), 7);

  // A dash with a wall right in front: the flag, no move.
  CombatActor* dasher = fighter(4, 9, 5);
  dasher->setDirection(0);
  const size_t nApp = m_pApp->serverBytes.size();
  run(rows[3], dasher, nullptr);
  EXPECT_TRUE(dasher->getSkillFlagSystem()->GetValue(9, v));
  EXPECT_TRUE(appMessages(69).empty());
  dasher->getSkillFlagSystem()->Remove(9);
  dasher->setDirection(4);
  run(rows[3], dasher, nullptr);
  std::vector<std::string> dashes = appMessages(69);
  ASSERT_EQ(dashes.size(), 1u);
  EXPECT_EQ(dashes[0], std::string("\0\x45", 2) + le(4, 8) + le(9, 2) + le(9, 2) + le(0, 2) +
                           le(4, 1) + le(0, 1));
  EXPECT_FALSE(dasher->getSkillFlagSystem()->GetValue(9, v));
  (void)nApp;
}

}  // namespace
