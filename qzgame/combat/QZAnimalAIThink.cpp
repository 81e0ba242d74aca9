// The think step of the monster AI and its greedy step.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "common/base/QZStreamBuffer.h"
#include "platform/engine/Array.h"
#include "qzcore/core/qzCoreApp.h"
#include "qzcore/core/qzMathUtils.h"
#include "qzgame/actor/BaseActor.h"
#include "qzgame/combat/CSkillSubSystem.h"
#include "qzgame/combat/CombatHold.h"
#include "qzgame/combat/CombatRow.h"
#include "qzgame/combat/CombatWorld.h"
#include "qzgame/combat/QZAnimalAI.h"
#include "qzgame/combat/QZUserSkill.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/world/QZFire.h"
#include "qzgame/world/QZGameClock.h"

namespace {

constexpr uint16_t kWalkMessage = 9;
constexpr int kAppearMessage = 20001;
constexpr uint32_t kNormalAttackReset = 3000;
// Turns tried relative to the wanted direction, in eighths of a circle: straight on, then one and
// two to either side, then full reverse, then three to either side. Wanted direction 0 gives 0, 1,
// 7, 2, 6, 4, 3, 5.
constexpr int kStepOffsets[8] = {0, 1, -1, 2, -2, 4, 3, -3};

}  // namespace

// Tries the ways to act in a fixed order: a skill that reaches the target, the next normal attack
// of the chain, a near attack on an adjacent target, and last a step. A branch that acts returns
// at once, so one think performs at most one action.
void QZAnimalAI::UpdateAI(uint32_t nNow) {
  BaseActor* pSelf = m_pSelf;
  if (pSelf == nullptr || pSelf->HasState(9)) return;
  // A delay left by the previous think is counted from this call and replaces the tick that think
  // had set; clearing it makes it apply once.
  if (m_dwThinkDelay != 0) {
    m_dwNextThinkTick = after(nNow, m_dwThinkDelay);
    m_dwThinkDelay = 0;
  }
  if (nNow < m_dwNextThinkTick || !pSelf->getAIType() || gone(pSelf)) return;

  CombatHold<BaseActor> target(CombatWorld::findActor(pSelf->getTarget()));
  if (!target) {
    ThinkWithoutTarget(nNow);
    return;
  }
  if (gone(target.get())) {
    target->setTarget(nullptr);
    CheckEnemy();
    return;
  }
  int ox = 0, oy = 0, tx = 0, ty = 0;
  pSelf->GetPosition(ox, oy);
  target->GetPosition(tx, ty);
  // The larger axis difference, so a diagonal neighbour counts as 1: from (10, 10) to (13, 11) it
  // is 3.
  const int dist = std::max(std::abs(ox - tx), std::abs(oy - ty));
  // Sharing the target's cell is handled like being out of range: the monster moves instead of
  // attacking.
  if (dist == 0 || dist > m_wMaxSkillDis) {
    MoveToTarget(nNow, target->getDestX(), target->getDestY(), false);
    return;
  }
  const bool bPlayer = pSelf->isActor();
  pSelf->Face2Target(target.get());
  CSkillSubSystem* pSkills = pSelf->getSkillSystem();
  // Summed in 64 bits so that two large values cannot overflow before after() gets them.
  const int64_t nActed = int64_t(pSelf->getAttackInterval()) + pSelf->getHitSpeed();

  if (pSkills != nullptr && pSkills->GetSkills() != nullptr) {
    // A copy: a cast may change the list.
    std::vector<int> ids;
    for (engine::Object* p : *pSkills->GetSkills()) {
      QZUserSkill* pSkill = dynamic_cast<QZUserSkill*>(p);
      if (pSkill == nullptr) continue;
      // Normal attacks are left out here because the chain below picks them by index.
      if (isFightingSkill(pSkill) && !CombatRow::flag(pSkill->stdSkill, "NormalAttackSkill") &&
          pSkill->getSpellDistance() >= dist)
        ids.push_back(pSkill->nSkillId);
    }
    for (int nId : ids) {
      if (pSelf->getSkillSystem() != pSkills) return;  // replaced meanwhile
      // A result of 0 means the cast went through; after any other result the next id is tried, so
      // list order decides between usable skills.
      if (pSkills->UseSkill(nId, tx, ty, true, 0, false) != 0) continue;
      m_dwNextThinkTick = after(nNow, nActed);
      if (bPlayer) m_dwThinkDelay = 300;
      return;
    }
  }

  if (m_btNormalAttackCount > 0 && pSkills != nullptr) {
    const uint32_t t = qzWorldTime();
    // The chain goes on while the last successful normal attack is at most 3000 old, and starts
    // over after that. With a last attack at 1000, time 4000 still advances it and 4001 resets it.
    // The sum is 64 bits wide so it cannot wrap near the end of the clock.
    if (uint64_t(m_dwLastNormalAttack) + kNormalAttackReset < t)
      m_btNormalAttackIndex = 0;
    else
      ++m_btNormalAttackIndex;
    // With three attacks the index runs 0, 1, 2 and back to 0.
    if (m_btNormalAttackIndex >= m_btNormalAttackCount) m_btNormalAttackIndex = 0;
    const int nId = m_wNormalAttacks[m_btNormalAttackIndex];
    QZUserSkill* pSkill = pSkills->GetSkillInfoPtr(nId);
    if (pSkill != nullptr && CombatRow::flag(pSkill->stdSkill, "NormalAttackSkill") &&
        pSkill->getSpellDistance() >= dist && pSkills->UseSkill(nId, tx, ty, true, 0, false) == 0) {
      m_dwLastNormalAttack = t;
      m_dwNextThinkTick = after(nNow, nActed);
      if (bPlayer) m_dwThinkDelay = 100;
      return;
    }
  }

  // Distance 0 has returned above, so this is an adjacent cell. The attack interval is waited even
  // when the near attack is refused; the hit speed is added only when it succeeds.
  if (dist < 2) {
    int64_t nWait = pSelf->getAttackInterval();
    if (pSelf->getSkillSystem() != nullptr &&
        pSelf->getSkillSystem()->NearAttack(nullptr, 0, 0) == 0) {
      nWait += pSelf->getHitSpeed();
      if (bPlayer) m_dwThinkDelay = 300;
    }
    m_dwNextThinkTick = after(nNow, nWait);
    return;
  }
  MoveToTarget(nNow, target->getDestX(), target->getDestY(), false);
}

void QZAnimalAI::ThinkWithoutTarget(uint32_t nNow) {
  (void)nNow;
  CheckEnemy();
}

// Takes the first neighbouring cell that passes all tests. When none does, nothing is sent and the
// next think tick stays as it was.
void QZAnimalAI::MoveToTarget(uint32_t nNow, int x, int y, bool bFlee) {
  BaseActor* pSelf = m_pSelf;
  if (pSelf == nullptr || pSelf->HasState(8) || pSelf->HasState(9)) return;
  if (pSelf->isMonster()) {
    DSLData* pFlags =
        pSelf->getMonsterConfig() ? pSelf->getMonsterConfig()->getTableData("flags") : nullptr;
    if (pFlags != nullptr && pFlags->getBool("DenyMove")) return;
  }
  int ox = 0, oy = 0;
  pSelf->GetPosition(ox, oy);
  int nDir = QZMathUtils::calcDirection(ox, oy, x, y);
  // Half a turn: direction 6 becomes 2.
  if (bFlee) nDir = (nDir + 4) % 8;
  BaseMap* pMap = GameMap::shareInstance();
  for (int i = 0; i < 8; ++i) {
    // With no move speed the actor does not walk: it appears on a free cell around (x, y) itself,
    // turned back towards it. Cell direction 2 gives facing 6.
    if (pSelf->getMoveSpeed() == 0) {
      engine::Point c = QZMathUtils::calcForwardPosition(engine::Point(float(x), float(y)), i, 1);
      if (!pMap->isMoveable(int(c.x), int(c.y))) continue;
      pSelf->postActionMessage(kAppearMessage, int(c.x), int(c.y), (i + 4) % 8);
      m_dwNextThinkTick = after(nNow, pSelf->getMoveInterval());
      return;
    }
    // The remainder of a negative number is negative in C++, hence the added 8: direction 0 with
    // offset -3 becomes 5.
    const int d = ((nDir + kStepOffsets[i]) % 8 + 8) % 8;
    engine::Point c = QZMathUtils::calcForwardPosition(engine::Point(float(ox), float(oy)), d, 1);
    const int cx = int(c.x), cy = int(c.y);
    // Refusing the cell just left keeps the actor from shuttling between two cells. The upper
    // bound is what the 16-bit fields of the walk message can carry.
    if ((cx == m_nLastX && cy == m_nLastY) || cx < 0 || cy < 0 || cx > 0xFFFF || cy > 0xFFFF ||
        !pMap->isMoveable(cx, cy))
      continue;
    m_pScratch->removeAllObjects();
    CombatWorld::getVisibleList(cx, cy, m_pScratch);
    bool bTaken = false;
    // Dead actors do not block a cell; one living actor does.
    for (engine::Object* p : *m_pScratch) bTaken = bTaken || !static_cast<BaseActor*>(p)->isDied();
    m_pScratch->removeAllObjects();
    if (bTaken) continue;
    m_nLastX = ox;
    m_nLastY = oy;
    QZStreamBuffer* pBody = QZStreamBuffer::alloc_buffer(0);
    if (pBody != nullptr) {
      *pBody << static_cast<unsigned long long>(pSelf->getServerRecog()) << uint16_t(cx)
             << uint16_t(cy) << uint8_t(d);
      CombatWorld::sendWorldMessage(kWalkMessage, pBody);
    }
    m_dwNextThinkTick = after(nNow, int64_t(pSelf->getMoveInterval()) + pSelf->getMoveSpeed() / 2);
    QZFire::CollideAt(cx, cy, pSelf);
    return;
  }
}
