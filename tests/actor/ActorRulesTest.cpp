// The base actor's configuration and rules on real "monster" and "ai"
// tables: the races, who may attack whom (as a truth table), the attack
// value's draw, a configuration row applied, the AI row lookup, buffs with
// their data events through real Lua, descriptions and property records.
#include <gtest/gtest.h>

#include <string>

#include "../render/RenderTestSupport.h"
#include "ActorFixtures.h"
#include "LiveActor.h"
#include "platform/engine/Array.h"
#include "platform/engine/AutoreleasePool.h"
#include "qzcore/cbp/qzCbpReader.h"
#include "qzcore/cbp/qzDslData.h"
#include "qzcore/core/qzGameDataProvider.h"
#include "qzcore/mdp/qzMDPAnimation.h"
#include "qzgame/actor/CharDescription.h"
#include "qzgame/actor/QZActorProperty.h"
#include "qzgame/actor/QZDynamicBuff.h"
#include "qzgame/overlay/QZProgressHPMPBar.h"
#include "tests/support/LogCapture.h"
#include "tests/support/QZCbpWriter.h"
#include "tests/worldsupport/WorldFixture.h"

using actortest::LiveActor;
using qztest::CbpItem;

namespace {

// Field names and types against which the rows of monsterRows() are packed. A key used there must
// be declared here under the same name. The three bools sit in a nested table, so a row can leave
// out the whole flags table, which differs from having it with every flag false.
const char* const kMonsterSchema =
    "array<table<string name, double entityid, double level, double nPhysicalAttackMin,"
    " double nPhysicalAttackMax, double nMagicAttackMin, double nMagicAttackMax,"
    " double nWizardAttackMin, double nWizardAttackMax, double nHysicalDefenceMin,"
    " double nHysicalDefenceMax, double nMagicDefenceMin, double nMagicDefenceMax,"
    " double nHitrate, double nDogerate, double fMagicHitRate, double fMagicDogerate,"
    " double fToxicDogerate, double fHpRenew, double fMpRenew, double fToxicRenew, double nLuck,"
    " double nCurse, double attackInterval, double nCrit, double nTenacity, double fCritValue,"
    " double actionid, double delActorValue, double delActorRate, double aiConfigId,"
    " double dieMusicId, double dieMusicRate,"
    " table<bool DenyBeAttack, bool CanAttackMonster, bool DenyAttackActor> flags>> root";
// Row position serves as the AI id: initAI(2) reads the third row of this table.
const char* const kAiSchema = "array<table<double aiType, double moveStopInterval>> root";

// Rows of "monster": 0 plain (no flags table), 1 may attack monsters, 2 may
// not attack players, 3 may not be attacked, 4 every key set.
CbpItem monsterRows() {
  // The arguments follow the order of the schema's flags table: may not be attacked, may attack
  // monsters, may not attack players.
  auto flags = [](bool deny, bool can, bool denyActor) {
    return CbpItem::box(
        "flags", {CbpItem::boolean("DenyBeAttack", deny), CbpItem::boolean("CanAttackMonster", can),
                  CbpItem::boolean("DenyAttackActor", denyActor)});
  };
  std::vector<CbpItem> full;
  // The order matters: the key at position n, counted from 1, gets the value n + 0.9, and
  // ConfigurationRowAndAi expects n back from the matching getter. Inserting or moving a key
  // shifts every expectation after it, so level is 1 and delActorRate, the last, is 21.
  const char* keys[] = {"level",
                        "nPhysicalAttackMin",
                        "nPhysicalAttackMax",
                        "nMagicAttackMin",
                        "nMagicAttackMax",
                        "nWizardAttackMin",
                        "nWizardAttackMax",
                        "nHysicalDefenceMin",
                        "nHysicalDefenceMax",
                        "nMagicDefenceMin",
                        "nMagicDefenceMax",
                        "nHitrate",
                        "nDogerate",
                        "nLuck",
                        "nCurse",
                        "attackInterval",
                        "nCrit",
                        "nTenacity",
                        "actionid",
                        "delActorValue",
                        "delActorRate"};
  double v = 1;
  full.push_back(CbpItem::str("name", "ogre"));
  // The post-increment hands out 1.9, 2.9 and so on up to 21.9. The fraction of 0.9 tells
  // truncation from rounding: 1.9 must arrive as 1, where rounding would give 2.
  for (const char* k : keys) full.push_back(CbpItem::num(k, v++ + 0.9));
  // 0.5 has an exact binary form, so the test can compare the float getters for equality after the
  // conversion from double.
  for (const char* k : {"fMagicHitRate", "fMagicDogerate", "fToxicDogerate", "fHpRenew", "fMpRenew",
                        "fToxicRenew", "fCritValue"})
    full.push_back(CbpItem::num(k, 0.5));
  // Points at the third "ai" row, the one carrying a moveStopInterval, so applying this row also
  // changes the move interval.
  full.push_back(CbpItem::num("aiConfigId", 2));
  full.push_back(CbpItem::num("dieMusicId", 33));
  full.push_back(CbpItem::num("dieMusicRate", 100));
  full.push_back(flags(false, false, false));
  // The position in this list is the index passed to monsterRow() and used in the row column of
  // WhoMayAttackWhom; new rows belong at the end.
  return CbpItem::box(
      "root",
      {CbpItem::box("", {CbpItem::str("name", "plain")}),
       CbpItem::box("", {flags(false, true, false)}), CbpItem::box("", {flags(false, false, true)}),
       CbpItem::box("", {flags(true, false, false)}), CbpItem::box("", full)});
}

// Gives each test an open 20 by 20 map, both tables and a list that keeps its actors alive until
// TearDown.
class ActorRules : public worldtest::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    rendertest::useView(16, 16);
    actortest::loadUIAtlases(m_Dir);
    loadMap(qztest::MapSpec::open(20, 20));
    registerTable("monster", kMonsterSchema, monsterRows());
    // Three rows, ids 0 to 2, which makes 3 the first id past the end. Row 0 exists although
    // initAI(0) is expected to apply nothing.
    registerTable(
        "ai", kAiSchema,
        CbpItem::box("root", {CbpItem::box("", {CbpItem::num("aiType", 0)}),
                              CbpItem::box("", {CbpItem::num("aiType", 11)}),
                              CbpItem::box("", {CbpItem::num("aiType", 20),
                                                CbpItem::num("moveStopInterval", 850.7)})}));
  }
  void TearDown() override {
    // The selection is static and outlives a test, so it is dropped before the actors are
    // released; BuffsAndTheirEvents ends with one selected.
    BaseActor::setSelectedActor(nullptr);
    for (BaseActor* a : m_vActors) a->release();
    // Objects still waiting in the pool go now, while the atlases and the world they may refer to
    // are still there.
    engine::AutoreleasePool::sharedPool()->clear();
    actortest::dropUIAtlases();
    WorldFixture::TearDown();
  }
  // Packs the rows into a file beside their schema and registers the pair under the name. The
  // provider is a singleton, so the table is reachable by name from the actor code as well as from
  // the tests.
  void registerTable(const std::string& name, const char* schema, const CbpItem& root) {
    std::string dsl = m_Dir.write(name + ".dsl", schema);
    std::string cbp = m_Dir.write(name + ".cbp", qztest::cbpFile(qztest::cbpBody(root)));
    QZGameDataProvider::shareInstance()->addDataProvider(name, dsl.c_str(), cbp.c_str());
  }
  DSLData* monsterRow(int i) {
    return QZGameDataProvider::shareInstance()
        ->getDataProvider("monster")
        ->getDSLData()
        ->getObjectByIndex(i);
  }
  // Makes an actor on cell (5, 5) whose id is one more than the number made before it, so ids
  // start at 1 and do not repeat within a test. With row -1 initConfig is not called and the actor
  // has no monster configuration.
  LiveActor* actor(int race, bool main = false, bool enemy = false, int row = -1) {
    LiveActor* a = LiveActor::create(uint64_t(m_vActors.size() + 1), race, main);
    // This reference belongs to m_vActors and is given back in TearDown.
    a->retain();
    a->setCurrentXY(5, 5);
    if (row >= 0) a->initConfig(monsterRow(row));
    // Must come after initConfig, which raises the enemy flag itself; set earlier, a false passed
    // by the caller would be lost.
    a->setEnemy(enemy);
    m_vActors.push_back(a);
    return a;
  }
  std::vector<BaseActor*> m_vActors;
};

TEST_F(ActorRules, RaceSets) {
  struct Case {
    int race;
    // Letters are appended in the order of the checks below, so an expected string has to keep
    // that order too: race 12 is monster, animal and immune, giving "mli". Races 23 and -1 belong
    // to no set and give an empty string.
    const char* tests;  // the tests that hold: a actor, n npc, m monster, l animal,
                        // x non-live, o non-animal, i immune, d all directions
  } cases[] = {{0, "al"}, {1, "ml"},  {2, "n"}, {3, "x"},    {4, "ld"}, {5, "xo"},
               {6, "o"},  {8, "o"},   {9, "x"}, {12, "mli"}, {14, "l"}, {20, "mld"},
               {21, "l"}, {22, "ml"}, {23, ""}, {-1, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.race);
    LiveActor* a = actor(c.race);
    std::string got;
    if (a->isActor()) got += "a";
    if (a->isNPC()) got += "n";
    if (a->isMonster()) got += "m";
    if (a->isAnimal()) got += "l";
    if (a->isNonLive()) got += "x";
    if (a->isNonAnimal()) got += "o";
    if (a->isAttackImmune()) got += "i";
    if (a->isAllDirMonster()) got += "d";
    EXPECT_EQ(got, c.tests);
  }
  LiveActor* gate = actor(9);
  EXPECT_TRUE(actor(0)->isSelectAble());
  EXPECT_FALSE(gate->isSelectAble());
  // Race 1 is a live monster, so the refusal comes from disappear() and not from its race.
  LiveActor* gone = actor(1);
  gone->disappear();
  EXPECT_FALSE(gone->isSelectAble());
}

TEST_F(ActorRules, WhoMayAttackWhom) {
  struct Side {
    int race;
    bool main;
    // For the main actor the target's flag decides: a raised flag on the main actor itself does
    // not let it attack a friendly player. Against the main actor the attacker's flag decides.
    // Between two other players the flags must differ.
    bool enemy;
    // A row can take a right away as well as give one. A race 1 attacker facing a monster with the
    // other flag may attack without a row, may not with row 0, and may again with row 1.
    int row;  // -1: none
  };
  struct Case {
    const char* what;
    Side attacker, target;
    bool may;
  } cases[] = {
      {"npc", {0, true, false, -1}, {2, false, true, -1}, false},
      {"main on enemy monster", {0, true, false, -1}, {1, false, true, -1}, true},
      {"main on friendly monster", {0, true, true, -1}, {1, false, false, -1}, false},
      {"player on monster, flags differ", {0, false, false, -1}, {1, false, true, -1}, true},
      {"player on monster, flags equal", {0, false, true, -1}, {1, false, true, -1}, false},
      {"monster that may not be attacked", {0, true, false, -1}, {1, false, true, 3}, false},
      {"main on enemy player", {0, true, false, -1}, {0, false, true, -1}, true},
      {"main on friendly player", {0, true, true, -1}, {0, false, false, -1}, false},
      {"player on the main actor", {0, false, true, -1}, {0, true, true, -1}, true},
      {"player on the main actor, not enemy", {0, false, false, -1}, {0, true, true, -1}, false},
      {"players, flags differ", {0, false, false, -1}, {0, false, true, -1}, true},
      {"players, flags equal", {0, false, true, -1}, {0, false, true, -1}, false},
      {"main on race 21", {0, true, true, -1}, {21, false, true, -1}, true},
      {"player on race 21", {0, false, true, -1}, {21, false, true, -1}, false},
      {"player on a transfer point", {0, true, true, -1}, {9, false, true, -1}, false},
      {"monster without row on monster", {1, false, false, -1}, {1, false, true, -1}, true},
      {"monster without row, same side", {1, false, true, -1}, {1, false, true, -1}, false},
      {"monster with plain row on monster", {1, false, false, 0}, {1, false, true, -1}, false},
      {"monster allowed on monsters", {1, false, false, 1}, {1, false, true, -1}, true},
      {"monster on player", {1, false, false, -1}, {0, false, true, -1}, true},
      {"monster denied players", {1, false, false, 2}, {0, false, true, -1}, false},
      {"monster on race 21", {12, false, true, -1}, {21, false, true, -1}, false},
      {"monster on anything else", {1, false, true, -1}, {9, false, true, -1}, true},
      {"race 21 on monster", {21, false, false, -1}, {1, false, true, -1}, true},
      {"race 21, same side", {21, false, true, -1}, {0, false, true, -1}, false},
      {"race 4 attacks nobody", {4, false, false, -1}, {1, false, true, -1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case gets a fresh pair, so no flag or row carries over from the case before.
    LiveActor* a = actor(c.attacker.race, c.attacker.main, c.attacker.enemy, c.attacker.row);
    LiveActor* t = actor(c.target.race, c.target.main, c.target.enemy, c.target.row);
    EXPECT_EQ(a->CanAttack(t), c.may);
  }
  // Main and enemy are both set because that flag on a target is what lets the main actor attack
  // another player; the refusal must therefore come from the target being the attacker itself.
  LiveActor* self = actor(0, true, true);
  EXPECT_FALSE(self->CanAttack(self));
  EXPECT_FALSE(self->CanAttack(nullptr));
}

TEST_F(ActorRules, AttackValues) {
  // With average set the middle is taken, rounded up when it falls between two numbers: 10..20
  // gives 15 and 10..11 gives 11. Luck 10 gives the maximum and curse 10 the minimum, while curse
  // 3 leaves the average at 15. Type 4 gives 0 whatever the range.
  struct Case {
    int type;
    bool average;
    int min, max, luck, curse;
    int value;  // -1: a draw inside the range
  } cases[] = {
      {1, true, 10, 20, 0, 0, 15},  {1, true, 10, 20, 10, 0, 20}, {1, true, 10, 20, 0, 3, 15},
      {1, true, 10, 20, 0, 10, 10}, {2, true, 10, 10, 5, 0, 10},  {2, true, 10, 11, 5, 0, 11},
      {3, true, 10, 11, 0, 5, 11},  {4, false, 10, 20, 0, 0, 0},  {1, false, 10, 20, 0, 0, -1},
      {1, true, 20, 10, 0, 0, 20},  {1, false, 20, 10, 0, 0, 20}, {1, false, 20, 10, 3, 0, 10},
      {1, false, 20, 19, 0, 3, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.min) + ".." +
                 std::to_string(c.max) + " luck " + std::to_string(c.luck) + " curse " +
                 std::to_string(c.curse));
    LiveActor* a = actor(1);
    // All three pairs get the same bounds, so the type only chooses which pair is read and the
    // expected value depends on the range, luck and curse.
    a->setMinPhysicalAtta(c.min);
    a->setMaxPhysicalAtta(c.max);
    a->setMinMagicAtta(c.min);
    a->setMaxMagicAtta(c.max);
    a->setMinWizardAtta(c.min);
    a->setMaxWizardAtta(c.max);
    a->setLuck(c.luck);
    // For the reversed range 20..10 the result is the minimum, 20, without luck, but luck 3 turns
    // it into the maximum, 10, because a roll of 0 counts as lucky.
    a->setCurse(c.curse);
    // An empty range draws nothing: its roll is 0.
    int v = a->GetAttackValue(c.type, c.average);
    if (c.value >= 0) {
      EXPECT_EQ(v, c.value);
    } else {
      // The draw is random, so only its bounds can be checked, and both ends are allowed.
      EXPECT_GE(v, c.min);
      EXPECT_LE(v, c.max);
    }
  }
}

TEST_F(ActorRules, ConfigurationRowAndAi) {
  // Capturing starts before the row is applied, so the later check that no AI error was logged
  // covers initConfig too.
  QZLogCapture log;
  LiveActor* a = actor(1);
  a->initConfig(monsterRow(4));
  EXPECT_TRUE(a->getAIType());
  EXPECT_TRUE(a->getEnemy());
  EXPECT_NE(a->getSkillFlagSystem(), nullptr);
  // Compares pointers: the actor keeps the table's own row, and looking up the same index again
  // yields the same object.
  EXPECT_EQ(a->getMonsterConfig(), monsterRow(4));
  // The keys in table order, truncated toward zero: 1.9, 2.9, ...
  EXPECT_EQ(a->getLevel(), 1);
  EXPECT_EQ(a->getMinPhysicalAtta(), 2);
  EXPECT_EQ(a->getMaxPhysicalAtta(), 3);
  EXPECT_EQ(a->getMinMagicAtta(), 4);
  EXPECT_EQ(a->getMaxMagicAtta(), 5);
  EXPECT_EQ(a->getMinWizardAtta(), 6);
  EXPECT_EQ(a->getMaxWizardAtta(), 7);
  EXPECT_EQ(a->getMinHysicalDefence(), 8);
  EXPECT_EQ(a->getMaxHysicalDefence(), 9);
  EXPECT_EQ(a->getMinMagicDefence(), 10);
  EXPECT_EQ(a->getMaxMagicDefence(), 11);
  EXPECT_EQ(a->getHitrate(), 12);
  EXPECT_EQ(a->getDogerate(), 13);
  EXPECT_EQ(a->getLuck(), 14);
  EXPECT_EQ(a->getCurse(), 15);
  EXPECT_EQ(a->getAttackInterval(), 16);
  EXPECT_EQ(a->getCrit(), 17);
  EXPECT_EQ(a->getTenacity(), 18);
  EXPECT_EQ(a->getMonsterActID(), 19);
  EXPECT_EQ(a->getDelActorValue(), 20);
  EXPECT_EQ(a->getDelActorRate(), 21);
  EXPECT_EQ(a->getMagicHitRate(), 0.5f);
  EXPECT_EQ(a->getCritValue(), 0.5f);
  // The value passes through both tables: aiConfigId 2 selects the "ai" row, and its 850.7 is
  // truncated to 850.
  EXPECT_EQ(a->getMoveInterval(), 850);  // from "ai" row 2
  EXPECT_FALSE(log.contains("ANDROID_E", "AIConfig is NULL"));

  // Id 0 keeps everything; an id past the table is logged.
  a->setMoveInterval(1);
  // The interval of 1 set just before appears in no row, so finding it unchanged shows that
  // nothing was applied.
  a->initAI(0);
  EXPECT_EQ(a->getMoveInterval(), 1);
  a->initAI(3);
  EXPECT_TRUE(log.contains("ANDROID_E", "BaseActor::initAI(int nAI) AIConfig is NULL  by id : 3"));
  // A failed lookup leaves the actor without an AI object, so callers of GetAI() have to expect
  // null.
  EXPECT_EQ(a->GetAI(), nullptr);
  // Without the table the same.
  QZGameDataProvider::destroyInstance();
  // Id 1 was a valid row until the provider was destroyed, so this failure comes from the missing
  // table and not from the id.
  a->initAI(1);
  EXPECT_EQ(log.count("ANDROID_E", "AIConfig is NULL  by id : 1"), 1);

  // A null row: the systems and flags, nothing read.
  LiveActor* b = actor(1);
  // Set beforehand so that a reset to a default would show; a null row must leave it at 7.
  b->setLuck(7);
  b->initConfig(nullptr);
  EXPECT_TRUE(b->getAIType());
  EXPECT_EQ(b->getLuck(), 7);
}

// A buff of type and group with the id.
QZDynamicBuff* buff(int type, int group, int id, int remain) {
  QZDynamicBuff* b = QZDynamicBuff::create();
  // Type and group are stored in 8 bits and the id in 16, so larger arguments would wrap; 170, the
  // largest type used here, fits.
  b->btType = uint8_t(type);
  b->btGroup = uint8_t(group);
  b->wBuffId = uint16_t(id);
  // The value is given as time left, and GetRemainTime() reads it back unchanged as long as no
  // tick has run.
  b->endTime = remain;
  return b;
}

// Reduces the recorded events to their ids, each followed by a space. Records are separated by
// commas and the id ends at the first colon, so "13:a,14:b," becomes "13 14 ". An argument
// containing a comma would be split as if it were another record.
std::string ids(const std::string& events) {
  std::string out;
  size_t from = 0;
  while (from < events.size()) {
    size_t to = events.find(',', from);
    // The last record may lack its comma; the end of the text then closes it and from moves past
    // the end, which stops the loop.
    if (to == std::string::npos) to = events.size();
    out += events.substr(from, events.find(':', from) - from) + " ";
    from = to + 1;
  }
  return out;
}

TEST_F(ActorRules, BuffsAndTheirEvents) {
  recordDataEvents();
  LiveActor* me = actor(0, true);
  EXPECT_TRUE(me->addBuff(buff(3, 1, 10, 5000)));
  // Type and group together identify a buff, so this one adds no entry: the held buff takes over
  // id 11 and the 9000 left, and false reports the merge.
  EXPECT_FALSE(me->addBuff(buff(3, 1, 11, 9000)));  // merged into the held one
  ASSERT_EQ(me->getAppendStatusCount(), 1u);
  EXPECT_EQ(me->getBuff(3, 1)->GetId(), 11);
  EXPECT_EQ(me->getBuff(3, 1)->GetRemainTime(), 9000);
  me->addBuff(buff(3, 2, 12, 1000));
  me->addBuff(buff(4, 1, 13, 1000));
  EXPECT_EQ(me->getBuffByType(4)->GetId(), 13);
  EXPECT_EQ(me->getBuff(4, 2), nullptr);
  // Removes the type in every group, here groups 1 and 2, and leaves the type 4 buff.
  me->removeTypedBuff(3);
  EXPECT_EQ(me->getAppendStatusCount(), 1u);
  me->removeTypedBuff(3);  // nothing left of the type: no event
  me->removeBuff(4, 1);
  EXPECT_EQ(me->getAppendStatusCount(), 0u);
  // Adding sends 13, merging 14 and removing 15. The calls give 13, 14, 13, 13, then 15 for each
  // of the two type 3 buffs and one 16 to close the removal by type, and a last 15 from
  // removeBuff.
  EXPECT_EQ(ids(dataEvents()), "13 14 13 13 15 15 16 15 ");

  // Another actor tells the scripts only while it is selected.
  LiveActor* other = actor(1);
  // Not selected and not the main actor, so this buff adds no event; only the one after the
  // selection appends a 13.
  other->addBuff(buff(5, 1, 1, 100));
  BaseActor::setSelectedActor(other);
  other->addBuff(buff(6, 1, 1, 100));
  EXPECT_EQ(ids(dataEvents()), "13 14 13 13 15 15 16 15 13 ");

  // The key buff fades the actor and holds the alpha over cell changes.
  LiveActor* a = actor(1);
  // Type 170 is the key buff. Key buffs are counted, and full opacity returns when the count is
  // back at 0.
  a->addBuff(buff(170, 1, 1, 100));
  EXPECT_EQ(a->getKeyBuffCount(), 1);
  EXPECT_EQ(a->getBodyAnima()->getOpacity(), 125);
  a->setCurrentXY(6, 6);
  EXPECT_EQ(a->getBodyAnima()->getOpacity(), 125);
  a->removeBuff(170, 1);
  EXPECT_EQ(a->getKeyBuffCount(), 0);
  EXPECT_EQ(a->getBodyAnima()->getOpacity(), 255);
}

TEST_F(ActorRules, DescriptionsAndPropertyRecords) {
  recordDataEvents();
  LiveActor* a = actor(1);
  CharDescription d;
  d.nRace = 4;
  d.nLevel = 12;
  d.nMoveSpeed = 480;
  d.nHitSpeed = 900;
  d.nHitPause = 3;
  d.nFuncState1 = 0x6;
  // Two values packed in one byte: the low four bits are the damage type, 0xB, and the next four
  // the position, 2.
  d.nWing = 0x2B;
  d.nBattlePower = 77;
  d.nNameColor = 0x00FF00;
  // The actor was created with race 1, which shows no master name. The record also sets race 4, so
  // "pup(ann)" shows that the new race is used when the shown name is built.
  d.setName("pup\\ann");
  a->changeDescription(d);
  EXPECT_EQ(a->getRace(), 4);
  EXPECT_EQ(a->getLevel(), 12);
  EXPECT_EQ(a->getMoveSpeed(), 480u);
  EXPECT_EQ(a->getHitSpeed(), 900);
  EXPECT_EQ(a->getCurrAttackSpeed(), 900);
  EXPECT_EQ(a->getState(), 6u);
  EXPECT_EQ(a->getDamageType(), 0xB);
  EXPECT_EQ(a->getMonPosition(), 2);
  EXPECT_EQ(a->getBattlePower(), 77);
  EXPECT_EQ(a->getNameColor(), 0x00FF00u);
  EXPECT_EQ(a->getShowName(), "pup(ann)");
  EXPECT_NE(a->getNameChangeTime(), 0u);
  d.nNameColor = 0;  // keeps the colour
  a->changeDescription(d);
  EXPECT_EQ(a->getNameColor(), 0x00FF00u);

  a->setProgressBarVisible(true);  // a hidden bar takes no values
  QZActorProperty p;               // every field unset: nothing changes
  a->changePropertys(p);
  EXPECT_EQ(a->getLevel(), 12);
  p.maxHp = 1000;
  p.curHp = 400;
  p.level = 13;
  p.attackSpeed = 700;
  p.color = 0x0000FF;
  p.nLuck = 4;
  p.fCritValue = 1.5f;
  // A record carries a single wizard attack number, and it lands in the maximum.
  p.nWizardAttack = 99;
  a->changePropertys(p);
  EXPECT_EQ(a->getMaxHP(), 1000);
  EXPECT_EQ(a->getHP(), 400);  // stored before the maximum was known
  EXPECT_EQ(a->getHPBar()->getMax(), 1000.0f);
  EXPECT_EQ(a->getLevel(), 13);
  EXPECT_EQ(a->getHitSpeed(), 700);
  EXPECT_EQ(a->getBodyColor(), 0x0000FFu);
  EXPECT_EQ(a->getLuck(), 4);
  EXPECT_EQ(a->getCritValue(), 1.5f);
  EXPECT_EQ(a->getMaxWizardAtta(), 99);
  // State bit 7 is death; clearing it revives.
  QZActorProperty dead;
  // Only the state is set in this record, so death comes from the bit alone and not from the HP.
  dead.state = 1u << 7;
  a->changePropertys(dead);
  EXPECT_TRUE(a->isDied());
  QZActorProperty alive;
  // Zero is a real value here, different from an unset field: it clears the death bit, where an
  // unset state would leave the actor dead.
  alive.state = 0;
  a->changePropertys(alive);
  EXPECT_FALSE(a->isDied());
  // The comparison covers everything since recording began, so the two descriptions, the property
  // records, the death and the revival together sent a single event.
  EXPECT_EQ(ids(dataEvents()), "18 ");
  QZActorProperty lower;
  lower.maxHp = 100;  // HP is cut down to a lower maximum
  a->changePropertys(lower);
  EXPECT_EQ(a->getHP(), 100);
}

}  // namespace

namespace {

TEST_F(ActorRules, TheActorCoresScriptCallLogsItsOwnText) {
  QZLogCapture log;
  runScript("function broken() error('boom') end\nfunction twice(n) return n * 2 end");
  int doubled = 0;
  // Letters before the ">" describe the arguments, passed by value; those after it describe the
  // results, written through pointers. A return of 1 means the call ran, 0 that it failed.
  EXPECT_EQ(BaseActor::callGlobalLuaFunction_("twice", "i>i", 21, &doubled), 1);
  EXPECT_EQ(doubled, 42);
  // The Lua error is caught inside the call and comes back as 0 with a log line naming the
  // function.
  EXPECT_EQ(BaseActor::callGlobalLuaFunction_("broken", ">"), 0);
  EXPECT_TRUE(log.contains("ANDROID_E", " ... error11 in callLuaFunction, calling 'broken' :"));
  // An unknown letter is logged and refused, with nothing called.
  EXPECT_EQ(BaseActor::callGlobalLuaFunction_("twice", "z>"), 0);
  EXPECT_TRUE(log.contains("ANDROID_E", "invalid option (z)"));
}

}  // namespace
