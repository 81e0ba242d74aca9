// Learned skills and casting on a real map with a real "skill" table: the
// skill list and its records, the refusals of a cast in their order, a
// monster's box skill with its MP cost, distance condition, cooldown and
// common cooldown taking exactly the computed HP from everyone in the box, a
// sing that completes when due (and not after its caster died), delayed and
// single-target act ranges, the near attack through a delayed result, and a
// cast that survives a script replacing its caster's systems.
#include <gtest/gtest.h>

#include <cstring>

#include "common/base/QZStreamBuffer.h"
#include "platform/engine/Array.h"
#include "qzcore/cbp/qzCbpReader.h"
#include "qzcore/core/qzGameDataProvider.h"
#include "qzgame/actor/QZEntityMsg.h"
#include "qzgame/combat/CSkillSubSystem.h"
#include "qzgame/combat/QZUserSkill.h"
#include "tests/combat/support/CombatSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/QZCbpWriter.h"

namespace {

using namespace combattest;

// A box of 3 x 3 cells around the caster hitting enemies for the caster's
// whole physical attack.
ActRange ownBox(double half = 1) {
  ActRange r;
  r.rangeCenter = 1;
  r.rangeType = 3;
  r.xStart = -half;
  r.xEnd = half;
  r.yStart = -half;
  r.yEnd = half;
  Act a;
  a.conds = {{1, 1, 0, false}};
  a.results = {{3, 0, 0, 0, 10000, 0, 0}};
  r.acts = {a};
  return r;
}

Skill boxSkill(double sing = 0) {
  Skill s;
  s.commonCd = 1500;
  Level l;
  l.singTime = sing;
  l.cooldownTime = 500;
  l.spellConds = {{8, 50, 0, true}, {13, 5, 0, false}};
  l.actRange = {ownBox()};
  s.levels = {l};
  return s;
}

class SkillCasting : public CombatFixture {
 protected:
  void SetUp() override {
    CombatFixture::SetUp();
    std::vector<Skill> rows(12);
    rows[1] = boxSkill();
    rows[2] = boxSkill(800);
    rows[3] = boxSkill();
    rows[4] = boxSkill();
    rows[4].NormalAttackSkill = true;
    // 5: a box at the given cell, then the owner's target alone.
    {
      Level l;
      ActRange box = ownBox();
      box.rangeCenter = 2;
      ActRange single = ownBox();
      single.rangeType = 0;
      single.rangeCenter = 0;
      l.actRange = {box, single};
      rows[5].levels = {l};
    }
    // 6: kind 34 before the hit, in one act.
    {
      Level l;
      ActRange box = ownBox();
      box.acts[0].results = {{34, 0, 0, 0, 0, 0, 0}, {3, 0, 0, 0, 10000, 0, 0}};
      l.actRange = {box};
      rows[6].levels = {l};
    }
    // 7: a box of 257 x 256 cells.
    {
      Level l;
      l.actRange = {ownBox()};
      l.actRange[0].xStart = 0;
      l.actRange[0].xEnd = 256;
      l.actRange[0].yStart = 0;
      l.actRange[0].yEnd = 255;
      rows[7].levels = {l};
    }
    // 8: the box 300 ms later.
    {
      Level l;
      l.actRange = {ownBox()};
      l.actRange[0].delay = 300;
      rows[8].levels = {l};
    }
    rows[9].hasLevels = false;
    rows[10] = boxSkill();
    rows[10].levels[0].spellConds = {{9, 0, 0, false}, {36, 0, 0, false}};
    rows[11].skillClass = 1;
    rows[11].levels.resize(1);
    registerSkillTable(m_Dir, rows);

    monster = spawn(1, 1, 10, 10);
    monster->initConfig(nullptr);  // the skill subsystem and flags, enemy
    monster->setPlainFighter(100, 0);
    monster->setHp(1000, 1000);
    monster->setMp(200, 1000);
    monster->setDirection(2);
    player = spawn(2, 0, 11, 10, true);  // the main player, in the box
    player->setPlainFighter(10, 20);
    bystander = spawn(3, 0, 9, 11);  // another player, in the box
    bystander->setPlainFighter(10, 30);
    far = spawn(4, 0, 14, 10);  // out of the box
    far->setPlainFighter(10, 0);
    monster->setTargetId(2);
    skills = monster->getSkillSystem();
    ASSERT_NE(skills, nullptr);
    for (int id = 1; id <= 11; ++id) skills->LearnSkill(id, 1, false);
  }
  void clearRecords() {
    for (CombatActor* a : actors) a->hpChanges.clear();
    world.messages.clear();
  }

  CombatActor* monster = nullptr;
  CombatActor* player = nullptr;
  CombatActor* bystander = nullptr;
  CombatActor* far = nullptr;
  CSkillSubSystem* skills = nullptr;
};

TEST_F(SkillCasting, LearnedSkillRecords) {
  CSkillSubSystem sys;
  const int prio[] = {5, 0, 7, 5};
  std::vector<QZUserSkill*> made;
  for (int i = 0; i < 4; ++i) {
    QZUserSkill* s = QZUserSkill::create();
    s->nSkillId = uint16_t(20 + i);
    s->priorityLevel = uint8_t(prio[i]);
    sys.addSkill(s);
    sys.addSkill(s);  // once only
    made.push_back(s);
  }
  ASSERT_EQ(sys.GetSkills()->count(), 4u);
  EXPECT_EQ(sys.GetSkills()->objectAtIndex(0), made[2]);
  EXPECT_EQ(sys.GetSkills()->objectAtIndex(1), made[3]);
  EXPECT_EQ(sys.GetSkills()->objectAtIndex(2), made[0]);
  EXPECT_EQ(sys.GetSkills()->objectAtIndex(3), made[1]);
  EXPECT_TRUE(sys.ForgetSkill(21));
  EXPECT_FALSE(sys.ForgetSkill(21));
  EXPECT_EQ(sys.GetSkillLevel(99), 0);

  // Learning again changes only the level and the auto-cast flag.
  ASSERT_TRUE(sys.LearnSkill(1, 3, true));
  QZUserSkill* s = sys.GetSkillInfoPtr(1);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->bEnable, 0);
  EXPECT_EQ(s->bNoAutoCast, 0);
  EXPECT_NE(s->stdSkill, nullptr);
  sys.LearnSkill(1, 2, false);
  EXPECT_EQ(s->nLevel, 2);
  EXPECT_EQ(s->bEnable, 0);
  EXPECT_EQ(s->bNoAutoCast, 0);
  sys.LearnSkill(1, 2, true);
  EXPECT_EQ(s->bNoAutoCast, 1);

  // Level rows: level 0 reads the first, a level past the end the last.
  EXPECT_EQ(s->getSpellDistance(), 5);
  EXPECT_EQ(s->getMinLearnLevel(), 1000);
  EXPECT_FALSE(s->getIsPassive());
  s->nLevel = 0;
  EXPECT_NE(s->getCurrLevelInfo(), nullptr);
  s->nLevel = 200;
  EXPECT_EQ(s->getCurrLevelInfo(), s->getCurrLevelInfo());
  sys.LearnSkill(9, 1, false);
  EXPECT_EQ(sys.GetSkillInfoPtr(9)->getCurrLevelInfo(), nullptr);
  EXPECT_EQ(sys.GetSkillInfoPtr(9)->getSpellDistance(), 1);

  // The server's form.
  QZStreamBuffer* b = QZStreamBuffer::alloc_buffer(0);
  *b << static_cast<unsigned short>(3) << static_cast<unsigned char>(4)
     << static_cast<unsigned short>(9) << 1500 << 77 << -5 << static_cast<unsigned char>(1);
  QZUserSkill* r = QZUserSkill::create();
  r->readAttr(b);
  b->release();
  EXPECT_EQ(r->nSkillId, 3);
  EXPECT_EQ(r->nLevel, 4);
  EXPECT_EQ(r->mjs, 9);
  EXPECT_EQ(r->dwResumeTick, m_pApp->getTime() + 1500);
  EXPECT_EQ(r->exp, 77);
  EXPECT_EQ(r->mjOutTime, -5);
  EXPECT_EQ(r->bEnable, 0);
  EXPECT_NE(r->stdSkill, nullptr);
  // A short record reads zeros for what is missing.
  QZStreamBuffer* shortRec = QZStreamBuffer::alloc_buffer(0);
  *shortRec << static_cast<unsigned short>(2);
  QZUserSkill* r2 = QZUserSkill::create();
  r2->readAttr(shortRec);
  shortRec->release();
  EXPECT_EQ(r2->nSkillId, 2);
  EXPECT_EQ(r2->nLevel, 0);
  EXPECT_EQ(r2->bEnable, 1);
}

TEST_F(SkillCasting, RefusalsInOrder) {
  CSkillSubSystem ownerless;
  EXPECT_EQ(ownerless.UseSkill(1, 0, 0, true, 0, false), -1);
  EXPECT_EQ(ownerless.NearAttack(nullptr, 0, 0), -1);
  EXPECT_EQ(skills->UseSkill(99, 0, 0, true, 0, false), -1);  // no such row
  EXPECT_EQ(skills->UseSkill(0, 0, 0, true, 0, false), -1);   // not learned
  skills->GetSkillInfoPtr(3)->nLevel = 0;
  EXPECT_EQ(skills->UseSkill(3, 0, 0, true, 0, false), -1);
  EXPECT_EQ(skills->UseSkill(9, 0, 0, true, 0, false), -1);   // no level rows
  EXPECT_EQ(skills->UseSkill(11, 0, 0, true, 0, false), -1);  // a monster casts class 4 only
  // The first failing use condition's code, before anything is sent.
  EXPECT_EQ(skills->UseSkill(10, 0, 0, true, 0, false), 1);
  monster->setTargetId(0);
  EXPECT_EQ(skills->UseSkill(10, 0, 0, true, 0, false), -1);
  EXPECT_TRUE(world.messages.empty());
  EXPECT_TRUE(player->hpChanges.empty());
  EXPECT_EQ(monster->getMP(), 200);

  // Skill types by race.
  struct R {
    int race;
    double type;
    bool refused;
  } races[] = {{0, 1, true}, {0, 4, true}, {0, 6, true}, {0, 2, false},
               {4, 1, true}, {4, 6, true}, {4, 4, false}};
  for (const R& r : races) {
    std::vector<Skill> rows(2);
    rows[1].skillType = r.type;
    rows[1].levels.resize(1);
    QZGameDataProvider::destroyInstance();
    registerSkillTable(m_Dir, rows);
    CombatActor* a = spawn(50 + r.race, r.race, 20, 20);
    a->createSkillSubSystem();
    a->getSkillSystem()->LearnSkill(1, 1, false);
    EXPECT_EQ(a->getSkillSystem()->UseSkill(1, 0, 0, true, 0, false), r.refused ? -1 : 0)
        << r.race << " " << r.type;
    world.remove(a);
  }
}

TEST_F(SkillCasting, BoxSkillOfAMonster) {
  const uint32_t t0 = m_pApp->getTime();
  EXPECT_EQ(skills->UseSkill(1, 0, 0, true, 0, false), 0);
  // The spell message: id, skill 1, level 1, facing, no sound.
  ASSERT_EQ(world.count(18), 1);
  std::string spell = world.messages[0].second;
  ASSERT_EQ(spell.size(), 16u);
  EXPECT_EQ(uint8_t(spell[0]), 1);
  EXPECT_EQ(uint8_t(spell[8]), 1);
  EXPECT_EQ(uint8_t(spell[10]), 1);
  EXPECT_EQ(uint8_t(spell[11]), monster->getDirection());
  EXPECT_EQ(spell.substr(12), std::string(4, '\0'));
  // 100 attack against defence 20 and 30; nobody outside the box.
  ASSERT_EQ(player->hpChanges.size(), 1u);
  EXPECT_EQ(player->hpChanges[0].first, -80);
  EXPECT_EQ(player->getHP(), 920);
  ASSERT_EQ(bystander->hpChanges.size(), 1u);
  EXPECT_EQ(bystander->hpChanges[0].first, -70);
  EXPECT_TRUE(far->hpChanges.empty());
  EXPECT_TRUE(monster->hpChanges.empty());  // itself: not an enemy
  EXPECT_EQ(monster->getMP(), 150);
  // Its own cooldown is lengthened by the common one; a normal attack skill
  // keeps its own.
  EXPECT_EQ(skills->GetSkillInfoPtr(1)->dwResumeTick, t0 + 1500);
  EXPECT_EQ(skills->GetSkillInfoPtr(3)->dwResumeTick, t0 + 1500);
  EXPECT_EQ(skills->GetSkillInfoPtr(4)->dwResumeTick, 0u);
  // A second cast while cooling down is refused; bypassing the cooldown is not.
  EXPECT_EQ(skills->UseSkill(1, 0, 0, true, 0, false), -1);
  EXPECT_EQ(skills->UseSkill(3, 0, 0, true, 0, false), -1);
  EXPECT_EQ(skills->UseSkill(4, 0, 0, true, 0, false), 0);
  EXPECT_EQ(player->hpChanges.size(), 2u);
  m_pApp->frame(1500);
  EXPECT_EQ(skills->UseSkill(1, 0, 0, true, 0, false), 0);
  EXPECT_EQ(player->hpChanges.size(), 3u);
  // Not enough MP for the cost, then a target too far for the distance row.
  monster->setMp(40, 1000);
  m_pApp->frame(1500);
  EXPECT_EQ(skills->UseSkill(1, 0, 0, true, 0, false), -1);
  monster->setMp(1000, 1000);
  player->setCurrentXY(16, 10);
  EXPECT_EQ(skills->UseSkill(1, 0, 0, true, 0, false), -1);
}

TEST_F(SkillCasting, AServerMonsterInTheBoxOnlyLosesHp) {
  CombatActor* other = spawn(5, 12, 10, 9);  // no systems: made by the server
  other->setPlainFighter(0, 5);
  EXPECT_EQ(other->getSkillSystem(), nullptr);
  EXPECT_EQ(skills->UseSkill(1, 0, 0, true, 0, false), 0);
  ASSERT_EQ(other->hpChanges.size(), 1u);
  EXPECT_EQ(other->hpChanges[0].first, -95);
  EXPECT_EQ(other->getSkillSystem(), nullptr);
  EXPECT_EQ(other->getSkillFlagSystem(), nullptr);
}

TEST_F(SkillCasting, SingCompletesWhenDue) {
  const uint32_t w0 = m_pApp->getWorldTime();
  EXPECT_EQ(skills->UseSkill(2, 4, 4, true, 0, false), 0);
  EXPECT_EQ(world.count(18), 1);
  EXPECT_EQ(skills->getSingSkillId(), 2);
  EXPECT_TRUE(player->hpChanges.empty());
  EXPECT_EQ(monster->getMP(), 200);
  EXPECT_EQ(skills->UseSkill(2, 4, 4, true, 0, false), -1);  // singing already
  EXPECT_EQ(skills->UseSkill(2, 5, 4, true, 0, false), -1);
  tickAll(w0 + 799);
  EXPECT_TRUE(player->hpChanges.empty());
  tickAll(w0 + 800);
  ASSERT_EQ(player->hpChanges.size(), 1u);
  EXPECT_EQ(player->hpChanges[0].first, -80);
  EXPECT_EQ(monster->getMP(), 150);
  EXPECT_EQ(skills->getSingSkillId(), 0);
  EXPECT_NE(skills->GetSkillInfoPtr(2)->dwResumeTick, 0u);

  // Another skill while singing is cast at once; the sing still completes.
  m_pApp->frame(2000);
  const uint32_t w1 = m_pApp->getWorldTime();
  EXPECT_EQ(skills->UseSkill(2, 4, 4, true, 0, false), 0);
  EXPECT_EQ(skills->UseSkill(4, 0, 0, true, 0, false), 0);
  EXPECT_EQ(player->hpChanges.size(), 2u);
  tickAll(w1 + 800);
  EXPECT_EQ(player->hpChanges.size(), 3u);

  // A caster that dies meanwhile never completes it.
  m_pApp->frame(2000);
  const uint32_t w2 = m_pApp->getWorldTime();
  EXPECT_EQ(skills->UseSkill(2, 4, 4, true, 0, false), 0);
  monster->setDied(true);
  tickAll(w2 + 800);
  EXPECT_EQ(player->hpChanges.size(), 3u);
  EXPECT_EQ(skills->getSingSkillId(), 0);
}

TEST_F(SkillCasting, SingleTargetAfterABoxHitsOnlyTheTarget) {
  // The box round (9, 11) holds the bystander alone, on its last cell, so
  // the shared scratch array holds it when the single range comes; the
  // target stands apart and is the only one that range reaches.
  player->setCurrentXY(20, 20);
  bystander->setCurrentXY(10, 12);
  EXPECT_EQ(skills->UseSkill(5, 9, 11, true, 0, false), 0);
  EXPECT_EQ(bystander->hpChanges.size(), 1u);
  EXPECT_EQ(player->hpChanges.size(), 1u);
  // A range centred on the target needs one; one on the given cell needs a
  // cell on the map: both refuse the cast.
  monster->setTargetId(0);
  EXPECT_EQ(skills->UseSkill(5, 9, 11, true, 0, true), -1);  // centre 0: no target
  EXPECT_EQ(skills->UseSkill(5, 0, 5, true, 0, true), -1);   // centre 2 off the map
}

TEST_F(SkillCasting, IgnoreDefenceCarriesThroughThePass) {
  player->setMinHysicalDefence(10);
  player->setMaxHysicalDefence(30);
  bystander->setMinHysicalDefence(10);
  bystander->setMaxHysicalDefence(30);
  EXPECT_EQ(skills->UseSkill(6, 0, 0, true, 0, false), 0);
  EXPECT_EQ(player->hpChanges.at(0).first, -100);
  EXPECT_EQ(bystander->hpChanges.at(0).first, -100);
}

TEST_F(SkillCasting, HugeBoxesAreRefused) {
  QZLogCapture log;
  EXPECT_EQ(skills->UseSkill(7, 0, 0, true, 0, false), -1);
  EXPECT_EQ(log.count("ANDROID_E", " ... execActRange box of 257 x 256 cells refused, skill 7"), 1);
  EXPECT_EQ(world.visibleCalls, 0);
  EXPECT_EQ(skills->GetSkillInfoPtr(7)->dwResumeTick, 0u);
}

TEST_F(SkillCasting, DelayedActRangeRunsWithItsCastRows) {
  const uint32_t w0 = m_pApp->getWorldTime();
  EXPECT_EQ(skills->UseSkill(8, 0, 0, true, 0, false), 0);
  EXPECT_TRUE(player->hpChanges.empty());
  EXPECT_TRUE(skills->ForgetSkill(8));  // forgotten meanwhile
  tickAll(w0 + 299);
  EXPECT_TRUE(player->hpChanges.empty());
  tickAll(w0 + 300);
  EXPECT_EQ(player->hpChanges.size(), 1u);
  EXPECT_EQ(bystander->hpChanges.size(), 1u);
}

TEST_F(SkillCasting, NearAttack) {
  monster->setAttackSpeed(1000);
  const uint32_t w0 = m_pApp->getWorldTime();
  EXPECT_EQ(skills->NearAttack(nullptr, 0, 0), 0);
  ASSERT_EQ(world.count(26), 1);
  EXPECT_EQ(world.messages[0].second.size(), 16u);
  EXPECT_TRUE(player->hpChanges.empty());
  tickAll(w0 + 699);
  EXPECT_TRUE(player->hpChanges.empty());
  tickAll(w0 + 700);
  ASSERT_EQ(player->hpChanges.size(), 1u);
  EXPECT_EQ(player->hpChanges[0].first, -80);
  // Too far, or no target.
  player->setCurrentXY(13, 10);
  EXPECT_EQ(skills->NearAttack(nullptr, 0, 0), -1);
  monster->setTargetId(0);
  EXPECT_EQ(skills->NearAttack(nullptr, 0, 0), -1);
  EXPECT_EQ(world.count(26), 1);
}

TEST_F(SkillCasting, AScriptReplacingTheCastersSystemsMidCast) {
  // As a script would when an HP change reaches it: the caster is
  // configured again (new systems) and taken out of the world.
  player->onHpChange = [&] {
    monster->initConfig(nullptr);
    world.remove(monster);
  };
  EXPECT_EQ(skills->UseSkill(1, 0, 0, true, 0, false), 0);
  EXPECT_NE(monster->getSkillSystem(), skills);  // the old one went after the cast
  EXPECT_EQ(player->hpChanges.size(), 1u);
}

TEST_F(SkillCasting, AttackSoundsByTheMonsterRow) {
  std::string dsl = m_Dir.write("tables/monster.dsl",
                                "array<table<double attackMusicRate, double attackMusicId>> root");
  std::string cbp = m_Dir.write(
      "tables/monster.cbp",
      qztest::cbpFile(qztest::cbpBody(qztest::CbpItem::box(
          "root", {qztest::CbpItem::box("", {qztest::CbpItem::num("attackMusicRate", 100),
                                             qztest::CbpItem::num("attackMusicId", 42)}),
                   qztest::CbpItem::box("", {qztest::CbpItem::num("attackMusicRate", 0),
                                             qztest::CbpItem::num("attackMusicId", 43)})}))));
  QZGameDataProvider::shareInstance()->addDataProvider("monster", dsl.c_str(), cbp.c_str());
  DSLData* root = QZGameDataProvider::shareInstance()->getDataProvider("monster")->getDSLData();
  const int32_t expected[] = {42, 0, 0};  // always; never; no row: none
  for (int i = 0; i < 3; ++i) {
    CombatActor* m = spawn(60 + i, 1, 30, 30 + i);
    m->createSkillSubSystem();
    m->setMonsterConfig(i < 2 ? root->getObjectByIndex(i) : nullptr);
    for (int n = 0; n < 5; ++n) {
      world.messages.clear();
      m->getSkillSystem()->BroadSpellSkill(4, 1, 2, 0);
      ASSERT_EQ(world.count(18), 1);
      int32_t sound = 0;
      memcpy(&sound, world.messages[0].second.data() + 12, 4);
      EXPECT_EQ(sound, expected[i]) << i;
    }
  }
}

TEST_F(SkillCasting, HpChangesReachTheScripts) {
  recordServerMessages();
  EXPECT_EQ(skills->UseSkill(1, 0, 0, true, 0, false), 0);
  // Column by column: the bystander's HP (6), the main player's (100), then
  // the monster's MP (6).
  EXPECT_EQ(scriptMessages(), "0.6,0.100,0.6");
}

}  // namespace
