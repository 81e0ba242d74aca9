/*
 * Lights burning cells, ages them and deals their damage. CreateFire builds a fire and registers
 * it with the world, whose tick then drives onTick: expiry first, then the state of the master,
 * then the interval damage. CollideAt is the separate way in for an actor entering a cell. Both
 * ways end in OnFireDamage, which passes a result record to a skill result executor. A fire never
 * takes itself out of the world: it sets m_bDisappeared, and the world's next tick drops it.
 */
#include "qzgame/world/QZFire.h"

#include "common/log/QZLog.h"
#include "common/base/QZSingleton.h"
#include "platform/engine/Array.h"
#include "qzcore/core/qzCoreApp.h"
#include "qzgame/actor/BaseActor.h"
#include "qzgame/combat/CSkillResult.h"
#include "qzgame/combat/CSkillSubSystem.h"
#include "qzgame/combat/CombatHold.h"
#include "qzgame/combat/CombatWorld.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/world/QZCoreWorld.h"
#include "qzgame/world/QZGameClock.h"

namespace {

bool alive(BaseActor* p) {
  return p != nullptr && !p->isDied();
}

}  // namespace

QZFire* QZFire::CreateFire(int x, int y, BaseActor* pMaster, int nKind, uint32_t nLifetime,
                           int32_t nParam1, int32_t nParam2, uint32_t nUnused) {
  (void)nUnused;
  QZCoreWorld* pWorld = g_pCoreApp != nullptr ? g_pCoreApp->getGameWorld() : nullptr;
  // The coordinates are narrowed to 16 bits below, where 65536 would turn into cell 0.
  if (pWorld == nullptr || x < 0 || y < 0 || x > 0xFFFF || y > 0xFFFF) return nullptr;
  if (!GameMap::shareInstance()->isMoveable(x, y) || pWorld->getFireByXY(x, y) != nullptr)
    return nullptr;
  QZFire* pFire = new QZFire();
  if (!pFire->initMapItem(0, uint16_t(x), uint16_t(y), nKind)) {
    QZSingleton<QZLog>::get_instance().error(" ... QZFire::CreateFire no animation %d at %d,%d",
                                             nKind, x, y);
    pFire->release();
    return nullptr;
  }
  // The reference from new goes to the pool; the world's list keeps the fire from addFireEntity
  // on. Master, expiry and damage are set before that, so the world gets it complete.
  pFire->autorelease();
  pFire->SetMasterHandle(pMaster);
  pFire->SetExpireTime(nLifetime);
  pFire->SetAttackParam(nParam1, nParam2);
  pWorld->addFireEntity(pFire);
  return pFire;
}

QZFire::QZFire()
    : m_pMaster(nullptr),
      m_nExpireTime(0),
      m_nNextDamageTime(0),
      m_nDamageInterval(kDamageInterval),
      m_nParam1(0),
      m_nParam2(0) {}

QZFire::~QZFire() {
  SetMasterHandle(nullptr);
}

void QZFire::SetMasterHandle(BaseActor* pMaster) {
  // Retained before the old one is released, so that setting the same master again cannot drop its
  // last reference.
  if (pMaster != nullptr) pMaster->retain();
  if (m_pMaster != nullptr) m_pMaster->release();
  m_pMaster = pMaster;
}

void QZFire::SetExpireTime(uint32_t nLifetime) {
  // Added in 64 bits and capped: at world time 10000 a lifetime of UINT32_MAX would otherwise wrap
  // to 9999 and expire at once.
  const uint64_t nExpiry = uint64_t(qzWorldTime()) + nLifetime;
  m_nExpireTime = nExpiry > UINT32_MAX ? UINT32_MAX : uint32_t(nExpiry);
}

void QZFire::SetAttackParam(int32_t nParam1, int32_t nParam2) {
  m_nParam1 = nParam1;
  m_nParam2 = nParam2;
}

void QZFire::onTick(uint32_t nNow) {
  MapSpecialObject::onTick(nNow);
  if (nNow >= m_nExpireTime) {
    m_bDisappeared = true;
    return;
  }
  if (!alive(m_pMaster) || m_pMaster->isDisappeared()) {
    m_bDisappeared = true;
    return;
  }
  // The next time starts at 0, so a new fire burns on its first tick. Later times count from the
  // tick that burned: after one at 10016 the next comes at 13016 or later.
  if (nNow >= m_nNextDamageTime) {
    m_nNextDamageTime = nNow + m_nDamageInterval;
    CombatHold<BaseActor> master(m_pMaster);
    OnTimeDamage(master.get());
  }
}

void QZFire::OnTimeDamage(BaseActor* pMaster) {
  int x = 0, y = 0;
  GetPosition(x, y);
  // The actors are gathered before any is hurt, so those that come or go because of the damage do
  // not disturb the walk.
  engine::Array* pOn = engine::Array::create();
  pOn->retain();
  CombatWorld::getVisibleList(x, y, pOn);
  for (engine::Object* p : *pOn) {
    BaseActor* pVictim = static_cast<BaseActor*>(p);
    if (!isVictimRace(pVictim->getRace()) || !alive(pVictim)) continue;
    // The master is tested again for each victim, since hurting an earlier one may have killed it.
    if (!alive(pMaster) || !pMaster->CanAttack(pVictim, nullptr, false)) continue;
    OnFireDamage(pMaster, pVictim);
  }
  pOn->release();
}

void QZFire::CollideAt(int x, int y, BaseActor* pActor) {
  QZCoreWorld* pWorld = g_pCoreApp != nullptr ? g_pCoreApp->getGameWorld() : nullptr;
  QZFire* pFire = pWorld != nullptr ? pWorld->getFireByXY(x, y) : nullptr;
  if (pFire == nullptr) return;
  CombatHold<QZFire> fire(pFire);
  pFire->OnCollideFire(pActor);
}

// Unlike the interval damage this asks for no victim race, and it leaves m_nNextDamageTime as it
// is, so a step onto the fire does not put off the next burn.
void QZFire::OnCollideFire(BaseActor* pActor) {
  if (!alive(pActor) || !alive(m_pMaster)) return;
  CombatHold<BaseActor> master(m_pMaster);
  CombatHold<BaseActor> victim(pActor);
  if (!master->CanAttack(pActor, nullptr, false)) return;
  OnFireDamage(master.get(), pActor);
}

// Checks nothing itself: both callers have made sure that the two actors are alive and that
// CanAttack allows it.
void QZFire::OnFireDamage(BaseActor* pMaster, BaseActor* pVictim) {
  tagSkillResult* pRecord = new tagSkillResult();
  pRecord->type = 4;
  pRecord->value = m_nParam2;
  pRecord->rate = m_nParam1;
  tagSkillResultParam param;
  param.casterId = pMaster->getServerRecog();
  param.targetId = pVictim->getServerRecog();
  param.record = pRecord;
  param.useRecord = 1;
  CSkillResult* pExecutor = pMaster->getSkillSystem() != nullptr
                                ? pMaster->getSkillSystem()->GetSkillResult()
                                : CSkillResult::shared();
  pExecutor->DoResult(&param, false);
}
