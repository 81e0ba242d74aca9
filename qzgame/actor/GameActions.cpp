/*
 * Finds the animation command for an action. The first lookup that needs the tables loads them
 * from the action configuration, one family each for humans, queens and monsters. A lookup then
 * turns the action into a record key and reads that key's array at the row of the job or body.
 * Swimming, carrier, horse and plant actions use fixed commands and need no configuration.
 * Separate tables map actions to movie groups.
 */
#include "qzgame/actor/GameActions.h"

#include <vector>

#include "common/base/QZSingleton.h"
#include "common/log/QZLog.h"
#include "qzcore/cbp/qzDslData.h"
#include "qzcore/core/qzGameDataProvider.h"

const ActionCommand GameActions::HASwimmingRun(0, 8, 1200, false);
const ActionCommand GameActions::HASwimmingKiss(0, 4, 1200, false);
const ActionCommand GameActions::HACarrierIdle(0, 3, 900, false);
const ActionCommand GameActions::HACarrierRun(0, 6, 900, false);
const ActionCommand GameActions::SPAHorseStandIdle(0, 8, 900, false);
const ActionCommand GameActions::SPAHorseStandRun(0, 8, 600, false);
const ActionCommand GameActions::HAHorseIdle(0, 2, 900, false);
const ActionCommand GameActions::HAHorseRun(10, 6, 600, false);
const ActionCommand GameActions::HAHorseStandRun(0, 4, 1200, false);
const ActionCommand EntityAction::PAIdle(0, 3, 1200, false);
const ActionCommand EntityAction::PADie(3, 3, 1312, false);

namespace {

// The action tables below have one entry per action up to this one, so a new last action needs a
// new entry in each of them.
constexpr int kLastAction = ACT_FALL;

// One family: its record keys, one array of commands per key, the row count
// (-1 while absent) and, per action, the key whose array it reads.
struct Family {
  const char* const* keys;
  int keyCount;
  const signed char* keyOfAction;  // kLastAction + 1 entries
  std::vector<ActionCommand> tables[16];
  int32_t rows = -1;

  const ActionCommand* at(int nAction, int nRow) const {
    // An action outside the table uses key 0, which is idle in all three families. The row is not
    // checked here: the caller must have brought it into range.
    int key = (nAction >= 0 && nAction <= kLastAction) ? keyOfAction[nAction] : 0;
    return &tables[key][size_t(nRow)];
  }
  void reset() {
    // Clearing the arrays frees no key or action table; those are constants that the family only
    // points to.
    for (std::vector<ActionCommand>& t : tables) t.clear();
    rows = -1;
  }
};

const char* const kHumanKeys[] = {"idle",   "move", "run",  "readyAttack", "hit1", "hit2",
                                  "hit3",   "hit4", "hit5", "hit6",        "hit7", "hit8",
                                  "struck", "die",  "jump", "mount"};
// The order must match kHumanKeys, because the same number picks the key when loading and the
// array when reading.
enum {
  H_IDLE,
  H_MOVE,
  H_RUN,
  H_READY,
  H_HIT1,
  H_HIT2,
  H_HIT3,
  H_HIT4,
  H_HIT5,
  H_HIT6,
  H_HIT7,
  H_HIT8,
  H_STRUCK,
  H_DIE,
  H_JUMP,
  H_MOUNT
};
// Actions 34, 35, 37 and 38 take fixed commands before this table is read.
const signed char kHumanOfAction[kLastAction + 1] = {
    H_IDLE, H_MOVE, H_RUN,  H_IDLE, H_JUMP, H_READY, H_STRUCK, H_HIT1,  H_HIT2,  H_HIT2,  H_HIT1,
    H_HIT2, H_HIT3, H_HIT4, H_HIT5, H_HIT6, H_HIT7,  H_HIT8,   H_IDLE,  H_IDLE,  H_IDLE,  H_DIE,
    H_DIE,  H_MOVE, H_IDLE, H_IDLE, H_RUN,  H_RUN,   H_HIT2,   H_MOUNT, H_MOUNT, H_MOUNT, H_MOUNT,
    H_IDLE, H_IDLE, H_IDLE, H_IDLE, H_IDLE, H_IDLE,  H_IDLE,   H_IDLE};

const char* const kQueenKeys[] = {"idle", "move", "hit1",        "hit2",   "hit3",
                                  "hit4", "hit5", "readyAttack", "struck", "die"};
// Must follow the order of kQueenKeys. Q_READY is also tested by number while loading.
enum { Q_IDLE, Q_MOVE, Q_HIT1, Q_HIT2, Q_HIT3, Q_HIT4, Q_HIT5, Q_READY, Q_STRUCK, Q_DIE };
// There is no run record, so the entry that means run for humans reads move here; actions without
// a queen record read idle.
const signed char kQueenOfAction[kLastAction + 1] = {
    Q_IDLE, Q_MOVE, Q_MOVE, Q_IDLE, Q_IDLE, Q_READY, Q_STRUCK, Q_HIT1, Q_IDLE, Q_IDLE, Q_HIT1,
    Q_HIT2, Q_HIT3, Q_HIT4, Q_HIT5, Q_HIT1, Q_HIT1,  Q_HIT1,   Q_IDLE, Q_IDLE, Q_IDLE, Q_DIE,
    Q_DIE,  Q_MOVE, Q_IDLE, Q_IDLE, Q_MOVE, Q_MOVE,  Q_IDLE,   Q_IDLE, Q_IDLE, Q_IDLE, Q_IDLE,
    Q_IDLE, Q_IDLE, Q_IDLE, Q_IDLE, Q_IDLE, Q_IDLE,  Q_IDLE,   Q_IDLE};

const char* const kMonsterKeys[] = {"idle", "move", "hit1",   "hit2", "hit3",
                                    "hit4", "hit5", "struck", "die",  "fall"};
// Must follow the order of kMonsterKeys.
enum { M_IDLE, M_MOVE, M_HIT1, M_HIT2, M_HIT3, M_HIT4, M_HIT5, M_STRUCK, M_DIE, M_FALL };
// Only this family has a fall record, read by the last entry; the other two show idle for that
// action.
const signed char kMonsterOfAction[kLastAction + 1] = {
    M_IDLE, M_MOVE, M_MOVE, M_IDLE, M_IDLE, M_IDLE, M_STRUCK, M_HIT1, M_IDLE, M_IDLE, M_HIT1,
    M_HIT2, M_HIT3, M_HIT4, M_HIT5, M_HIT1, M_HIT1, M_HIT1,   M_IDLE, M_IDLE, M_IDLE, M_DIE,
    M_DIE,  M_MOVE, M_IDLE, M_IDLE, M_MOVE, M_MOVE, M_IDLE,   M_IDLE, M_IDLE, M_IDLE, M_IDLE,
    M_IDLE, M_IDLE, M_IDLE, M_IDLE, M_IDLE, M_IDLE, M_IDLE,   M_FALL};

// Movie groups: the split group first, the other second (equal where the
// action has one group).
const signed char kGroupOfAction[kLastAction + 1][2] = {
    {0, 0},   {2, 1},   {2, 1},   {0, 0},   {8, 8}, {3, 3}, {6, 6}, {4, 4},   {5, 4},
    {5, 4},   {4, 4},   {5, 4},   {5, 4},   {0, 0}, {0, 0}, {0, 0}, {0, 0},   {0, 0},
    {0, 0},   {0, 0},   {0, 0},   {7, 7},   {7, 7}, {2, 1}, {0, 0}, {0, 0},   {2, 1},
    {2, 1},   {5, 4},   {7, 7},   {8, 8},   {0, 0}, {0, 0}, {9, 9}, {10, 10}, {11, 11},
    {12, 12}, {13, 13}, {14, 14}, {15, 15}, {0, 0}};

bool s_bLoaded = false;
// Sixteen keys fill the fixed table array of a family completely; a further key needs a larger
// array.
Family s_human{kHumanKeys, 16, kHumanOfAction, {}, -1};
Family s_queen{kQueenKeys, 10, kQueenOfAction, {}, -1};
Family s_monster{kMonsterKeys, 10, kMonsterOfAction, {}, -1};

bool holdsData(DSLData* pTable) {
  return pTable != nullptr && pTable->isValid();
}

// Sizes the family's arrays for the array's rows and fills each element
// through `fill` (the key's table of the row's record or null, key index).
template <typename Fill>
void loadFamily(Family& family, DSLData* pRows, Fill fill) {
  unsigned n = pRows ? pRows->getArraySize() : 0;
  // An array that exists but is empty gives 0 rows, while -1 stays for one that was not found.
  family.rows = int32_t(n);
  // Every key gets an element for each row, even if the record lacks it, so one row check is
  // enough for whichever key is read later.
  for (int k = 0; k < family.keyCount; ++k) family.tables[k].assign(n, ActionCommand());
  for (unsigned i = 0; i < n; ++i) {
    // A null record still fills its row, through a null table for each key.
    DSLData* pRecord = pRows->getObjectByIndex(int(i));
    for (int k = 0; k < family.keyCount; ++k)
      family.tables[k][i] = fill(pRecord ? pRecord->getTableData(family.keys[k]) : nullptr, k);
  }
}

// The four fields of a command without frame intervals.
ActionCommand plainCommand(DSLData* pTable) {
  ActionCommand c(pTable);
  // Drops intervals that the record may hold, so human and queen commands carry none.
  c.vFrameInterval.clear();
  return c;
}

}  // namespace

void GameActions::initActionCommand() {
  if (s_bLoaded) return;
  // Set before reading, so a failed load is not repeated; the row counts stay at -1 and the
  // lookups return null.
  s_bLoaded = true;
  QZCBPReader* pReader = QZGameDataProvider::shareInstance()->getDataProvider(CBP_ACTIONCONFIG);
  DSLData* pRoot = pReader ? pReader->getDSLData() : nullptr;
  QZLog& log = QZSingleton<QZLog>::get_instance();

  DSLData* pHuman = pRoot ? pRoot->getArrayData("human") : nullptr;
  // A missing human array is passed over without a log line, unlike the other two.
  if (pHuman != nullptr)
    loadFamily(s_human, pHuman, [](DSLData* pTable, int) { return plainCommand(pTable); });

  DSLData* pQueen = pRoot ? pRoot->getArrayData("queen") : nullptr;
  if (pQueen == nullptr || pQueen->getArraySize() == 0) {
    log.error(" ... GameActions::initActionCommand queen  NULL");
  } else {
    loadFamily(s_queen, pQueen, [](DSLData* pTable, int k) {
      // A queen row without ready data gets one frame, frame 1, for 300, so the stance after an
      // attack still has a length.
      if (k == Q_READY && !holdsData(pTable)) return ActionCommand(1, 1, 300, false);
      return plainCommand(pTable);
    });
  }

  DSLData* pMonster = pRoot ? pRoot->getArrayData("monster") : nullptr;
  if (pMonster == nullptr || pMonster->getArraySize() == 0) {
    log.error(" ... GameActions::initActionCommand monster  NULL");
    // The monsters come last, so leaving here skips no other family.
    return;
  }
  // Monster commands keep their frame intervals; a key without data gives
  // the empty command.
  loadFamily(s_monster, pMonster, [](DSLData* pTable, int) { return ActionCommand(pTable); });
}

const ActionCommand* GameActions::getHumanAction(int nAction, int nJob) {
  // These four are answered before loading, so they work without the configuration and are the
  // same for all jobs.
  switch (nAction) {
    case ACT_SWIM_MOVE:
      return &HASwimmingRun;
    case ACT_SWIMMING_KISS:
      return &HASwimmingKiss;
    case ACT_CARRIER_IDLE:
      return &HACarrierIdle;
    case ACT_CARRIER_MOVE:
      return &HACarrierRun;
    default:
      break;
  }
  initActionCommand();
  if (s_human.rows <= 0) return nullptr;
  // Jobs count from 1: job 3 reads row 2. Job 0, or one beyond the rows, reads row 0.
  int nRow = nJob - 1;
  if (nRow < 0 || nRow >= s_human.rows) nRow = 0;
  return s_human.at(nAction, nRow);
}

const ActionCommand* GameActions::getQueenAction(int nAction, int nRow) {
  initActionCommand();
  // With no queen rows the count is -1 or 0, so this test holds for every row, and the call logs
  // and returns null.
  if (nRow < 0 || nRow >= s_queen.rows) {
    QZSingleton<QZLog>::get_instance().error(" ... GameActions::getQueenAction   nQueenID: %d",
                                             nRow);
    if (s_queen.rows <= 0) return nullptr;
    nRow = 0;
  }
  return s_queen.at(nAction, nRow);
}

const ActionCommand* GameActions::getMonsterAction(int nAction, int nRow) {
  initActionCommand();
  if (s_monster.rows <= 0) return nullptr;
  // Unlike the queen lookup, a wrong row falls back to row 0 silently.
  if (nRow < 0 || nRow >= s_monster.rows) nRow = 0;
  return s_monster.at(nAction, nRow);
}

const ActionCommand* GameActions::getHorseAction(int nAction) {
  // Other actions, including ones unrelated to horses, get the idle command, so the result is not
  // null.
  if (nAction == ACT_HORSE_RUN || nAction == ACT_HORSE_STAND_RUN) return &SPAHorseStandRun;
  return &SPAHorseStandIdle;
}

int GameActions::getHumanCount() {
  // Counting does not trigger the load: the result is -1 before the first lookup, and also when
  // the array is absent.
  return s_human.rows;
}
int GameActions::getQueenCount() {
  return s_queen.rows;
}
int GameActions::getMonsterCount() {
  return s_monster.rows;
}

// Pointers returned earlier from the family tables become invalid here, since the arrays they
// point into are emptied.
void GameActions::resetForTest() {
  s_bLoaded = false;
  s_human.reset();
  s_queen.reset();
  s_monster.reset();
}

int StandardActions::getMDPMovieByAction(int nAction, bool bSplit) {
  if (nAction < 0 || nAction > kLastAction) return 0;
  // Action 1 gives group 2 when split and 1 otherwise; many actions have the same group in both
  // columns.
  return kGroupOfAction[nAction][bSplit ? 0 : 1];
}

int StandardActions::getWingMDPMovieByAction(int nAction, bool bSplit) {
  // The two horse actions get their own groups for wings; the rest share the body's.
  if (nAction == ACT_HORSE_IDLE) return 0;
  if (nAction == ACT_HORSE_RUN) return 1;
  return getMDPMovieByAction(nAction, bSplit);
}

ActionCommand EntityAction::getPlantActionByType(int nAction) {
  // Dead gets the dying command too; BasePlant::onSetAction narrows it to the last frame, 3 + 3 -
  // 1 = 5. The result is a copy, so the caller may change it.
  return (nAction == ACT_DIE || nAction == ACT_DEAD) ? PADie : PAIdle;
}
