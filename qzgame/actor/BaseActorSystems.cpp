// Where the base actor meets the combat systems of the client simulation
// (buffs, movement, skills, skill flags, the AI) and the world registry:
// the time checks of the tick, the entity messages they carry out, the AI
// step and the systems' deletion. Actors have no systems until their
// configuration creates them, and these hooks do nothing without them.
#include "qzgame/actor/BaseActor.h"
#include "qzgame/actor/QZEntityMsg.h"
#include "qzgame/combat/CSkillFlagSystem.h"

void BaseActor::systemsTimeCheckBefore(uint32_t nNow) {
  (void)nNow;  // the buff system, then the movement system
}

void BaseActor::createSkillFlagSystem() {
  if (m_pSkillFlagSystem == nullptr)
    m_pSkillFlagSystem = new CSkillFlagSystem(this);
  else
    *m_pSkillFlagSystem = CSkillFlagSystem(this);
}

void BaseActor::systemsTimeCheckAfter(uint32_t nNow) {
  if (m_pSkillFlagSystem != nullptr) m_pSkillFlagSystem->OnTimeCheck(nNow);
}

void BaseActor::onUpdataAI(uint32_t nNow) {
  (void)nNow;
}

void BaseActor::deleteSystems() {
  m_pSkillSystem = nullptr;
  delete m_pSkillFlagSystem;
  m_pSkillFlagSystem = nullptr;
  m_pBuffSystem = nullptr;
  m_pMoveSystem = nullptr;
  m_pAI = nullptr;
}

QZUserSkill* BaseActor::getSkillById(int nId) {
  (void)nId;
  return nullptr;
}

void BaseActor::addSkill(QZUserSkill* pSkill) {
  (void)pSkill;
}

void BaseActor::processSkillResultMsg(QZEntityMsg* pMsg) {
  (void)pMsg;
}

void BaseActor::processEffectReportMsg(QZEntityMsg* pMsg) {
  (void)pMsg;
}

void BaseActor::processSceneEffectMsg(QZEntityMsg* pMsg) {
  (void)pMsg;
}

void BaseActor::processActRangeMsg(QZEntityMsg* pMsg) {
  (void)pMsg;
}
