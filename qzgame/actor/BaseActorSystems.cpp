// Where the base actor meets the combat systems of the client simulation
// (buffs, movement, skills, skill flags, the AI) and the world registry:
// the time checks of the tick, the entity messages they carry out, the AI
// step and the systems' deletion. Actors have no systems until their
// configuration creates them, and these hooks do nothing without them.
#include "qzgame/actor/BaseActor.h"
#include "qzgame/actor/QZEntityMsg.h"
#include "qzgame/combat/CBuffSystem.h"
#include "qzgame/combat/CMovementSystem.h"
#include "qzgame/combat/CSkillFlagSystem.h"
#include "qzgame/combat/CSkillResult.h"
#include "qzgame/combat/CSkillSubSystem.h"
#include "qzgame/combat/CombatRow.h"
#include "qzgame/combat/QZAnimalAI.h"

namespace {

BaseActor::CellHandler s_pfnCellHandler = nullptr;

}  // namespace

void BaseActor::setCellHandler(CellHandler pfnHandler) {
  s_pfnCellHandler = pfnHandler;
}

void BaseActor::setDestXY(uint16_t x, uint16_t y) {
  if (x == m_wDestX && y == m_wDestY) return;
  m_wDestX = x;
  m_wDestY = y;
  if (s_pfnCellHandler != nullptr) s_pfnCellHandler(this);
}

namespace {
BaseActor::SystemGoneHandler s_pfnSystemGone = nullptr;
}  // namespace

void BaseActor::setSystemGoneHandler(SystemGoneHandler pfnHandler) {
  s_pfnSystemGone = pfnHandler;
}

void BaseActor::systemGone(const void* pSystem) const {
  if (pSystem != nullptr && s_pfnSystemGone != nullptr) s_pfnSystemGone(this, pSystem);
}

void BaseActor::systemsTimeCheckBefore(uint32_t nNow) {
  if (m_pBuffSystem != nullptr) m_pBuffSystem->OnTimeCheck(nNow);
  if (m_pMoveSystem != nullptr) m_pMoveSystem->OnTimeCheck(nNow);
}

void BaseActor::createBuffSystem() {
  // Made once: a buff pass may be running on it when a script configures
  // the actor again, so the list is kept.
  if (m_pBuffSystem == nullptr) m_pBuffSystem = new CBuffSystem(this);
}

void BaseActor::createMoveSystem() {
  if (m_pMoveSystem == nullptr) m_pMoveSystem = new CMovementSystem();
  m_pMoveSystem->Initialize(this);
}

void BaseActor::createSkillFlagSystem() {
  if (m_pSkillFlagSystem == nullptr)
    m_pSkillFlagSystem = new CSkillFlagSystem(this);
  else
    *m_pSkillFlagSystem = CSkillFlagSystem(this);
}

void BaseActor::createSkillSubSystem() {
  systemGone(m_pSkillSystem);
  CSkillSubSystem::Destroy(m_pSkillSystem);
  m_pSkillSystem = new CSkillSubSystem();
  m_pSkillSystem->Initialize(this);
}

void BaseActor::systemsTimeCheckAfter(uint32_t nNow) {
  if (m_pSkillFlagSystem != nullptr) m_pSkillFlagSystem->OnTimeCheck(nNow);
  if (m_pSkillSystem != nullptr) m_pSkillSystem->OnTimeCheck(nNow);
}

void BaseActor::onUpdataAI(uint32_t nNow) {
  QZAnimalAI::Think(m_pAI, nNow);
}

void BaseActor::deleteSystems() {
  systemGone(m_pSkillSystem);
  systemGone(m_pSkillFlagSystem);
  systemGone(m_pBuffSystem);
  systemGone(m_pMoveSystem);
  CSkillSubSystem::Destroy(m_pSkillSystem);
  m_pSkillSystem = nullptr;
  delete m_pSkillFlagSystem;
  m_pSkillFlagSystem = nullptr;
  delete m_pBuffSystem;
  m_pBuffSystem = nullptr;
  delete m_pMoveSystem;
  m_pMoveSystem = nullptr;
  DestroyAi();
}

QZUserSkill* BaseActor::getSkillById(int nId) {
  return m_pSkillSystem != nullptr ? m_pSkillSystem->GetSkillInfoPtr(nId) : nullptr;
}

void BaseActor::addSkill(QZUserSkill* pSkill) {
  if (m_pSkillSystem != nullptr) m_pSkillSystem->addSkill(pSkill);
}

// A skill result whose delay has passed, carried out on this actor as its
// target. The result record (when one was handed over) goes with the
// message in any case.
void BaseActor::processSkillResultMsg(QZEntityMsg* pMsg) {
  int32_t nSkill = 0, nX = 0, nY = 0, nIgnoreDefence = 0, nIgnoreMaxDrop = 0, nUseRecord = 0;
  DSLData* pRow = nullptr;
  engine::Object* pHeld = nullptr;
  if (!pMsg->getInt(0, nSkill) || !pMsg->getInt(1, nX) || !pMsg->getInt(2, nY) ||
      !pMsg->getInt(3, nIgnoreDefence) || !pMsg->getInt(4, nIgnoreMaxDrop) ||
      !pMsg->getRow(5, pRow) || !pMsg->getInt(6, nUseRecord) || !pMsg->getObject(7, pHeld))
    return;
  CSkillResultHolder* pHolder = dynamic_cast<CSkillResultHolder*>(pHeld);
  if (pMsg->m_qwTarget == 0 && CombatRow::i32(pRow, "alwaysTakeEffect") == 0) return;
  tagSkillResultParam param;
  param.casterId = pMsg->m_qwTarget;
  param.targetId = getServerRecog();
  param.resultRow = pRow;
  param.record = pHolder != nullptr ? pHolder->take() : nullptr;
  param.skillId = nSkill;
  param.x = uint16_t(nX);
  param.y = uint16_t(nY);
  param.ignoreDefence = uint8_t(nIgnoreDefence);
  param.ignoreMaxDropHp = uint8_t(nIgnoreMaxDrop);
  param.useRecord = nUseRecord != 0 ? 1 : 0;
  CSkillResult* pExecutor =
      m_pSkillSystem != nullptr ? m_pSkillSystem->GetSkillResult() : CSkillResult::shared();
  pExecutor->DoResult(&param, true);
}

void BaseActor::processEffectReportMsg(QZEntityMsg* pMsg) {
  (void)pMsg;
}

void BaseActor::processSceneEffectMsg(QZEntityMsg* pMsg) {
  (void)pMsg;
}

// An act range whose delay has passed, with the rows and cell of its cast;
// the learned skill is looked up again by id (it may have been forgotten).
void BaseActor::processActRangeMsg(QZEntityMsg* pMsg) {
  if (m_pSkillSystem == nullptr) return;
  int32_t nSkill = 0, nX = 0, nY = 0;
  DSLData *pSkillRow = nullptr, *pLevelRow = nullptr, *pRange = nullptr;
  if (!pMsg->getInt(0, nSkill) || !pMsg->getRow(1, pSkillRow) || !pMsg->getRow(2, pLevelRow) ||
      !pMsg->getInt(4, nX) || !pMsg->getInt(5, nY) || !pMsg->getRow(6, pRange))
    return;
  m_pSkillSystem->execActRange(nSkill, pSkillRow, pLevelRow,
                               m_pSkillSystem->GetSkillInfoPtr(nSkill), nX, nY, pRange, nullptr);
}
