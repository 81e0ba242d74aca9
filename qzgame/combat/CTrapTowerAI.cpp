// The trap and tower kinds of the monster AI.
#include "common/base/QZSingleton.h"
#include "common/log/QZLog.h"
#include "qzgame/actor/BaseActor.h"
#include "qzgame/combat/CTowerAI.h"
#include "qzgame/combat/CTrapAI.h"
#include "qzgame/combat/CombatHold.h"
#include "qzgame/combat/CombatRow.h"
#include "qzgame/world/QZCoreWorld.h"

void CTrapAI::UpdateAI(uint32_t nNow) {
  BaseActor* pSelf = m_pSelf;
  if (pSelf == nullptr) return;
  // A pending delay turns into an absolute tick on this update and is then cleared, so it
  // postpones the trap once: 500 seen at tick 2000 lets the checks below pass from 2500.
  if (m_dwThinkDelay != 0) {
    m_dwNextThinkTick = after(nNow, m_dwThinkDelay);
    m_dwThinkDelay = 0;
  }
  if (nNow < m_dwNextThinkTick || !pSelf->getAIType() || gone(pSelf)) return;
  CombatHold<BaseActor> player(QZCoreWorld::getMainPlayer());
  if (!player) return;
  int px = 0, py = 0, x = 0, y = 0;
  player->GetPosition(px, py);
  pSelf->GetPosition(x, y);
  if (px != x || py != y || !pSelf->CanAttack(player.get(), nullptr, false)) return;
  pSelf->ChangeHP(-pSelf->getHP(), nullptr, false);
}

void CTowerAI::initialize(DSLData* pRow) {
  QZAnimalAI::initialize(pRow);
  DSLData* pMoves = CombatRow::array(pRow, "movePath");
  // With fewer than two entries the goal keeps its value, (0, 0) in a new AI; entries after the
  // second are not read.
  if (CombatRow::count(pMoves) < 2) {
    QZSingleton<QZLog>::get_instance().error(
        " ... CTowerAI::initialize  DSLData* pMoves err , is null or getArraySize() < 2");
    return;
  }
  m_nGoalX = qzTrunc<int32_t>(pMoves->getNumberByIndex(0));
  m_nGoalY = qzTrunc<int32_t>(pMoves->getNumberByIndex(1));
}

bool CTowerAI::CheckEnemy() {
  if (m_pSelf == nullptr) return false;
  int64_t r = CombatRow::i32(m_pRow, "watchDistance");
  if (r < 0) r = 0;
  int ox = 0, oy = 0;
  m_pSelf->GetPosition(ox, oy);
  // The search compares squared distances, so a watch distance of 5 goes in as 25; 64 bits keep a
  // large one's square from overflowing.
  CombatHold<BaseActor> best(NearestEnemy(ox, oy, r * r, true));
  if (!best || !best->isAnimal()) return false;
  AttackStart(best.get());
  return true;
}

void CTowerAI::ThinkWithoutTarget(uint32_t nNow) {
  // The step comes only when the check just before it found nothing to attack.
  if (!CheckEnemy()) MoveToTarget(nNow, m_nGoalX, m_nGoalY, false);
}
