// The action tables over a real "actionconfig" table: every action of every
// family against the command its key holds, rows clamped, the exceptions of
// queen and monster records, frame intervals, and absent families.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "qzcore/core/qzGameDataProvider.h"
#include "qzgame/actor/GameActions.h"
#include "tests/support/LogCapture.h"
#include "tests/support/QZCbpWriter.h"
#include "tests/support/TempDir.h"

using qztest::CbpItem;

namespace {

// The order of each key list matters: a key's place becomes its frame numbers in command(). "hit1"
// stands at index 4 here, so row 1 gives it start 104 and count 5. Lists shorter than 100 keys
// keep the start numbers of two rows from overlapping. Moving a key changes the data and the
// expectation together, since fromKey() walks the same list.
const std::vector<std::string> kHumanKeys = {
    "idle", "move", "run",  "readyAttack", "hit1",   "hit2", "hit3", "hit4",
    "hit5", "hit6", "hit7", "hit8",        "struck", "die",  "jump", "mount"};
const std::vector<std::string> kQueenKeys = {"idle", "move", "hit1",        "hit2",   "hit3",
                                             "hit4", "hit5", "readyAttack", "struck", "die"};
const std::vector<std::string> kMonsterKeys = {"idle", "move", "hit1",   "hit2", "hit3",
                                               "hit4", "hit5", "struck", "die",  "fall"};

// The three numbers are declared as doubles so that the fraction written by command() survives in
// the file and the cut to whole numbers happens on the reading side.
std::string commandSchema(const std::string& key) {
  return "table<double nFrameStart, double nFrameCount, double nActionTime, bool bOneDir, "
         "array<array<double>> frameInterval> " +
         key;
}
// Each command is followed by ", ", also the last one, because a row-level frameInterval field
// comes after the keys and closes the list. Dropping that field would leave a dangling separator
// in the schema.
std::string familySchema(const std::string& name, const std::vector<std::string>& keys) {
  std::string s = "array<table<";
  for (const std::string& k : keys) s += commandSchema(k) + ", ";
  return s + "array<array<double>> frameInterval>> " + name;
}

// Commands tell their key and row apart: start = 100 x row + key index,
// count = key index + 1, time = 1000 + row (+0.9 to see the cut), one
// direction on "die".
CbpItem command(const std::string& key, int keyIndex, int row) {
  // frameInterval is left out although the schema declares it; the main test relies on this when
  // it expects an empty vFrameInterval from monster row 0.
  return CbpItem::box(
      key,
      {CbpItem::num("nFrameStart", 100 * row + keyIndex), CbpItem::num("nFrameCount", keyIndex + 1),
       CbpItem::num("nActionTime", 1000 + row + 0.9), CbpItem::boolean("bOneDir", key == "die")});
}
// Builds one unnamed record of a family. Keys named in skip are left out, but the others keep the
// index they have in the full list: a monster row 1 without "hit1" and "hit2" still gives "hit3"
// start 104 and count 5. Expectations from fromKey() therefore hold for rows with gaps too.
CbpItem row(const std::vector<std::string>& keys, int r, const std::vector<std::string>& skip = {},
            std::vector<CbpItem> extra = {}) {
  std::vector<CbpItem> items;
  for (size_t k = 0; k < keys.size(); ++k) {
    bool skipped = false;
    for (const std::string& s : skip) skipped |= s == keys[k];
    if (!skipped) items.push_back(command(keys[k], int(k), r));
  }
  for (CbpItem& e : extra) items.push_back(e);
  return CbpItem::box("", items);
}

// The values a loaded command should show, already in whole numbers.
struct Want {
  int start, count, time;
  bool oneDir;
};
// Works out again what command() wrote for a key, without the 0.9 that the loader cuts off. For
// "die" in human row 1 (index 13) this gives start 113, count 14, time 1001 and one direction
// true.
Want fromKey(const std::vector<std::string>& keys, const std::string& key, int row) {
  for (size_t k = 0; k < keys.size(); ++k)
    if (keys[k] == key) return {100 * row + int(k), int(k) + 1, 1000 + row, key == "die"};
  // A key missing from the list is a mistake in the test's own tables; the failure names it and
  // the test goes on with an all-zero expectation.
  ADD_FAILURE() << key;
  return {};
}
// The fatal check on null leaves this helper alone, not the calling test: the fields of a null
// command are not read, and the caller goes on with its next action.
void expectCommand(const ActionCommand* c, const Want& w) {
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->nFrameStart, w.start);
  EXPECT_EQ(c->nFrameCount, w.count);
  EXPECT_EQ(c->nActionTime, w.time);
  EXPECT_EQ(c->bOneDir, w.oneDir);
}

// The key each action reads, per family (actions 0 to 41; 41 is any other).
const char* const kHumanOf[42] = {
    "idle", "move",  "run",   "idle",  "jump",  "readyAttack", "struck", "hit1",  "hit2",
    "hit2", "hit1",  "hit2",  "hit3",  "hit4",  "hit5",        "hit6",   "hit7",  "hit8",
    "idle", "idle",  "idle",  "die",   "die",   "move",        "idle",   "idle",  "run",
    "run",  "hit2",  "mount", "mount", "mount", "mount",       "idle",   nullptr, nullptr,
    "idle", nullptr, nullptr, "idle",  "idle",  "idle"};
// Queens and monsters have no "run" key, so actions 2, 26 and 27, which read "run" for humans,
// read "move" here. Unlike the human list, neither of these two holds a null entry, so the main
// loop checks them for every action.
const char* const kQueenOf[42] = {
    "idle", "move", "move", "idle", "idle", "readyAttack", "struck", "hit1", "idle", "idle", "hit1",
    "hit2", "hit3", "hit4", "hit5", "hit1", "hit1",        "hit1",   "idle", "idle", "idle", "die",
    "die",  "move", "idle", "idle", "move", "move",        "idle",   "idle", "idle", "idle", "idle",
    "idle", "idle", "idle", "idle", "idle", "idle",        "idle",   "idle", "idle"};
// Differs from the queen list in two places: action 5 reads "idle", as monster rows have no
// "readyAttack", and action 40 reads "fall", which queen rows do not have.
const char* const kMonsterOf[42] = {
    "idle", "move", "move", "idle", "idle", "idle", "struck", "hit1", "idle", "idle", "hit1",
    "hit2", "hit3", "hit4", "hit5", "hit1", "hit1", "hit1",   "idle", "idle", "idle", "die",
    "die",  "move", "idle", "idle", "move", "move", "idle",   "idle", "idle", "idle", "idle",
    "idle", "idle", "idle", "idle", "idle", "idle", "idle",   "fall", "idle"};

// Gives each test its own table files. The loaded commands and the data provider are shared by the
// whole process, so both have to be dropped after a test or the next one would still see the old
// table.
class ActionTables : public ::testing::Test {
 protected:
  void TearDown() override {
    GameActions::resetForTest();
    QZGameDataProvider::destroyInstance();
  }
  // Registers "actionconfig" with the families given (absent ones left out
  // of the data, the schema always declaring all three).
  void registerTable(std::vector<CbpItem> families) {
    // The schema text and the data are built apart: the families are declared in this fixed order
    // whatever is passed in, so a family left out is missing data under a valid schema.
    std::string schema = "table<" + familySchema("human", kHumanKeys) + ", " +
                         familySchema("queen", kQueenKeys) + ", " +
                         familySchema("monster", kMonsterKeys) + "> actionconfig";
    std::string body = qztest::cbpBody(CbpItem::box("actionconfig", families));
    std::string dsl = m_dir.write("actionconfig.dsl", schema);
    std::string cbp = m_dir.write("actionconfig.cbp", qztest::cbpFile(body));
    QZGameDataProvider::shareInstance()->addDataProvider(CBP_ACTIONCONFIG, dsl.c_str(),
                                                         cbp.c_str());
  }
  // Outlives TearDown(), because members are destroyed after it, so the files are there for as
  // long as the provider that was given their paths.
  QZTempDir m_dir{"qzgame_actions"};
};

// An unnamed array of two numbers, the form of a frameInterval entry that the loader keeps.
CbpItem pair(double a, double b) {
  return CbpItem::box("", {CbpItem::num("", a), CbpItem::num("", b)});
}

// Row 0 of each family is complete and row 1 of the queen and monster tables has gaps. The loop
// over all actions therefore checks queens and monsters against row 0, and the gaps of row 1 are
// looked at one by one afterwards.
TEST_F(ActionTables, EveryActionOfEveryFamily) {
  // Monster row 1: "hit1" and "fall" missing (empty), "hit2" missing
  // ((0, 0, 0)), "idle" with frame intervals of which one pair is kept.
  CbpItem m1 = row(kMonsterKeys, 1, {"hit1", "hit2", "fall", "idle"});
  // "idle" is skipped above and written by hand since command() has no way to add frame intervals.
  // Its numbers are the ones row 1 would have had: start 100, count 1, time 1001. The second entry
  // has three numbers instead of two and is the one expected to be dropped.
  m1.children.push_back(CbpItem::box(
      "idle",
      {CbpItem::num("nFrameStart", 100), CbpItem::num("nFrameCount", 1),
       CbpItem::num("nActionTime", 1001), CbpItem::boolean("bOneDir", false),
       CbpItem::box("frameInterval",
                    {pair(2, 300), CbpItem::box("", {CbpItem::num("", 5), CbpItem::num("", 80),
                                                     CbpItem::num("", 1)})})}));
  registerTable({CbpItem::box("human", {row(kHumanKeys, 0), row(kHumanKeys, 1)}),
                 CbpItem::box("queen", {row(kQueenKeys, 0),
                                        row(kQueenKeys, 1, {"readyAttack", "hit4", "hit5"})}),
                 CbpItem::box("monster", {row(kMonsterKeys, 0), m1})});
  // Has to stand before the first get...Action call, as that call loads the tables and changes the
  // count from -1 to the number of rows.
  EXPECT_EQ(GameActions::getHumanCount(), -1);  // nothing loaded before the first lookup

  // Human rows: job - 1, jobs out of range take row 0.
  const int jobs[][2] = {{1, 0}, {2, 1}, {0, 0}, {3, 0}, {-4, 0}};
  // Runs to 41 inclusive, the last index of the three lists of 42 entries.
  for (int action = 0; action <= 41; ++action) {
    SCOPED_TRACE("action " + std::to_string(action));
    for (const auto& j : jobs) {
      const ActionCommand* c = GameActions::getHumanAction(action, j[0]);
      // The null entries (34, 35, 37 and 38) have no key to compare with and are passed over; the
      // fixed human commands are compared by address further down.
      if (kHumanOf[action]) expectCommand(c, fromKey(kHumanKeys, kHumanOf[action], j[1]));
    }
    expectCommand(GameActions::getQueenAction(action, 0), fromKey(kQueenKeys, kQueenOf[action], 0));
    expectCommand(GameActions::getMonsterAction(action, 0),
                  fromKey(kMonsterKeys, kMonsterOf[action], 0));
    EXPECT_TRUE(GameActions::getMonsterAction(action, 0)->vFrameInterval.empty());
  }
  EXPECT_EQ(GameActions::getHumanCount(), 2);
  EXPECT_EQ(GameActions::getQueenCount(), 2);
  EXPECT_EQ(GameActions::getMonsterCount(), 2);

  // The fixed human commands, for every job.
  for (int job : {0, 1, 2, 9}) {
    // Comparing addresses shows that the job plays no part: valid jobs (1 and 2) and jobs out of
    // range (0 and 9) get the same shared object.
    EXPECT_EQ(GameActions::getHumanAction(ACT_SWIM_MOVE, job), &GameActions::HASwimmingRun);
    EXPECT_EQ(GameActions::getHumanAction(ACT_SWIMMING_KISS, job), &GameActions::HASwimmingKiss);
    EXPECT_EQ(GameActions::getHumanAction(ACT_CARRIER_IDLE, job), &GameActions::HACarrierIdle);
    EXPECT_EQ(GameActions::getHumanAction(ACT_CARRIER_MOVE, job), &GameActions::HACarrierRun);
  }
  expectCommand(&GameActions::HASwimmingRun, {0, 8, 1200, false});

  // Queen row 1: a missing "readyAttack" stands (1, 1, 300), a missing
  // "hit4" or "hit5" (0, 0, 0); rows out of range are logged and take row 0.
  expectCommand(GameActions::getQueenAction(ACT_READY, 1), {1, 1, 300, false});
  expectCommand(GameActions::getQueenAction(ACT_HIT4, 1), {0, 0, 0, false});
  expectCommand(GameActions::getQueenAction(ACT_HIT5, 1), {0, 0, 0, false});
  // A key that follows the missing ones is still read under its own name: "struck" has index 8, so
  // row 1 gives start 108 and count 9.
  expectCommand(GameActions::getQueenAction(ACT_STRUCK, 1), fromKey(kQueenKeys, "struck", 1));
  {
    // The capture lives in its own block around the two bad lookups, so that the counts of 1 cover
    // one line for each of them.
    QZLogCapture log;
    expectCommand(GameActions::getQueenAction(ACT_IDLE, 2), fromKey(kQueenKeys, "idle", 0));
    expectCommand(GameActions::getQueenAction(ACT_IDLE, -1), fromKey(kQueenKeys, "idle", 0));
    EXPECT_EQ(log.count("ANDROID_E", " ... GameActions::getQueenAction   nQueenID: 2"), 1);
    EXPECT_EQ(log.count("ANDROID_E", " ... GameActions::getQueenAction   nQueenID: -1"), 1);
  }

  // Monster row 1 and silent clamping.
  expectCommand(GameActions::getMonsterAction(ACT_HIT1, 1), {0, 0, 0, false});
  expectCommand(GameActions::getMonsterAction(ACT_HIT2, 1), {0, 0, 0, false});
  expectCommand(GameActions::getMonsterAction(ACT_FALL, 1), {0, 0, 0, false});
  const ActionCommand* idle = GameActions::getMonsterAction(ACT_IDLE, 1);
  expectCommand(idle, {100, 1, 1001, false});
  // The kept pair arrives as two plain numbers in one flat list; the entry 5, 80, 1 leaves nothing
  // behind.
  EXPECT_EQ(idle->vFrameInterval, (std::vector<int32_t>{2, 300}));
  // Equal pointers mean that a row out of range gives the very command of row 0 and not a copy of
  // it.
  EXPECT_EQ(GameActions::getMonsterAction(ACT_DIE, 7), GameActions::getMonsterAction(ACT_DIE, 0));
  EXPECT_EQ(GameActions::getMonsterAction(ACT_DIE, -1), GameActions::getMonsterAction(ACT_DIE, 0));
}

// Runs three incomplete tables through the same lookups. The monster family counts as absent in
// all of them, whether the table is missing, the family is missing or it is there without rows.
TEST_F(ActionTables, AbsentFamiliesGiveNoCommandAndAreNotRetried) {
  // The flags say which families the data holds, and human and queen also say whether a lookup
  // must succeed. The last two numbers are the log lines expected over both rounds together.
  struct Case {
    const char* name;
    bool withTable, human, queen, emptyMonster;
    int queenLines, monsterLines;
  } cases[] = {
      {"no table registered", false, false, false, false, 1, 1},
      {"human only, monster empty", true, true, false, true, 1, 1},
      {"queen only", true, false, true, false, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.withTable) {
      std::vector<CbpItem> fams;
      if (c.human) fams.push_back(CbpItem::box("human", {row(kHumanKeys, 0)}));
      if (c.queen) fams.push_back(CbpItem::box("queen", {row(kQueenKeys, 0)}));
      if (c.emptyMonster) fams.push_back(CbpItem::box("monster", {}));
      registerTable(fams);
    }
    // Opened before the first lookup, because that lookup does the loading and writes the lines
    // counted below.
    QZLogCapture log;
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(GameActions::getHumanAction(ACT_IDLE, 1) != nullptr, c.human);
      EXPECT_EQ(GameActions::getQueenAction(ACT_IDLE, 0) != nullptr, c.queen);
      EXPECT_EQ(GameActions::getMonsterAction(ACT_IDLE, 0), nullptr);
      EXPECT_EQ(GameActions::getMonsterAction(ACT_DIE, 3), nullptr);
    }
    // The load ran once: one line per absent family, none on the second round.
    EXPECT_EQ(log.count("ANDROID_E", " ... GameActions::initActionCommand queen  NULL"),
              c.queenLines);
    EXPECT_EQ(log.count("ANDROID_E", " ... GameActions::initActionCommand monster  NULL"),
              c.monsterLines);
    // The count stays at the -1 it has before any load, so -1 alone does not tell a failed load
    // from one that has not been tried.
    EXPECT_EQ(GameActions::getMonsterCount(), -1);

    // A table registered after a failed load changes nothing.
    if (!c.withTable) {
      // This table does hold a monster row, yet the lookup stays null: the result of the first
      // attempt is kept until resetForTest().
      registerTable({CbpItem::box("monster", {row(kMonsterKeys, 0)})});
      EXPECT_EQ(GameActions::getMonsterAction(ACT_IDLE, 0), nullptr);
    }
    // TearDown() runs once after the whole loop, so each case has to clean up for itself.
    // Otherwise the second case would still see the failed load of the first.
    GameActions::resetForTest();
    QZGameDataProvider::destroyInstance();
  }
}

// Uses no fixture, as these groups and commands are read without registering a table.
TEST(ActionGroups, MovieGroupsHorsesAndPlants) {
  // split and other are the groups expected with the second argument true and false: action 1
  // gives 2 and 1, action 8 gives 5 and 4. wing is asked with true and equals split except for
  // actions 29 (7 against 0) and 30 (8 against 1). Action -1 covers a value below the range and
  // gives group 0.
  struct Case {
    int action, split, other, wing;
  } cases[] = {{0, 0, 0, 0},  {1, 2, 1, 2},  {2, 2, 1, 2},  {4, 8, 8, 8},  {5, 3, 3, 3},
               {6, 6, 6, 6},  {8, 5, 4, 5},  {12, 5, 4, 5}, {13, 0, 0, 0}, {17, 0, 0, 0},
               {21, 7, 7, 7}, {22, 7, 7, 7}, {23, 2, 1, 2}, {27, 2, 1, 2}, {28, 5, 4, 5},
               {29, 7, 7, 0}, {30, 8, 8, 1}, {31, 0, 0, 0}, {33, 9, 9, 9}, {39, 15, 15, 15},
               {40, 0, 0, 0}, {41, 0, 0, 0}, {-1, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    EXPECT_EQ(StandardActions::getMDPMovieByAction(c.action, true), c.split);
    EXPECT_EQ(StandardActions::getMDPMovieByAction(c.action, false), c.other);
    EXPECT_EQ(StandardActions::getWingMDPMovieByAction(c.action, true), c.wing);
  }
  for (int a : {0, 29, 31, 33})
    EXPECT_EQ(GameActions::getHorseAction(a), &GameActions::SPAHorseStandIdle);
  for (int a : {30, 32}) EXPECT_EQ(GameActions::getHorseAction(a), &GameActions::SPAHorseStandRun);
  // Plant commands come back by value, so the fields are compared here and not the address as for
  // the horses.
  ActionCommand dead = EntityAction::getPlantActionByType(ACT_DEAD);
  EXPECT_EQ(dead.nFrameStart, 3);
  EXPECT_EQ(dead.nFrameCount, 3);
  EXPECT_EQ(dead.nActionTime, 1312);
  EXPECT_EQ(EntityAction::getPlantActionByType(ACT_DIE).nActionTime, 1312);
  EXPECT_EQ(EntityAction::getPlantActionByType(ACT_WALK).nActionTime, 1200);
}

}  // namespace
