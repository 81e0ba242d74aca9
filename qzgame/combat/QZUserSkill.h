#pragma once
// One learned skill: its row of the "skill" table, its cooldown (application
// time), the learned level and the flags the monster AI and the local
// player's fight list read. Reference counted; the skill subsystem's list
// holds it.
#include <cstdint>

#include "platform/engine/Object.h"

class DSLData;
class QZStreamBuffer;

class QZUserSkill : public engine::Object {
 public:
  // Autoreleased, every field zero.
  static QZUserSkill* create();
  QZUserSkill();

  // The server's form: id, level, mjs, remaining cooldown (ms), exp,
  // mjOutTime, the disabled byte; then the row is looked up.
  // Row id of the "skill" table, or null.
  static DSLData* findRow(int nId);
  void readAttr(QZStreamBuffer* pBuffer);
  void initSkill(int nId, int nLevel, bool bEnable);
  // The level row of nLevel (1 for level 0), the last one past the end;
  // null without "skillSubLevel".
  DSLData* getCurrLevelInfo();
  // The "value" of the first distance condition (13) of the level, at least
  // 1; cached per level.
  uint8_t getSpellDistance();
  // The "value" of the first level condition (1) in the first level's
  // "trainConds"; 1000 without one.
  int getMinLearnLevel();
  // Skill types 1 and 6.
  bool getIsPassive();

  DSLData* stdSkill;
  uint32_t dwResumeTick;  // cooling down until then (application time); 0 ready
  int32_t exp;
  int32_t mjOutTime;
  uint16_t mjs;
  uint16_t nSkillId;
  uint8_t nLevel;
  uint8_t bEnable;
  uint8_t m_nSpellDistance;
  uint8_t m_nCurLev;
  uint8_t bNoAutoCast;
  uint8_t priorityLevel;
  uint8_t bInFightList;
  uint8_t bEvent;

 private:
  void lookUpRow();
};
