/*
 * Each think lets the base AI act first and then stops if the current target still resolves, so a
 * fight comes before following. Otherwise the larger of the x and y distances to the master picks
 * one branch: beyond the transfer distance the position is set beside the master, beyond the
 * follow distance the queen walks back, and nearer she heads for a stored wander goal or now and
 * then draws one. Both return branches clear that goal, where 0 means none.
 */
#include "qzgame/combat/CQueenAI.h"

#include <algorithm>
#include <cstdlib>

#include "common/encrypt/wrand.h"
#include "platform/engine/Array.h"
#include "qzgame/actor/BaseActor.h"
#include "qzgame/combat/CombatHold.h"
#include "qzgame/combat/CombatRow.h"
#include "qzgame/combat/CombatWorld.h"
#include "qzgame/map/GameMap.h"

namespace {

// A squared radius: 5 cells are written 25, and 6 would be 36.
constexpr int64_t kGuardCircle2 = 25;

}  // namespace

void CQueenAI::initialize(DSLData* pRow) {
  QZAnimalAI::initialize(pRow);
  m_btTransferDis = uint8_t(CombatRow::u32(pRow, "transferDis"));
  m_btFollowDis = uint8_t(CombatRow::u32(pRow, "battleFollowDis"));
  // Keeps the wander draw's argument 2 * f at 2 or more. A row value of 256 ends here too, as the
  // cast cuts it to 0.
  if (m_btFollowDis == 0) m_btFollowDis = 1;
}

BaseActor* CQueenAI::master() const {
  return m_pSelf != nullptr ? CombatWorld::findActor(m_pSelf->getOnwerRecog()) : nullptr;
}

bool CQueenAI::cellTaken(int x, int y) {
  m_pScratch->removeAllObjects();
  CombatWorld::getVisibleList(x, y, m_pScratch);
  const bool bTaken = m_pScratch->count() > 0;
  m_pScratch->removeAllObjects();
  return bTaken;
}

bool CQueenAI::CheckEnemy() {
  BaseActor* pMaster = master();
  if (pMaster == nullptr) return false;
  int mx = 0, my = 0;
  pMaster->GetPosition(mx, my);
  CombatHold<BaseActor> best(NearestEnemy(mx, my, kGuardCircle2, false));
  if (!best || !best->isAnimal()) return false;
  AttackStart(best.get());
  return true;
}

void CQueenAI::UpdateAI(uint32_t nNow) {
  BaseActor* pSelf = m_pSelf;
  if (pSelf == nullptr || nNow < m_dwNextThinkTick || !pSelf->getAIType() || gone(pSelf)) return;
  CombatHold<BaseActor> pMaster(master());
  if (!pMaster || pMaster->isDied()) return;
  QZAnimalAI::UpdateAI(nNow);
  if (m_pSelf->getTarget() != 0 && CombatWorld::findActor(m_pSelf->getTarget()) != nullptr)
    return;  // fighting
  int ox = 0, oy = 0, mx = 0, my = 0;
  pSelf->GetPosition(ox, oy);
  pMaster->GetPosition(mx, my);
  const int dist = std::max(std::abs(ox - mx), std::abs(oy - my));
  // Must come before the follow test, which this distance usually exceeds as well.
  if (dist > m_btTransferDis) {
    pSelf->setCurrentXY(mx + 1, my);
    m_nWanderX = m_nWanderY = 0;
    return;
  }
  if (dist > m_btFollowDis) {
    MoveToTarget(nNow, mx, my, false);
    m_nWanderX = m_nWanderY = 0;
    return;
  }
  if ((ox == m_nWanderX && oy == m_nWanderY) || cellTaken(m_nWanderX, m_nWanderY))
    m_nWanderX = m_nWanderY = 0;
  if (m_nWanderX != 0 && m_nWanderY != 0) {
    MoveToTarget(nNow, m_nWanderX, m_nWanderY, false);
    return;
  }
  if (wrand(100) > 10) return;
  const int f = m_btFollowDis;
  // With draws of 0..2f-1, mx = 50 and f = 3 give 47..52, so a goal stays within the follow
  // distance.
  const int x = mx - f + int(wrand(uint32_t(2 * f)));
  const int y = my - f + int(wrand(uint32_t(2 * f)));
  if (x >= 0 && y >= 0 && GameMap::shareInstance()->isMoveable(x, y) && !cellTaken(x, y)) {
    m_nWanderX = x;
    m_nWanderY = y;
  }
}
