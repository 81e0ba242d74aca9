// The kinds that move actors: knock-backs (28, 29), the push away from the
// caster (38), the caster's instant move (63), leap (69) and dash (70).
// Kinds 28, 29 and 69 take directions by angle (calcDirection), 38 and 63
// by comparison (GetDir); the two differ off the axes.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/base/QZStreamBuffer.h"
#include "qzcore/core/qzMathUtils.h"
#include "qzgame/actor/BaseActor.h"
#include "qzgame/combat/CMovementSystem.h"
#include "qzgame/combat/CSkillFlagSystem.h"
#include "qzgame/combat/CSkillResult.h"
#include "qzgame/combat/CombatHold.h"
#include "qzgame/combat/CombatRow.h"
#include "qzgame/combat/CombatWorld.h"
#include "qzgame/map/GameMap.h"

namespace {

constexpr uint16_t kLeapMessage = 23;
constexpr int kPushSubId = 55;
constexpr int kDashSubId = 69;

// Flag id of the actor set to 1 for keep ms (nothing without a flag system
// or with id 0).
void markFlag(BaseActor* pActor, int32_t nId, int32_t nKeep) {
  if (nId == 0 || pActor == nullptr || pActor->getSkillFlagSystem() == nullptr) return;
  pActor->getSkillFlagSystem()->Set(nId, 1, nKeep);
}

// Compares the cells the actors are heading for, not the ones they stand on. Callers use it to
// turn down pairs that have no direction between them.
bool sameDest(BaseActor* a, BaseActor* b) {
  return a->getDestX() == b->getDestX() && a->getDestY() == b->getDestY();
}

// Kinds 28 and 29: the target pushed away from the caster (or, when the
// caster is its own target, from the caster's current target).
void knockBack(tagSkillResultParam* pParam, bool bFlag) {
  const int32_t v = CombatRow::i32(pParam->resultRow, "value");
  if (v == 0) return;
  CombatHold<BaseActor> target(CombatWorld::findActor(pParam->targetId));
  BaseActor* pCaster = CombatWorld::findActor(pParam->casterId);
  if (!target || pCaster == nullptr) return;
  BaseActor* pPusher = pCaster;
  // An actor can't be pushed away from itself, so a self-cast takes the direction from whomever
  // the caster is targeting. If that actor isn't found, nobody is moved.
  if (pParam->casterId == pParam->targetId) pPusher = CombatWorld::findActor(pCaster->getTarget());
  if (pPusher == nullptr || sameDest(pPusher, target.get())) return;
  const int d = QZMathUtils::calcDirection(pPusher->getDestX(), pPusher->getDestY(),
                                           target->getDestX(), target->getDestY());
  // The flag is all that separates BeatFly (false) from BeatBack (true); direction and value are
  // worked out alike for both.
  target->BeatBack(d, v, bFlag);
}

}  // namespace

int CSkillResult::BeatFly(tagSkillResultParam* pParam) {
  knockBack(pParam, false);
  return 0;
}

int CSkillResult::BeatBack(tagSkillResultParam* pParam) {
  knockBack(pParam, true);
  return 0;
}

// Pushes the target nCells away from the caster with one Move. When the landing cell is blocked or
// Move refuses, the target gets the row's flag instead, so a push has either the movement or the
// flag as its result.
int CSkillResult::GoBack(tagSkillResultParam* pParam) {
  DSLData* pRow = pParam->resultRow;
  CombatHold<BaseActor> target(CombatWorld::findActor(pParam->targetId));
  if (!target) return 0;
  const int32_t nCells = CombatRow::i32(pRow, "value");
  if (nCells == 0) return 0;
  BaseActor* pCaster = CombatWorld::findActor(pParam->casterId);
  if (pCaster == nullptr || pCaster == target.get() || sameDest(pCaster, target.get())) return 0;
  CMovementSystem* pMove = target->getMoveSystem();
  if (pMove == nullptr) return 0;
  const int tx = target->getDestX(), ty = target->getDestY();
  const int d = QZMathUtils::GetDir(pCaster->getDestX(), pCaster->getDestY(), tx, ty);
  // The landing cell is computed on copies because Move below still needs the starting cell. Only
  // this final cell is tested here, not the ones on the way.
  int lx = tx, ly = ty;
  QZMathUtils::NewPosition(lx, ly, d, nCells);
  bool bMoved = false;
  if (GameMap::shareInstance()->isMoveable(lx, ly)) {
    // Directions run from 0 to 7 round the circle, so adding 4 gives the opposite one: pushed
    // along 6, the target faces 2. It thus looks back along the push, toward the caster.
    target->setDirection((d + 4) % 8);
    bMoved =
        pMove->Move(d, tx, ty, nCells, 0, true, CombatRow::i32(pRow, "interval"), kPushSubId, 0, 0);
  }
  if (!bMoved)
    markFlag(target.get(), CombatRow::i32(pRow, "id"), CombatRow::i32(pRow, "timeParam"));
  return 0;
}

int CSkillResult::SelfPointMove(tagSkillResultParam* pParam) {
  if (pParam->casterId == 0) return 0;
  CombatHold<BaseActor> caster(CombatWorld::findActor(pParam->casterId));
  if (!caster || caster->getMoveSystem() == nullptr) return 0;
  CMovementSystem* pMove = caster->getMoveSystem();
  DSLData* pRow = pParam->resultRow;
  int px = pParam->x, py = pParam->y;
  // Held in 64 bits so that r * r below can't overflow. Zero or less means that the distance isn't
  // limited.
  const int64_t r = CombatRow::i32(pRow, "value");
  if (px > 0 && py > 0 && CombatRow::i32(pRow, "aiId") != 0) {
    // Pulled toward the caster until reachable and near enough.
    const int hx = caster->getCurrentX(), hy = caster->getCurrentY();
    const int d = QZMathUtils::GetDir(px, py, hx, hy);
    const double n = std::sqrt(double(CMovementSystem::GetDisSqare(hx, hy, px, py)));
    int qx = px, qy = py;
    // Walks from the requested point toward the caster and takes the first cell that passes both
    // tests. For a point at (10,10), a caster at (4,10) and r 3, the cells from x 10 to 8 are too
    // far and x 7 is the first candidate. The loop makes at most as many steps as the distance,
    // and if none passes, the requested point stays.
    for (int i = 0; double(i) < n; ++i) {
      const bool bNear = r <= 0 || int64_t(CMovementSystem::GetDisSqare(qx, qy, hx, hy)) <= r * r;
      if (pMove->CanJumpTo(qx, qy, false) && bNear) {
        px = qx;
        py = qy;
        break;
      }
      QZMathUtils::NewPosition(qx, qy, d, 1);
    }
  }
  pMove->InstantMove(px, py, CombatRow::i32(pRow, "id"));
  return 0;
}

// Lands the caster short of the chosen point, tells the world, then updates the actor. A blocked
// landing cell is traded for one further back, so the leap ends somewhere even when the wanted
// place is taken.
int CSkillResult::LeapAttack(tagSkillResultParam* pParam) {
  CombatHold<BaseActor> caster(CombatWorld::findActor(pParam->casterId));
  if (!caster) return 0;
  DSLData* pRow = pParam->resultRow;
  const int hx = caster->getCurrentX(), hy = caster->getCurrentY();
  engine::Point p(float(pParam->x), float(pParam->y));
  const int d = QZMathUtils::calcDirection(hx, hy, pParam->x, pParam->y);
  const int b = (d + 4) % 8;
  const int k = std::max(std::abs(hy - int(pParam->y)), std::abs(hx - int(pParam->x)));
  // The caster stops beside the point, not on it. From (10,10) to (15,10), k is 5 and the first
  // landing cell is (13,10); at distance 1 the step back is a single cell, and at 0 there is none.
  if (k > 0) p = QZMathUtils::calcForwardPosition(p, b, k == 1 ? 1 : 2);
  GameMap* pMap = GameMap::shareInstance();
  while (!caster->CanJumpTo(int(p.x), int(p.y))) {
    p = QZMathUtils::calcForwardPosition(p, b, 1);
    // The backward direction never changes, so a row of blocked cells would in the end lead off
    // the map. Leaving it ends the search and puts the caster back where it stands, which also
    // guarantees that the loop stops.
    if (p.x <= 0 || p.y <= 0 || p.x >= pMap->getMapWidth() || p.y >= pMap->getMapHeight()) {
      p = engine::Point(float(hx), float(hy));
      break;
    }
  }
  // Converted once, so that the message and setDestXY below use the same cell. If no buffer is
  // available, only the message is dropped and the caster still moves.
  const uint16_t x = uint16_t(int(p.x)), y = uint16_t(int(p.y));
  if (QZStreamBuffer* m = QZStreamBuffer::alloc_buffer(0)) {
    *m << static_cast<unsigned long long>(caster->getServerRecog()) << x << y << uint8_t(d)
       << uint16_t(CombatRow::i32(pRow, "interval"));
    CombatWorld::sendWorldMessage(kLeapMessage, m);
  }
  caster->setDestXY(x, y);
  caster->setDirection(d);
  // The leap sets its flag every time and takes the keep time from "maxTime". GoBack and
  // doJustMove use "timeParam" and set theirs only when the movement fails.
  markFlag(caster.get(), CombatRow::i32(pRow, "id"), CombatRow::i32(pRow, "maxTime"));
  return 0;
}

int CSkillResult::doJustMove(tagSkillResultParam* pParam) {
  CombatHold<BaseActor> caster(CombatWorld::findActor(pParam->casterId));
  if (!caster || caster->getMoveSystem() == nullptr) return 0;
  DSLData* pRow = pParam->resultRow;
  const int32_t n = CombatRow::i32(pRow, "value");
  const int d = caster->getDirection();
  const int hx = caster->getDestX(), hy = caster->getDestY();
  // Each step moves along one direction: the map's edge ends the probe.
  int s = 0, x = hx, y = hy;
  // Counts the free cells ahead, so the dash becomes one Move of the length that is really open.
  // With a value of 4 and the third cell blocked, s is 2. A value of zero or less leaves s at 0.
  for (int i = 0; i < n; ++i) {
    QZMathUtils::NewPosition(x, y, d, 1);
    if (!caster->CanJumpTo(x, y)) break;
    ++s;
  }
  const int32_t nFlag = CombatRow::i32(pRow, "id"), nKeep = CombatRow::i32(pRow, "timeParam");
  if (s > 0) {
    if (!caster->getMoveSystem()->Move(d, hx, hy, s, 0, true, CombatRow::i32(pRow, "interval"),
                                       kDashSubId, 0, 0))
      markFlag(caster.get(), nFlag, nKeep);
  } else {
    markFlag(caster.get(), nFlag, nKeep);
  }
  return 0;
}
