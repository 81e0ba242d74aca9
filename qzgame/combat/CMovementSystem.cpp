/*
 * Moves one actor and chooses its next step. The step rules at the end read a motion record and
 * yield a direction and distance, drawing on the searches, which rest on the cell tests. The moves
 * start from the owner's current cell, work out a landing cell and describe it in a stream buffer
 * for the application or the combat world. They may turn the owner but do not write its
 * coordinates here. Initialize must supply the owner first; without one the moves do nothing.
 */
#include "qzgame/combat/CMovementSystem.h"

#include <cstring>
#include <limits>

#include "common/base/QZStreamBuffer.h"
#include "common/encrypt/wrand.h"
#include "platform/engine/Array.h"
#include "qzcore/core/qzCoreApp.h"
#include "qzcore/core/qzMathUtils.h"
#include "qzgame/actor/BaseActor.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/combat/CSkillSubSystem.h"
#include "qzgame/combat/CombatWorld.h"

namespace {

BaseActor* findActor(uint64_t qwId) {
  return CombatWorld::findActor(qwId);
}

// Whether an actor stands on the cell (one scratch list for every test).
bool actorOn(int x, int y) {
  // Created once and retained, so it outlives the call. Being shared, it must be empty again
  // before the next test.
  static engine::Array* s_pScratch = nullptr;
  if (s_pScratch == nullptr) {
    s_pScratch = engine::Array::create();
    s_pScratch->retain();
  }
  CombatWorld::getVisibleList(x, y, s_pScratch);
  const bool bAny = s_pScratch->count() > 0;
  s_pScratch->removeAllObjects();
  return bAny;
}

// The signed 16-bit word i of a motion record's target field.
int word(uint64_t q, int i) {
  // The double cast restores the sign: 0xFFFF reads as -1. With q = 0x0000000200050003, words 0, 1
  // and 2 are 3, 5 and 2. The index must stay within 0 to 3.
  return int16_t(uint16_t(q >> (16 * i)));
}
// Narrowing to 16 bits before widening keeps a negative word from spilling ones into the words
// above it. The top word becomes zero.
uint64_t withWords(int a, int b, int c) {
  return uint64_t(uint16_t(a)) | (uint64_t(uint16_t(b)) << 16) | (uint64_t(uint16_t(c)) << 32);
}

// Row and column 0 count as outside, as do the width and height themselves: on a map 100 wide, x
// may run from 1 to 99.
bool outsideMap(int x, int y) {
  GameMap* m = GameMap::shareInstance();
  return x < 1 || y < 1 || x >= m->getMapWidth() || y >= m->getMapHeight();
}

// Longest rush worth walking: a path of more steps than the map has cells in
// every direction only goes round in a circle.
int64_t rushLimit() {
  GameMap* m = GameMap::shareInstance();
  // Widened before multiplying, so large maps do not overflow. A 100 by 50 map gives 40008, an
  // empty one 8.
  return int64_t(m->getMapWidth() < 0 ? 0 : m->getMapWidth()) *
             (m->getMapHeight() < 0 ? 0 : m->getMapHeight()) * 8 +
         8;
}

uint16_t u16(int v) {
  return uint16_t(v);
}

}  // namespace

CMovementSystem::CMovementSystem() : m_pOwner(nullptr) {
  // Cleared bytewise, so the type of m_Stack must stay plain data without constructors of its own.
  std::memset(&m_Stack, 0, sizeof m_Stack);
}

bool CMovementSystem::Initialize(BaseActor* pOwner) {
  m_pOwner = pOwner;
  return true;
}

// ---- cell tests ----

bool CMovementSystem::CanJumpTo(int x, int y, bool bFlag) const {
  (void)bFlag;
  return GameMap::shareInstance()->isMoveable(x, y);
}

// Terrain is tested first, so the actor list is fetched only for a moveable cell.
bool CMovementSystem::CanMoveTo(BaseActor* pActor, int x, int y) const {
  (void)pActor;
  return CanJumpTo(x, y) && !actorOn(int(u16(x)), int(u16(y)));
}

// Squared distance, capped at the largest int: (0,0) to (3,4) gives 25. Limits compared with it
// must be squared too. The differences are taken in 64 bits, so extreme coordinates cannot
// overflow.
int CMovementSystem::GetDisSqare(int x0, int y0, int x1, int y1) {
  const int64_t dx = int64_t(x0) - x1, dy = int64_t(y0) - y1;
  const int64_t ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
  const int64_t kMax = std::numeric_limits<int>::max();
  if (ax > 46341 || ay > 46341) return int(kMax);  // a square alone passes the range
  const int64_t d = ax * ax + ay * ay;
  return int(d > kMax ? kMax : d);
}

// Other actors bar the way only for monsters. Any other owner, or none, is held up by terrain
// alone.
bool CMovementSystem::blocked(int x, int y) const {
  if (!CanJumpTo(x, y)) return true;
  return m_pOwner != nullptr && m_pOwner->isMonster() && !CanMoveTo(m_pOwner, x, y);
}

// ---- searches ----

bool CMovementSystem::GetFanAvailablePos(int x, int y, int& nDir, int& nDist) const {
  // nDir and nDist are wishes on entry and results on success; on failure both stay as passed. The
  // wished direction is walked first, and the longest unbroken run wins even if shorter than
  // asked: with 3 cells wanted and the third blocked, nDist becomes 2.
  const int nReach = nDist == 0 ? 1 : nDist;
  const int nBase = nDir == kStay ? 1 : nDir;
  int nFree = 0;
  for (int d = 1; d <= nReach; ++d) {
    int cx = x, cy = y;
    QZMathUtils::NewPosition(cx, cy, nBase, d);
    if (blocked(cx, cy)) break;
    nFree = d;
  }
  if (nFree > 0) {
    nDir = nBase;
    nDist = nFree;
    return true;
  }
  // Reached only when the first cell straight ahead is blocked. Distance is the outer loop, so a
  // near cell to the side beats a farther one. For direction 0 the order is 7, 1, 6, 2, 5, 3; the
  // opposite direction is not tried.
  for (int d = 1; d <= nReach; ++d) {
    for (int k = 1; k <= 3; ++k) {
      for (int s = -1; s <= 1; s += 2) {
        // Adding 8 before the second remainder keeps the result from going negative: 0 - 3 becomes
        // 5.
        const int nTry = ((nBase + s * k) % 8 + 8) % 8;
        int cx = x, cy = y;
        QZMathUtils::NewPosition(cx, cy, nTry, d);
        if (blocked(cx, cy)) continue;
        nDir = nTry;
        nDist = d;
        return true;
      }
    }
  }
  return false;
}

// Picks at random among the moveable neighbours, leaving out the cell to avoid. Actors are not
// considered here, even for a monster. When there is no candidate nDir keeps its value.
bool CMovementSystem::GetNexAvailablePos(int x, int y, int& nDir, int nAvoidX, int nAvoidY) const {
  int vFound[8];
  int n = 0;
  for (int d = 0; d < 8; ++d) {
    int cx = x, cy = y;
    QZMathUtils::NewPosition(cx, cy, d, 1);
    if ((cx == nAvoidX && cy == nAvoidY) || !CanJumpTo(cx, cy)) continue;
    vFound[n++] = d;
  }
  if (n == 0) return false;
  nDir = vFound[wrand(uint32_t(n))];
  return true;
}

// Both limits are squared and exclusive, and an nGreatest of 0 means no upper limit. With 4 and
// 100, a target 2 cells away in a straight line is too near and one 10 away too far. nDist carries
// the wished reach in and the found one out.
bool CMovementSystem::CalculateMoveParam(int x, int y, int tx, int ty, int& nDir, int& nDist,
                                         int nLeast, int nGreatest) const {
  const int d2 = GetDisSqare(x, y, tx, ty);
  if (d2 <= nLeast) return false;
  if (nGreatest != 0 && d2 >= nGreatest) return false;
  if (d2 < 1) return false;
  nDir = QZMathUtils::GetDir(x, y, tx, ty);
  return GetFanAvailablePos(x, y, nDir, nDist);
}

// ---- messages ----

QZStreamBuffer* CMovementSystem::message(int nSubId) const {
  QZStreamBuffer* b = QZStreamBuffer::alloc_buffer(0);
  // A negative id leaves the buffer without a header, for toWorld, where the id travels as an
  // argument instead.
  if (b != nullptr && nSubId >= 0) *b << uint8_t(0) << uint8_t(nSubId);
  return b;
}

void CMovementSystem::toApplication(QZStreamBuffer* b) {
  if (b == nullptr) return;
  if (g_pCoreApp != nullptr) g_pCoreApp->onServerMessage(b);
  // The buffer is given up here even when there is no application, so callers must not touch it
  // after this call.
  b->release();
}

void CMovementSystem::toWorld(uint16_t wSubId, QZStreamBuffer* b) {
  if (b == nullptr) return;
  CombatWorld::sendWorldMessage(wSubId, b);
}

// Uses the owner unchecked; callers have to test it for null first.
void CMovementSystem::endCast() {
  // A cast in progress (state 5) ends with the move.
  if (CSkillSubSystem* pSkills = m_pOwner->getSkillSystem()) pSkills->EndSingSpell(true);
}

// ---- moves ----

bool CMovementSystem::Move(int nDir, int x, int y, int nSteps, uint32_t dwUnused, bool bUnused,
                           int nDuration, int nSubId, int nLast, int nCorrection) {
  (void)dwUnused;
  (void)bUnused;
  if (m_pOwner == nullptr) return false;
  const int ox = m_pOwner->getCurrentX(), oy = m_pOwner->getCurrentY();
  if (m_pOwner->HasState(5)) endCast();
  int nx = ox, ny = oy;
  QZMathUtils::NewPosition(nx, ny, nDir, nSteps);
  const uint64_t qwId = m_pOwner->getServerRecog();
  // x and y are the cell the caller believes the owner stands on, not the destination, which comes
  // from nDir and nSteps. Only when they agree with the owner's cell, and a direction is given, is
  // the move accepted and true returned.
  if (x == ox && y == oy && nDir != kStay) {
    if (nSubId == 0) m_pOwner->setDirection(nDir);
    if (nSubId > 0) {
      QZStreamBuffer* b = message(nSubId);
      if (b != nullptr)
        *b << static_cast<unsigned long long>(qwId) << u16(nx) << u16(ny) << u16(nDuration)
           << uint8_t(m_pOwner->getDirection()) << uint8_t(nLast);
      toApplication(b);
    } else {
      // Without a positive id of its own, a step of one cell goes out as 9 and a longer one as 15.
      QZStreamBuffer* b = message(nSteps <= 1 ? 9 : 15);
      if (b != nullptr)
        *b << static_cast<unsigned long long>(qwId) << u16(nx) << u16(ny)
           << uint8_t(m_pOwner->getDirection());
      toApplication(b);
    }
    return true;
  }
  // The start cells disagree or the direction is kStay. With a correction value the move is still
  // sent, that value standing where the duration would be, yet the result is false.
  if (nCorrection > 0) {
    QZStreamBuffer* b = message(nSubId);
    if (b != nullptr)
      *b << static_cast<unsigned long long>(qwId) << u16(nx) << u16(ny) << u16(nCorrection)
         << uint8_t(nDir) << uint8_t(nLast);
    toApplication(b);
    // These two ids go out as a pair, the given one first. The second message carries the owner's
    // own direction instead of nDir.
    if (nSubId == 54 || nSubId == 55) {
      QZStreamBuffer* c = message(nSubId == 55 ? 54 : 55);
      if (c != nullptr)
        *c << static_cast<unsigned long long>(qwId) << u16(nx) << u16(ny) << u16(nCorrection)
           << uint8_t(m_pOwner->getDirection()) << uint8_t(nLast);
      toApplication(c);
    }
  } else if (m_pOwner->isActor()) {
    // No correction was given, so the owner's actual cell is sent back in place of the requested
    // one.
    ResertActorPos(ox, oy);
  }
  return false;
}

void CMovementSystem::ResertActorPos(int x, int y) {
  QZStreamBuffer* b = message(8);
  if (b != nullptr) *b << u16(x) << u16(y);
  toApplication(b);
}

bool CMovementSystem::InstantMove(int x, int y, int nSearch) {
  if (m_pOwner == nullptr) return false;
  // Tested before the cast is ended, so a move to the owner's own cell does not interrupt it. A
  // move that fails later does.
  if (m_pOwner->getCurrentX() == x && m_pOwner->getCurrentY() == y) return false;
  if (m_pOwner->HasState(5)) endCast();
  if (CanJumpTo(x, y)) {
    BroadcastMove(x, y, 27);
    return true;
  }
  if (nSearch != 1) return false;
  // (x + 1, y + 1) is not among them; (x - 1, y - 1) comes twice.
  static const int kAround[8][2] = {{-1, 1},  {0, 1},  {-1, -1}, {-1, 0},
                                    {-1, -1}, {0, -1}, {1, -1},  {1, 0}};
  for (const auto& d : kAround) {
    // Summed in 64 bits because x or y may sit at the edge of the int range; neighbours beyond it
    // are skipped.
    const int64_t cx = int64_t(x) + d[0], cy = int64_t(y) + d[1];
    if (cx < INT32_MIN || cx > INT32_MAX || cy < INT32_MIN || cy > INT32_MAX) continue;
    if (!CanJumpTo(int(cx), int(cy))) continue;
    BroadcastMove(int(cx), int(cy), 27);
    return true;
  }
  return false;
}

// Walks cell by cell, updating x, y and nDir. A turn around an obstacle is kept for the following
// steps: if 0 is blocked and 7 is free, the next step tries 7 first. True means at least one step
// was made.
bool CMovementSystem::rush(int& x, int& y, int& nDir, int64_t nCells) const {
  if (nCells > rushLimit()) nCells = rushLimit();
  bool bStep = false;
  for (int64_t i = 0; i < nCells; ++i) {
    int nDist = 1;
    if (!GetFanAvailablePos(x, y, nDir, nDist)) break;
    int cx = x, cy = y;
    QZMathUtils::NewPosition(cx, cy, nDir, 1);
    if (!CanJumpTo(cx, cy)) break;
    x = cx;
    y = cy;
    bStep = true;
  }
  return bStep;
}

bool CMovementSystem::RapidMove(int nCells) {
  if (m_pOwner == nullptr || nCells == 0) return false;
  int nDir = m_pOwner->getDirection();
  int64_t n = nCells;
  // A negative count runs the opposite way: direction 1 with -3 cells becomes direction 5 with 3.
  // The 64-bit copy lets even the smallest int be negated.
  if (n < 0) {
    nDir = (nDir + 4) % 8;
    n = -n;
  }
  const int sx = m_pOwner->getCurrentX(), sy = m_pOwner->getCurrentY();
  int x = sx, y = sy;
  // A rush may pass through cells held by actors unless the owner is a monster, so the final cell
  // needs this fuller test.
  if (!rush(x, y, nDir, n) || !CanMoveTo(m_pOwner, x, y)) return false;
  // The path may have bent, so the facing is taken from start to end and not from the last step.
  m_pOwner->setDirection(QZMathUtils::GetDir(sx, sy, x, y));
  QZStreamBuffer* b = message(30);
  if (b != nullptr)
    *b << static_cast<unsigned long long>(m_pOwner->getServerRecog()) << u16(sx) << u16(sy)
       << u16(x) << u16(y) << uint8_t(m_pOwner->getDirection());
  toApplication(b);
  return true;
}

bool CMovementSystem::TargetRapidMove(int tx, int ty, int nSteps, int nValue) {
  if (m_pOwner == nullptr) return false;
  if (nSteps < 1) nSteps = 30;
  const int sx = m_pOwner->getCurrentX(), sy = m_pOwner->getCurrentY();
  int x = sx, y = sy;
  bool bStep = false;
  // Stops on the target cell (the direction of a cell to itself is down).
  for (int i = 0; i < nSteps && !(x == tx && y == ty); ++i) {
    int cx = x, cy = y;
    // The direction is taken anew at each step, so the path bends towards the target. There is no
    // sidestepping: the first cell that is not moveable ends it, and the cells walked so far
    // count.
    QZMathUtils::NewPosition(cx, cy, QZMathUtils::GetDir(x, y, tx, ty), 1);
    if (!CanJumpTo(cx, cy)) break;
    x = cx;
    y = cy;
    bStep = true;
  }
  if (!bStep || !CanMoveTo(m_pOwner, x, y)) return false;
  m_pOwner->setDirection(QZMathUtils::GetDir(sx, sy, x, y));
  QZStreamBuffer* b = message(61);
  if (b != nullptr)
    *b << static_cast<unsigned long long>(m_pOwner->getServerRecog()) << u16(sx) << u16(sy)
       << u16(x) << u16(y) << uint8_t(m_pOwner->getDirection()) << int32_t(nValue);
  toApplication(b);
  return true;
}

bool CMovementSystem::BeatBack(int nDir, int nCells, bool bFlag) {
  if (m_pOwner == nullptr || nDir < 0) return false;
  // Only the size of the count matters here; the direction comes from nDir alone.
  const int64_t n = nCells < 0 ? -int64_t(nCells) : int64_t(nCells);
  if (m_pOwner->HasState(5)) endCast();
  const int sx = m_pOwner->getCurrentX(), sy = m_pOwner->getCurrentY();
  int x = sx, y = sy;
  if (!rush(x, y, nDir, n)) return false;
  // An occupied end cell means no message, but the caller still gets true because a path existed.
  if (!CanMoveTo(m_pOwner, x, y)) return true;
  QZStreamBuffer* b = message(-1);
  if (b != nullptr)
    *b << static_cast<unsigned long long>(m_pOwner->getServerRecog()) << u16(sx) << u16(sy)
       << u16(x) << u16(y) << uint8_t(nDir);
  // The payload is the same for both ids. Its direction is that of the last step, which may differ
  // from the one passed in.
  toWorld(bFlag ? 30 : 50, b);
  return true;
}

void CMovementSystem::Jump(int x, int y) {
  if (m_pOwner == nullptr) return;
  if (m_pOwner->HasState(5)) endCast();
  const int ox = m_pOwner->getCurrentX(), oy = m_pOwner->getCurrentY();
  const int nJumpDir = QZMathUtils::GetDir(ox, oy, x, y);
  const int nBack = (nJumpDir + 4) % 8;
  int lx = x, ly = y;
  // Backs up from the wanted cell against the jump direction until a cell is moveable. The
  // direction is fixed, so the walk either finds one or leaves the map, and then the owner's own
  // cell is used. The message keeps the original jump direction in both cases.
  while (!CanJumpTo(lx, ly)) {
    if (outsideMap(lx, ly)) {  // also a cell given far outside: no step from it
      lx = ox;
      ly = oy;
      break;
    }
    QZMathUtils::NewPosition(lx, ly, nBack, 1);
    if (outsideMap(lx, ly)) {
      lx = ox;
      ly = oy;
      break;
    }
  }
  QZStreamBuffer* b = message(23);
  if (b != nullptr)
    *b << static_cast<unsigned long long>(m_pOwner->getServerRecog()) << u16(lx) << u16(ly)
       << uint8_t(nJumpDir);
  toApplication(b);
}

void CMovementSystem::BroadcastMove(int x, int y, int nSubId) {
  if (m_pOwner == nullptr) return;
  QZStreamBuffer* b = message(-1);
  if (b != nullptr)
    *b << static_cast<unsigned long long>(m_pOwner->getServerRecog()) << u16(x) << u16(y)
       << uint8_t(m_pOwner->getDirection());
  toWorld(uint16_t(nSubId), b);
}

// ---- step rules ----

bool CMovementSystem::OnPointMove(MotionData& m, int x, int y, int& nDir, int& nDist) {
  // Words 0 and 1 of the target field are the cell to reach. With both limits 0 the result turns
  // false once the owner stands on it.
  return CalculateMoveParam(x, y, word(m.qwTarget, 0), word(m.qwTarget, 1), nDir, nDist, 0, 0);
}

bool CMovementSystem::OnPatrolMove(MotionData& m, int x, int y, int& nDir, int& nDist) {
  (void)m, (void)x, (void)y, (void)nDir, (void)nDist;
  return false;
}

bool CMovementSystem::OnFleeMove(MotionData& m, int x, int y, int& nDir, int& nDist) {
  BaseActor* pFrom = findActor(m.qwTarget);
  if (pFrom == nullptr) return false;
  // Taken from the other actor towards this one, so it points away from it.
  nDir = QZMathUtils::GetDir(pFrom->getCurrentX(), pFrom->getCurrentY(), x, y);
  nDist = 2;
  if (GetFanAvailablePos(x, y, nDir, nDist)) return true;
  nDir = kStay;
  return false;
}

bool CMovementSystem::OnRandomFlee(MotionData& m, int x, int y, int& nDir, int& nDist) {
  // wArg1 counts calls spent standing still: with 3, three calls return kStay and the fourth may
  // walk. Each of them moves the anchor in words 0 and 1 to the present cell and keeps word 2.
  int16_t nPause = int16_t(m.wArg1);
  if (nPause > 0) {
    m.wArg1 = uint16_t(nPause - 1);
    m.qwTarget = withWords(x, y, word(m.qwTarget, 2));
    m.wArg2 = uint16_t(-1);
    m.wArg3 = uint16_t(-1);
    nDir = kStay;
    return true;
  }
  // Word 2 is a squared radius around the anchor: 25 keeps the actor walking while it is less than
  // 5 cells away. Beyond that, nDir and nDist stay as passed and the result is still true.
  if (GetDisSqare(x, y, word(m.qwTarget, 0), word(m.qwTarget, 1)) < word(m.qwTarget, 2)) {
    // The last direction serves as fallback when no neighbour is moveable.
    nDir = m.btArg;
    nDist = 1;
    int nPick = nDir;
    if (GetNexAvailablePos(x, y, nPick, int16_t(m.wArg2), int16_t(m.wArg3))) {
      m.btArg = uint8_t(nPick);
      nDir = nPick;
    }
  }
  return true;
}

bool CMovementSystem::OnConfusedMove(MotionData& m, int x, int y, int& nDir, int& nDist) {
  (void)x, (void)y;
  if (m_pOwner == nullptr || g_pCoreApp == nullptr) return false;
  uint32_t dwEnd = uint32_t(m.qwTarget);
  if (g_pCoreApp->getWorldTime() >= dwEnd) return false;
  // Each call also brings the end time forward by the move speed: an end of 10000 with speed 500
  // becomes 9500. The upper half of the field is preserved.
  dwEnd -= m_pOwner->getMoveSpeed();
  m.qwTarget = (m.qwTarget & ~uint64_t(0xFFFFFFFFu)) | dwEnd;
  const uint32_t r = wrand(100);
  // The remainder splits three ways: 0 stands still, 1 turns back, 2 goes on ahead.
  if (r % 3 == 0) {
    nDir = kStay;
    return true;
  }
  nDir = m_pOwner->getDirection();
  if (r % 3 == 1) nDir = (nDir + 4) % 8;
  nDist = 2;
  // Searches from the cell the owner is heading for, not from the x and y passed in.
  if (!GetFanAvailablePos(m_pOwner->getDestX(), m_pOwner->getDestY(), nDir, nDist)) nDir = kStay;
  return true;
}

bool CMovementSystem::OnFollowMove(MotionData& m, int x, int y, int& nDir, int& nDist) {
  BaseActor* pLeader = findActor(m.qwTarget);
  if (pLeader == nullptr) return false;
  const int lx = pLeader->getDestX(), ly = pLeader->getDestY();
  // wArg3 of 1 means waiting. wArg4 counts down over five calls, the sixth tests the distance, and
  // following resumes only if the leader is nearer than the squared limit in wArg2; otherwise
  // another five calls pass.
  if (m.wArg3 == 1) {
    if (m.wArg4 > 0) {
      --m.wArg4;
      return false;
    }
    if (GetDisSqare(x, y, lx, ly) < int(m.wArg2)) {
      m.wArg3 = 0;
      m.wArg4 = 0;
      CalculateMoveParam(x, y, lx, ly, nDir, nDist, int(m.wArg1), 0);
      return true;
    }
    m.wArg4 = 5;
    return false;
  }
  if (m.btArg == 1) {
    m.wArg3 = 1;
    m.wArg4 = 5;
    return false;
  }
  // The result is ignored on purpose of staying in follow mode: true comes back even when the
  // leader is near enough, and then nDir and nDist are as passed.
  CalculateMoveParam(x, y, lx, ly, nDir, nDist, int(m.wArg1), 0);
  return true;
}

bool CMovementSystem::OnChaseMove(MotionData& m, int x, int y, int& nDir, int& nDist) {
  BaseActor* pTarget = findActor(m.qwTarget);
  if (pTarget == nullptr) return false;
  // Aims at the cell the target is heading for. btArg is the squared distance at which to stop, so
  // 4 halts 2 cells away in a straight line; wArg1 is the squared distance at which to give up, 0
  // for none. False covers both cases and a blocked way.
  return CalculateMoveParam(x, y, pTarget->getDestX(), pTarget->getDestY(), nDir, nDist, m.btArg,
                            int(m.wArg1));
}
