/*
 * Fills a learned skill from a server message or from plain arguments and answers questions about
 * it from its table row. Both ways of filling end in lookUpRow(), which has to run after nSkillId
 * is set because stdSkill and priorityLevel are derived from it. Answers that depend on the level
 * go through getCurrLevelInfo().
 */
#include "qzgame/combat/QZUserSkill.h"

#include "common/base/QZStreamBuffer.h"
#include "qzcore/cbp/qzCbpReader.h"
#include "qzcore/core/qzCoreApp.h"
#include "qzcore/core/qzGameDataProvider.h"
#include "qzgame/combat/CombatRow.h"
#include "qzgame/world/QZGameClock.h"

QZUserSkill* QZUserSkill::create() {
  QZUserSkill* p = new QZUserSkill();
  p->autorelease();
  return p;
}

QZUserSkill::QZUserSkill()
    : stdSkill(nullptr),
      dwResumeTick(0),
      exp(0),
      mjOutTime(0),
      mjs(0),
      nSkillId(0),
      nLevel(0),
      bEnable(0),
      m_nSpellDistance(0),
      m_nCurLev(0),
      bNoAutoCast(0),
      priorityLevel(0),
      bInFightList(0),
      bEvent(0) {}

DSLData* QZUserSkill::findRow(int nId) {
  QZCBPReader* pTable = QZGameDataProvider::shareInstance()->getDataProvider("skill");
  DSLData* pRoot = pTable != nullptr ? pTable->getDSLData() : nullptr;
  // A negative id is refused before the conversion to unsigned would turn it into a huge index.
  return nId >= 0 ? CombatRow::at(pRoot, unsigned(nId)) : nullptr;
}

void QZUserSkill::lookUpRow() {
  stdSkill = findRow(nSkillId);
  priorityLevel = uint8_t(CombatRow::u32(stdSkill, "priority"));
}

void QZUserSkill::readAttr(QZStreamBuffer* pBuffer) {
  if (pBuffer == nullptr) return;
  uint16_t wId = 0, wMjs = 0;
  uint8_t btLevel = 0, btDisabled = 0;
  int32_t nRemain = 0, nExp = 0, nOut = 0;
  *pBuffer >> wId >> btLevel >> wMjs >> nRemain >> nExp >> nOut >> btDisabled;
  nSkillId = wId;
  nLevel = btLevel;
  mjs = wMjs;
  uint32_t dwNow = qzAppTime();
  // The message carries time left, the field an absolute tick: 5000 left at time 20000 is stored
  // as 25000.
  dwResumeTick = dwNow + uint32_t(nRemain);
  exp = nExp;
  mjOutTime = nOut;
  bEnable = btDisabled == 0 ? 1 : 0;
  lookUpRow();
}

// Leaves cooldown, exp and mjs as they are.
void QZUserSkill::initSkill(int nId, int nLevel_, bool bEnable_) {
  nSkillId = uint16_t(nId);
  nLevel = uint8_t(nLevel_);
  bEnable = bEnable_ ? 1 : 0;
  lookUpRow();
}

DSLData* QZUserSkill::getCurrLevelInfo() {
  DSLData* pLevels = CombatRow::array(stdSkill, "skillSubLevel");
  if (pLevels == nullptr) return nullptr;
  unsigned nCount = CombatRow::count(pLevels);
  if (nCount == 0) return nullptr;
  // With five level rows, levels 0 and 1 give index 0, and level 7 gives index 4.
  unsigned nWanted = nLevel == 0 ? 1 : nLevel;
  return CombatRow::at(pLevels, (nWanted < nCount ? nWanted : nCount) - 1);
}

uint8_t QZUserSkill::getSpellDistance() {
  // A stored 0 means not computed yet, which is why the code below never leaves 0 in the cache.
  if (m_nSpellDistance != 0 && m_nCurLev == nLevel) return m_nSpellDistance;
  m_nCurLev = nLevel;
  m_nSpellDistance = 1;
  DSLData* pConds = CombatRow::array(getCurrLevelInfo(), "spellConds");
  for (unsigned i = 0; i < CombatRow::count(pConds); ++i) {
    DSLData* pCond = CombatRow::at(pConds, i);
    if (CombatRow::i32(pCond, "cond") != 13) continue;
    // Narrowed to a byte before the zero test, so 256 also ends up as 1.
    uint8_t btValue = uint8_t(CombatRow::u32(pCond, "value"));
    m_nSpellDistance = btValue == 0 ? 1 : btValue;
    break;
  }
  return m_nSpellDistance;
}

int QZUserSkill::getMinLearnLevel() {
  DSLData* pFirst = CombatRow::at(CombatRow::array(stdSkill, "skillSubLevel"), 0);
  DSLData* pConds = CombatRow::array(pFirst, "trainConds");
  for (unsigned i = 0; i < CombatRow::count(pConds); ++i) {
    DSLData* pCond = CombatRow::at(pConds, i);
    if (CombatRow::i32(pCond, "cond") == 1) return CombatRow::i32(pCond, "value");
  }
  return 1000;
}

bool QZUserSkill::getIsPassive() {
  int32_t nType = CombatRow::i32(stdSkill, "skillType");
  return nType == 1 || nType == 6;
}
