// Act ranges: where a skill lands (the centre and facing of the range, a
// single target or a box of cells turned or projected), and the acts applied
// there: effects, conditions per candidate and the result rows.
#include "common/base/QZSingleton.h"
#include "common/log/QZLog.h"
#include "platform/engine/Array.h"
#include "qzgame/actor/BaseActor.h"
#include "qzgame/actor/QZEntityMsg.h"
#include "qzgame/combat/CSkillSubSystem.h"
#include "qzgame/combat/CombatHold.h"
#include "qzgame/combat/CombatRow.h"
#include "qzgame/combat/CombatWorld.h"
#include "qzgame/combat/QZUserSkill.h"

namespace {

// Saturates instead of wrapping, so a huge offset stays on its own side of the centre.
int clampInt(int64_t v) {
  if (v < INT32_MIN) return INT32_MIN;
  if (v > INT32_MAX) return INT32_MAX;
  return int(v);
}

// Races an act with conditions never reaches.
bool unconditionable(int nRace) {
  return nRace == 2 || nRace == 3 || nRace == 5 || nRace == 6 || nRace == 9 || nRace == 10;
}

}  // namespace

// Resolves a centre and a facing, then hands each cell of the range, with the actors found there,
// to PointSkillResult. It returns -1 when the owner, a needed target or an aimed cell is lacking
// or the box is too large, else 0, even if nobody was hit.
int CSkillSubSystem::execActRange(int nId, DSLData* pSkillRow, DSLData* pLevelRow,
                                  QZUserSkill* pSkill, int x, int y, DSLData* pActRange,
                                  engine::Array* pScratch) {
  (void)pSkillRow;
  (void)pLevelRow;
  BusyScope busy(this);
  if (m_pOwner == nullptr) return -1;
  CombatHold<BaseActor> owner(m_pOwner);
  if (pScratch == nullptr) pScratch = engine::Array::create();
  CombatHold<BaseActor> target(CombatWorld::findActor(m_pOwner->getTarget()));

  int hx = 0, hy = 0, f = 0;
  switch (CombatRow::i32(pActRange, "rangeCenter")) {
    case 1: {
      hx = m_pOwner->getDestX();
      hy = m_pOwner->getDestY();
      // Folds the eight facings onto the odd ones: 0 and 1 give 1, 2 to 4 give 3, 5 and 6 give 5,
      // and 7 stays. The mask keeps the index inside the table.
      static const int kFold[8] = {1, 1, 3, 3, 3, 5, 5, 7};
      f = kFold[m_pOwner->getDirection() & 7];
      break;
    }
    case 2:
      if (x < 1 || y < 1) return -1;
      hx = x;
      hy = y;
      break;
    case 0:
      if (!target) return -1;
      hx = target->getDestX();
      hy = target->getDestY();
      f = target->getDirection();
      break;
    // With any other code the centre stays (0, 0), so box offsets act as absolute cells.
    default:
      break;
  }

  const int32_t nRangeType = CombatRow::i32(pActRange, "rangeType");
  if (nRangeType == 0) {
    if (target) {
      pScratch->removeAllObjects();  // nothing left by an earlier box
      pScratch->addObject(target.get());
      PointSkillResult(pActRange, pScratch, hx, hy, nId, pSkill);
    }
    return 0;
  }

  int64_t xs = CombatRow::i32(pActRange, "xStart"), xe = CombatRow::i32(pActRange, "xEnd");
  int64_t ys = CombatRow::i32(pActRange, "yStart"), ye = CombatRow::i32(pActRange, "yEnd");
  // Bounds may come in either order and are inclusive: 2 and -1 become -1..2, four columns.
  if (xs > xe) std::swap(xs, xe);
  if (ys > ye) std::swap(ys, ye);
  // Checked before the loop, since each cell costs an actor lookup and a full run of the acts. A
  // box of -2..2 by 0..3 counts 5 x 4 = 20 cells.
  if ((xe - xs + 1) * (ye - ys + 1) > kMaxBoxCells) {
    QZSingleton<QZLog>::get_instance().error(
        " ... execActRange box of %lld x %lld cells refused, skill %d",
        static_cast<long long>(xe - xs + 1), static_cast<long long>(ye - ys + 1), nId);
    return -1;
  }
  for (int64_t i = xs; i <= xe; ++i) {
    for (int64_t j = ys; j <= ye; ++j) {
      int ox = 0, oy = 0;
      if (nRangeType == 1 || nRangeType == 2) {
        PositionRotation(0, 0, int(i), int(j), f, ox, oy);
        ox = clampInt(int64_t(ox) + hx);
        oy = clampInt(int64_t(oy) + hy);
      } else if (nRangeType == 4) {
        // Type 4 turns the box by the vector from the centre to the aimed cell instead of by a
        // facing. Negative results are raised to 0, so several offsets can fall on one border
        // cell, which is then handled once for each.
        AccurateRotation(clampInt(int64_t(x) - hx), clampInt(int64_t(y) - hy), int(i), int(j), ox,
                         oy);
        ox = clampInt(int64_t(ox) + hx);
        oy = clampInt(int64_t(oy) + hy);
        if (ox < 0) ox = 0;
        if (oy < 0) oy = 0;
      } else {
        ox = clampInt(hx + i);
        oy = clampInt(hy + j);
      }
      // The list is reused, so without this the actors of the previous cell would be hit again
      // here.
      pScratch->removeAllObjects();
      CombatWorld::getVisibleList(ox, oy, pScratch);
      // The acts run anew for each cell: an act without a target, in a 3 x 3 box, gives its
      // results nine times.
      PointSkillResult(pActRange, pScratch, ox, oy, nId, pSkill);
      if (m_pOwner == nullptr) return 0;  // dropped by a script meanwhile
    }
  }
  return 0;
}

// All rows must pass, and an empty list passes anyone. The race exclusion applies only when there
// is at least one row, so an act without conditions still reaches those races.
bool CSkillSubSystem::qualifies(DSLData* pConds, BaseActor* pTarget) {
  const unsigned n = CombatRow::count(pConds);
  if (n == 0) return true;
  if (pTarget != nullptr && unconditionable(pTarget->getRace())) return false;
  for (unsigned i = 0; i < n; ++i)
    if (!m_Condition.Check(m_pOwner, pTarget, CombatRow::at(pConds, i))) return false;
  return true;
}

// pTarget may be null only with bUntargeted set: that forces the scene form, which is posted to
// the owner and never touches pTarget.
void CSkillSubSystem::showEffect(DSLData* pEffect, BaseActor* pTarget, int x, int y,
                                 bool bUntargeted) {
  // A negative delay counts the owner's hit speeds.
  int32_t nDelay = CombatRow::i32(pEffect, "delay");
  // A delay of -2 with a hit speed of 600 gives 1200. Converting to double before negating keeps
  // the smallest int32 from overflowing.
  uint32_t dwDelay =
      nDelay >= 0 ? uint32_t(nDelay) : qzTrunc<uint32_t>(-double(nDelay) * m_pOwner->getHitSpeed());
  const int32_t nType = CombatRow::i32(pEffect, "type");
  const int32_t nEffect = CombatRow::i32(pEffect, "id");
  const int32_t nKeep = CombatRow::i32(pEffect, "keepTime");
  bool bScene = bUntargeted || CombatRow::flag(pEffect, "sceneEffect");
  QZEntityMsg* pMsg = nullptr;
  if (bScene) {
    pMsg = QZEntityMsg::create(QZEntityMsg::kSceneEffect,
                               bUntargeted ? m_pOwner->getServerRecog() : uint64_t(0));
    pMsg->setInt(3, x);
    pMsg->setInt(4, y);
    pMsg->setInt(5, 0);
  } else {
    pMsg = QZEntityMsg::create(QZEntityMsg::kEffectReport, m_pOwner);
  }
  pMsg->m_dwDueTime = dwDelay;
  pMsg->setInt(0, nType);
  pMsg->setInt(1, nEffect);
  pMsg->setInt(2, nKeep);
  (bScene ? m_pOwner : pTarget)->_PostEntityMsg(pMsg);
}

// Runs every act of the range on one cell or one target. Results may run scripts that drop the
// owner, so m_pOwner is tested again between acts and candidates.
void CSkillSubSystem::PointSkillResult(DSLData* pActRange, engine::Array* pActors, int x, int y,
                                       int nId, QZUserSkill* pSkill, int nValue1, int nValue2) {
  (void)pSkill;
  (void)nValue1;
  (void)nValue2;
  BusyScope busy(this);
  if (m_pOwner == nullptr) return;
  CombatHold<BaseActor> owner(m_pOwner);
  CombatHold<engine::Array> actors(pActors);
  tagSkillResultParam param;
  param.casterId = m_pOwner->getServerRecog();
  param.skillId = nId;
  param.x = uint16_t(x);
  param.y = uint16_t(y);
  const unsigned nActors = pActors != nullptr ? pActors->count() : 0;
  const int32_t nRangeType = CombatRow::i32(pActRange, "rangeType");

  DSLData* pActs = CombatRow::array(pActRange, "acts");
  for (unsigned a = 0; a < CombatRow::count(pActs) && m_pOwner != nullptr; ++a) {
    DSLData* pAct = CombatRow::at(pActs, a);
    if (pAct == nullptr) continue;
    DSLData* pConds = CombatRow::array(pAct, "conds");
    DSLData* pResults = CombatRow::array(pAct, "results");
    DSLData* pEffects = CombatRow::array(pAct, "specialEffects");
    const unsigned nResults = CombatRow::count(pResults);

    // Such an act gives its results once, with target 0 and without asking the conditions; these
    // only decide whether effects not marked "always" are shown.
    if (CombatRow::i32(pAct, "targetType") != 0) {
      param.targetId = 0;
      for (unsigned r = 0; r < nResults; ++r) {
        param.resultRow = CombatRow::at(pResults, r);
        param.useRecord = 0;
        if (param.resultRow != nullptr) m_Result.DoResult(&param, false);
      }
      if (m_pOwner == nullptr) return;
      for (unsigned e = 0; e < CombatRow::count(pEffects); ++e) {
        DSLData* pEffect = CombatRow::at(pEffects, e);
        if (pEffect == nullptr) continue;
        if (CombatRow::flag(pEffect, "always") || qualifies(pConds, nullptr))
          showEffect(pEffect, nullptr, x, y, true);
      }
      continue;
    }

    bool bSingle = false;
    // Results can change the list while it is walked: nActors keeps out actors added later, and
    // count() guards against a list that has shrunk.
    for (unsigned i = 0; i < nActors && i < pActors->count(); ++i) {
      if (bSingle || m_pOwner == nullptr) break;
      BaseActor* pFound = dynamic_cast<BaseActor*>(pActors->objectAtIndex(i));
      if (pFound == nullptr) continue;
      CombatHold<BaseActor> target(pFound);
      if (nRangeType == 1 && pFound->getServerRecog() != m_pOwner->getTarget()) continue;
      if (!qualifies(pConds, pFound)) continue;
      // This test limits only the effects; the results below go to any candidate that qualified.
      if (pFound->isAnimal() && pFound->getRace() != 2) {
        for (unsigned e = 0; e < CombatRow::count(pEffects); ++e) {
          DSLData* pEffect = CombatRow::at(pEffects, e);
          if (pEffect != nullptr && !CombatRow::flag(pEffect, "always"))
            showEffect(pEffect, pFound, x, y, false);
        }
      }
      param.targetId = pFound->getServerRecog();
      for (unsigned r = 0; r < nResults; ++r) {
        param.resultRow = CombatRow::at(pResults, r);
        param.useRecord = 0;
        if (param.resultRow != nullptr) m_Result.DoResult(&param, false);
      }
      // Types 0 and 1 stop at the first candidate that qualifies, not the first one seen. The flag
      // is reset for each act, so every act makes its own choice.
      if (nRangeType == 0 || nRangeType == 1) bSingle = true;
    }
  }
}
