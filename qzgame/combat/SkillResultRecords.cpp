/*
 * Holds one result record and deletes it on destruction, unless take() has handed it to the caller
 * first.
 */
#include "qzgame/combat/SkillResultRecords.h"

CSkillResultHolder* CSkillResultHolder::create(tagSkillResult* pRecord) {
  CSkillResultHolder* p = new CSkillResultHolder(pRecord);
  p->autorelease();
  return p;
}

CSkillResultHolder::~CSkillResultHolder() {
  delete m_pRecord;
}

tagSkillResult* CSkillResultHolder::take() {
  tagSkillResult* p = m_pRecord;
  m_pRecord = nullptr;
  return p;
}
