// A whole fight in local-logic mode, in the real world registry on a map
// with a wall: monsters made by configuration ("monster" rows naming their
// "ai" rows) around the local player, whose automatic fighting is on. The
// monster inside its watch distance finds the player, walks around the wall
// one step per think, casts its ranged skill (which shouts a "monstersay"
// line) and hits in melee; the player fights back on its own with its fight
// skill (damage, a tinting buff and a burning cell from a kind-35 row) and
// its normal skill, the fire hurts on its interval, damage numbers show, the
// buff's tint comes back after every hit's flash, and the monster dies. A
// player struck down dies on its next tick. The monsters are the real ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Array.h"
#include "qzgame/actor/ActorMakers.h"
#include "qzgame/actor/GameActions.h"
#include "qzgame/actor/QZActorProperty.h"
#include "qzgame/combat/CBuffSystem.h"
#include "qzgame/combat/CSkillSubSystem.h"
#include "qzgame/combat/QZAnimalAI.h"
#include "qzgame/combat/QZUserSkill.h"
#include "qzgame/overlay/QZEffectLabel.h"
#include "qzgame/world/QZFire.h"
#include "qzgame/map/GameMap.h"
#include "tests/actor/ActorFixtures.h"
#include "tests/combat/BuffFixture.h"
#include "tests/combat/support/AiTable.h"
#include "tests/combat/support/CombatSupport.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/world/WorldTest.h"
#include "tests/worldsupport/FramePackages.h"

namespace {

using combattest::Level;
using combattest::Result;
using combattest::Skill;

// Damage dealt, all free of draws: the player's fight skill 100, its normal
// skill 50, its fire 37 (a tenth of its magic attack 100, plus 27); the
// monster's ranged skill and its melee 30.
constexpr int kSkillHit = 100, kNormalHit = 50, kFireHit = 37, kMonsterHit = 30;
constexpr int kFireKind = 7;  // the fire's animation entry of "otherentity"

class LocalFight : public worldtest::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    installActorMakers();  // the real monsters (their struck flash and all)
    rendertest::useView(64, 64);
    actortest::loadUIAtlases(m_Dir);  // the damage numbers' strips
    worldtest::writeFrames(m_Dir, "otherentity", kFireKind, 2, false);
    worldtest::registerPackage("otherentity", false);
    // A wall at x = 12 from y = 9 to 11 between the near monster and the
    // player; the map's loading ends as the game scene ends it.
    std::vector<std::string> rows(30, std::string(40, '.'));
    for (int y = 9; y <= 11; ++y) rows[y][12] = '#';
    loadMap(qztest::MapSpec::fromPicture(rows));
    GameMap::shareInstance()->setLoadingMap(false);
    registerTables();
    runScript(
        "said = {}\n QZFloatMsg = { show = function(text) said[#said + 1] = text end }\n"
        "function QZSkillFunc_canUseSkill(skill, target, denied) return not denied end\n"
        "function onSkillCDChange(skill) end\n"
        "function QZDataEventDispatcher_dispatchEvent() end\n"
        "function onServerMessage() end\n");

    hero = makeMainPlayer(7, 14, 10);
    ASSERT_NE(hero, nullptr);
    hero->setLocalLogic(true);
    QZActorProperty prop;
    prop.curHp = prop.maxHp = 2000;
    world->doPropertyChange(0, prop);
    combattest::setPlainFighter(hero, 100, 0);
    // Powers 0 like the monsters' (their rows set none): every hit counts once.
    hero->setDamagePower(0);
    hero->setDeductDamagePower(0);
    CSkillSubSystem* pSkills = hero->getSkillSystem();
    ASSERT_NE(pSkills, nullptr);
    ASSERT_TRUE(pSkills->LearnSkill(2, 1, false));
    ASSERT_TRUE(pSkills->LearnSkill(3, 1, false));
    hero->addFightSkill(pSkills->GetSkillInfoPtr(2));
    hero->addNormalSkill(pSkills->GetSkillInfoPtr(3));
  }
  void TearDown() override {
    if (hero != nullptr) {
      hero->stopAutoFight();
      hero->setLocalLogic(false);
    }
    worldtest::unregisterPackage("otherentity");
    actortest::dropUIAtlases();
    WorldTest::TearDown();
  }

  // "monster": 1 the wolf (AI row 1), 2 a brute that kills with one blow.
  // "ai": 1 watches 8 cells and knows skill 1. "skill": 1 the wolf's ranged
  // bite with a shout, 2 the player's fight skill, 3 its normal skill.
  // "buff": 1 a harmless tint. "monstersay": line 1.
  void registerTables() {
    worldtest::MonsterRow wolf;
    wolf.nMaxHp = 700;
    wolf.attack = kMonsterHit;
    wolf.nHitrate = 100;
    wolf.fMagicHitRate = 1;
    wolf.attackInterval = 1000;
    wolf.aiConfigId = 1;
    worldtest::MonsterRow brute = wolf;
    brute.name = "brute";
    brute.attack = 100000;
    brute.aiConfigId = 2;  // melee only: its blow lands during the player's own tick
    registerMonsters({wolf, brute});

    combattest::AiRow watcher;
    watcher.watchDistance = 8;
    watcher.skills = {{1, 1, 0, false}};
    combattest::AiRow fists;
    combattest::registerAiTable(m_Dir, {combattest::AiRow(), watcher, fists});

    std::vector<Skill> skills(4);
    for (Skill& s : skills) s.levels = {Level{}};
    // 1: range 3, once; a hit on the monster's target and a shout.
    Result bite;
    bite.type = 3;
    bite.rate = 10000;
    Result shout;
    shout.type = 24;
    shout.buffType = 3;
    shout.id = 1;
    skills[1].levels[0].spellConds = {{13, 3, 0, false}};
    skills[1].levels[0].cooldownTime = 1000000;
    skills[1].levels[0].actRange = {targetRange({bite, shout})};
    // 2: range 1, every 6 s; a hit, the tint and a fire of 10 s on the cell.
    Result hit;
    hit.type = 3;
    hit.rate = 10000;
    Result tint;
    tint.type = 1;
    tint.id = 1;
    tint.timeParam = 20;
    Result fire;
    fire.type = 35;
    fire.rate = 1000;
    fire.value = kFireHit - 10;
    fire.interval = 10000;
    fire.id = kFireKind;
    skills[2].skillType = 0;
    skills[2].commonCd = 1000;
    skills[2].levels[0].spellConds = {{13, 1, 0, false}};
    skills[2].levels[0].cooldownTime = 6000;
    skills[2].levels[0].actRange = {cellRange({hit, tint, fire})};
    // 3: the normal skill, range 1, half the physical attack on the player's
    // target, once a second.
    Result half;
    half.type = 3;
    half.rate = 5000;
    skills[3].skillType = 0;
    skills[3].commonCd = 1000;
    skills[3].NormalAttackSkill = true;
    skills[3].levels[0].spellConds = {{13, 1, 0, false}};
    skills[3].levels[0].actRange = {targetRange({half})};  // at the selected actor
    combattest::registerSkillTable(m_Dir, skills);

    bufftest::BuffRow green;
    green.type = 29;  // hit rate, by 0
    green.interval = 1000;
    green.color = 0x00FF00;
    green.colorPriority = 1;
    bufftest::registerBuffTable(m_Dir, {green});

    combattest::registerMonsterSay(m_Dir, {"...", "grr"});
  }
  // The caster's target alone.
  static combattest::ActRange targetRange(std::vector<Result> results) {
    combattest::ActRange r;
    r.acts = {combattest::Act{}};
    for (Result& x : results) x.ignoreTargetDis = 1;
    r.acts[0].results = std::move(results);
    return r;
  }
  // Whoever stands on the cell the skill is aimed at.
  static combattest::ActRange cellRange(std::vector<Result> results) {
    combattest::ActRange r = targetRange(std::move(results));
    r.rangeCenter = 2;
    r.rangeType = 3;
    return r;
  }

  // The texts of the damage numbers shown over the actor, in order.
  static std::vector<std::string> numbersOn(BaseActor* a) {
    std::vector<std::string> out;
    engine::Array* children = a->getChildren();
    if (children == nullptr) return out;
    for (engine::Object* o : *children)
      if (QZEffectLabel* label = dynamic_cast<QZEffectLabel*>(o)) out.push_back(label->getString());
    return out;
  }
  static std::pair<int, int> cellOf(BaseActor* a) {
    int x = 0, y = 0;
    a->GetPosition(x, y);
    return {x, y};
  }
  static int chebyshev(BaseActor* a, BaseActor* b) {
    const std::pair<int, int> p = cellOf(a), q = cellOf(b);
    return std::max(std::abs(p.first - q.first), std::abs(p.second - q.second));
  }

  LocalPlayer* hero = nullptr;
};

TEST_F(LocalFight, MonstersAndThePlayerFightUntilTheMonsterDies) {
  BaseActor* wolf = world->createEntityByConfig(1, 8, 10);  // 6 cells, behind the wall
  BaseActor* far = world->createEntityByConfig(1, 34, 25);  // 20 cells away
  ASSERT_TRUE(wolf != nullptr && far != nullptr);
  ASSERT_NE(wolf->GetAI(), nullptr);
  ASSERT_NE(far->GetAI(), nullptr);
  EXPECT_EQ(wolf->GetAI()->getMaxSkillDis(), 3);

  // The wolf comes to the idle player around the wall, bites from 3 cells
  // (and shouts) and hits in melee.
  const int heroStart = hero->getHP();
  std::vector<std::pair<int, int>> cells{cellOf(wolf)};
  bool walked = false, farTargeted = false;
  int biteDistance = 0;  // the wolf's distance at the first loss
  for (int i = 0; i < 800 && heroStart - hero->getHP() < 2 * kMonsterHit; ++i) {
    frame(25);
    if (biteDistance == 0 && hero->getHP() < heroStart) biteDistance = chebyshev(wolf, hero);
    walked = walked || wolf->getAction() == ACT_WALK;
    farTargeted = farTargeted || far->getTarget() != 0;
    if (cells.back() != cellOf(wolf)) cells.push_back(cellOf(wolf));
  }
  EXPECT_EQ(wolf->getTarget(), hero->getServerRecog());
  ASSERT_EQ(heroStart - hero->getHP(), 2 * kMonsterHit);
  EXPECT_EQ(biteDistance, 3);
  EXPECT_EQ(chebyshev(wolf, hero), 1);
  EXPECT_TRUE(walked);
  EXPECT_GE(cells.size(), 5u);
  for (size_t i = 1; i < cells.size(); ++i) {
    EXPECT_LE(std::max(std::abs(cells[i].first - cells[i - 1].first),
                       std::abs(cells[i].second - cells[i - 1].second)),
              1);
    EXPECT_FALSE(cells[i].first == 12 && cells[i].second >= 9 && cells[i].second <= 11);
  }
  runScript("n = #said first = said[1]");
  runScript("assert(n == 1, 'lines: ' .. n) assert(first == 'grr', first)");
  ASSERT_FALSE(numbersOn(hero).empty());
  EXPECT_EQ(numbersOn(hero).front(), "-30");
  EXPECT_TRUE(numbersOn(wolf).empty());

  // The player fights back on its own until the wolf dies.
  ASSERT_NE(wolf->getBuffSystem(), nullptr);
  hero->startAutoFight();
  std::vector<uint32_t> fireTimes;  // world times of the fire's hits
  int hpBefore = wolf->getHP();
  uint32_t lastLoss = 0;
  int tinted = 0, untinted = 0;  // frames with the buff and no hit's flash
  for (int i = 0; i < 1200 && wolf->getHP() > 0; ++i) {
    frame(25);
    const uint32_t now = world->getWorldTime();
    farTargeted = farTargeted || far->getTarget() != 0;
    const int delta = hpBefore - wolf->getHP();
    if (delta > 0) lastLoss = now;
    if (delta > 0 && delta % kNormalHit == kFireHit) fireTimes.push_back(now);
    hpBefore = wolf->getHP();
    if (wolf->getBuffSystem()->ExistsById(1) && now - lastLoss > 150)
      ++(wolf->getBodyColor() == 0x00FF00u ? tinted : untinted);
  }
  ASSERT_EQ(wolf->getHP(), 0);
  EXPECT_FALSE(farTargeted);  // outside its watch distance all along
  EXPECT_EQ((heroStart - hero->getHP()) % kMonsterHit, 0);
  // The fight skill opened, the normal skill and the fire followed; their
  // numbers show over the wolf.
  std::vector<std::string> numbers = numbersOn(wolf);
  ASSERT_FALSE(numbers.empty());
  EXPECT_EQ(numbers.front(), "-100");
  for (const char* want : {"-50", "-37"})
    EXPECT_NE(std::find(numbers.begin(), numbers.end(), want), numbers.end()) << want;
  // The buff's tint, back after every hit's red flash.
  EXPECT_TRUE(wolf->getBuffSystem()->ExistsById(1));
  EXPECT_GT(tinted, 0);
  EXPECT_EQ(untinted, 0);
  // The fire hurt once every 3000 ms.
  ASSERT_GE(fireTimes.size(), 2u);
  for (size_t i = 1; i < fireTimes.size(); ++i)
    EXPECT_EQ(fireTimes[i] - fireTimes[i - 1], QZFire::kDamageInterval) << i;

  // Its death runs on its next tick (it lets go of its target, its death
  // message queues its dying action), and it lies dead once the action it
  // was playing is over.
  EXPECT_FALSE(wolf->isDied());
  EXPECT_EQ(wolf->getTarget(), hero->getServerRecog());
  frame(25);
  EXPECT_EQ(wolf->getTarget(), 0u);
  for (int i = 0; i < 40 && !wolf->isDied(); ++i) frame(25);
  EXPECT_TRUE(wolf->isDied());
}

TEST_F(LocalFight, APlayerStruckDownDiesOnItsNextTick) {
  BaseActor* brute = world->createEntityByConfig(2, 16, 10);
  ASSERT_NE(brute, nullptr);
  hero->startAutoFight();
  bool diedWithTheBlow = false;
  for (int i = 0; i < 800 && hero->getHP() > 0; ++i) {
    frame(25);
    diedWithTheBlow = hero->getHP() == 0 && hero->isDied();
  }
  ASSERT_EQ(hero->getHP(), 0);
  EXPECT_FALSE(diedWithTheBlow);
  frame(25);
  EXPECT_TRUE(hero->isDied());
  // Nothing of the player acts any more; the brute has nobody left.
  const int brutes = brute->getHP();
  for (int i = 0; i < 200; ++i) frame(25);
  EXPECT_EQ(brute->getHP(), brutes);
  EXPECT_TRUE(hero->isDied());
}

}  // namespace
