// The registry's choices for the main player: the nearest attackable
// target (facing first), the next target in list order, and the nearest
// dropped item that may be picked up.
#include <cmath>
#include <cstdlib>

#include "platform/engine/Array.h"
#include "qzcore/core/qzCoreApp.h"
#include "qzcore/core/qzMathUtils.h"
#include "qzgame/actor/QZTableNumber.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/player/LocalPlayer.h"
#include "qzgame/world/MapDropItemPacket.h"
#include "qzgame/world/QZGameWorld.h"
#include "qzgame/world/QZGameClock.h"

namespace {

// Used when the caller gives a range of (0, 0). It spans a square of 41 by 41 cells around the
// origin.
constexpr int kDefaultRange = 20;  // cells each way

// The facing folded to a diagonal: 0 to 1, 2 and 4 to 3, 6 to 5.
int foldedFacing(int nDir) {
  // The mask brings the value into 0 to 7, so 8 is treated as 0 and becomes 1. The result is odd
  // in each case.
  nDir &= 7;
  if (nDir == 0) return 1;
  if (nDir == 2 || nDir == 4) return 3;
  if (nDir == 6) return 5;
  return nDir;
}

// The eight directions form a circle, so a difference of 7 also means neighbours. Facing 7 accepts
// 6, 7 and 0; facing 1 against 7 gives 6 and is refused.
bool inFront(int nFacing, int nDir) {
  const int d = std::abs(nFacing - nDir);
  return d <= 1 || d >= 7;
}

bool hasName(const std::vector<std::string>& names, const std::string& strName) {
  for (const std::string& s : names)
    if (s == strName) return true;
  return false;
}

bool hasRace(const std::vector<int>& races, int nRace) {
  for (int r : races)
    if (r == nRace) return true;
  return false;
}

}  // namespace

// One pass over the actors keeps two candidates, the nearest overall and the nearest in front. The
// one in front wins even when it is farther: 8 cells ahead beats 2 cells behind.
BaseActor* QZGameWorld::getNearestTarget(bool bWantPlayers, const engine::Point& range,
                                         const engine::Point& origin,
                                         const std::vector<std::string>* pNames,
                                         const std::vector<int>* pExcludedRaces) {
  LocalPlayer* pPlayer = dynamic_cast<LocalPlayer*>(s_MainPlayer);
  if (pPlayer == nullptr) return nullptr;
  uint16_t ox = qzTrunc<uint16_t>(origin.x), oy = qzTrunc<uint16_t>(origin.y);
  // An origin of (0, 0) means the player's destination cell. Distances are measured from the
  // origin, but the direction to a target is always taken from the player's own cell.
  if (ox == 0 && oy == 0) {
    ox = pPlayer->getDestX();
    oy = pPlayer->getDestY();
  }
  int rx = BaseMap::truncToInt(range.x), ry = BaseMap::truncToInt(range.y);
  // The default applies only when both sides are 0. A range of (5, 0) stays as given and reaches
  // only targets on the origin's row.
  if (range.x == 0 && range.y == 0) rx = ry = kDefaultRange;
  const int nFacing = foldedFacing(pPlayer->getDirection());
  const engine::Point own{float(pPlayer->getDestX()), float(pPlayer->getDestY())};
  const bool bLocal = LocalPlayer::getLocalLogic();
  const bool bByName = pNames != nullptr && !pNames->empty();
  const bool bRowsLog = BaseActor::getRowsWithoutData() > 0;
  BaseActor* pNearest = nullptr;
  BaseActor* pFront = nullptr;
  int nNearest = 0, nFront = 0;
  for (engine::Object* p : *m_pActors) {
    BaseActor* pActor = static_cast<BaseActor*>(p);
    if (pActor->isDied() || pActor->isDisappeared() || pActor->getHP() <= 0) continue;
    // Outside local logic bWantPlayers chooses between race 0 and the others; with local logic on,
    // both kinds may be chosen.
    if (!bLocal && (pActor->getRace() == 0) != bWantPlayers) continue;
    if (bByName && !hasName(*pNames, pActor->getCharName())) continue;
    // An empty names array is no names: the excluded races apply.
    if (!bByName && pExcludedRaces != nullptr && hasRace(*pExcludedRaces, pActor->getRace()))
      continue;
    if (pActor->isSlaveActor() || !pActor->isSelectAble()) continue;
    const int dx = std::abs(int(pActor->getDestX()) - int(ox));
    const int dy = std::abs(int(pActor->getDestY()) - int(oy));
    if (dx > rx || dy > ry) continue;
    // The longer axis is the distance, so 3 across and 5 down count as 5.
    const int d = dx > dy ? dx : dy;
    // No nearer than the choice in front (nor than the nearest, which is no
    // farther): neither choice can change. The attack test changes nothing
    // but the log, and only with a row that holds no data.
    if (pFront != nullptr && d >= nFront && !bRowsLog) continue;
    if (!pPlayer->isAttackTarget(pActor)) continue;
    // The strict comparison leaves the earlier actor in the list as the choice when distances are
    // equal; the choice in front follows the same rule.
    if (pNearest == nullptr || d < nNearest) {
      pNearest = pActor;
      nNearest = d;
    }
    const engine::Point to{float(pActor->getDestX()), float(pActor->getDestY())};
    if (inFront(nFacing, QZMathUtils::calcForwardDirection(own, to)) &&
        (pFront == nullptr || d < nFront)) {
      pFront = pActor;
      nFront = d;
    }
  }
  return pFront != nullptr ? pFront : pNearest;
}

BaseActor* QZGameWorld::getNearestNamedTarget(const char* szName) {
  const std::vector<std::string> names{szName != nullptr ? szName : ""};
  // A list with one name turns the name test on, so no excluded races are needed.
  return getNearestTarget(false, engine::Point(), engine::Point(), &names, nullptr);
}

bool QZGameWorld::doSwitchActor() {
  LocalPlayer* pPlayer = dynamic_cast<LocalPlayer*>(s_MainPlayer);
  if (pPlayer == nullptr) return false;
  const unsigned n = m_pActors->count();
  const unsigned nFound = m_pActors->indexOfObject(BaseActor::getSelectedActor());
  // Nothing selected, or a selection outside the list, gives -1, so the first loop starts at 0 and
  // the second doesn't run.
  const int nStart = nFound == engine::Array::kNotFound ? -1 : int(nFound);
  auto suitable = [&](unsigned i) {
    BaseActor* pActor = static_cast<BaseActor*>(m_pActors->objectAtIndex(i));
    // No range or name is tested, so distance plays no part in switching.
    return !pActor->isDied() && !pActor->isDisappeared() &&
           (pActor->getRace() == 0 || pActor->isMonster()) && pPlayer->isAttackTarget(pActor);
  };
  for (unsigned i = unsigned(nStart + 1); i < n; ++i)
    if (suitable(i)) {
      BaseActor::setSelectedActor(static_cast<BaseActor*>(m_pActors->objectAtIndex(i)));
      return true;
    }
  // Wraps round and ends on the selected actor itself. With 5 actors and index 2 selected the
  // order is 3, 4, 0, 1, 2, so a sole suitable target is selected again and the result is true.
  for (int i = 0; i <= nStart && unsigned(i) < n; ++i)
    if (suitable(unsigned(i))) {
      BaseActor::setSelectedActor(static_cast<BaseActor*>(m_pActors->objectAtIndex(unsigned(i))));
      return true;
    }
  return false;
}

MapDropItemPacket* QZGameWorld::getNearestDropPacket(bool bFlag) {
  (void)bFlag;
  GameMap* pMap = GameMap::shareInstance();
  const int cx = pMap->getCurrentX(), cy = pMap->getCurrentY();
  // Read once, so all packets are judged against the same moment.
  const uint32_t now = qzAppTime();
  MapDropItemPacket* pNearest = nullptr;
  int nNearest = 0xFFFFFF;
  for (engine::Object* p : *m_pDropPackets) {
    MapDropItemPacket* pItem = static_cast<MapDropItemPacket*>(p);
    if (!isPickupOffered(pItem, now, true)) continue;
    const double dx = double(pItem->getCurrentX() - cx), dy = double(pItem->getCurrentY() - cy);
    // Straight-line distance cut to whole cells: offsets 1 and 1 give 1.41 and count as 1, a tie
    // with a packet right beside the centre. The earlier one in the list then wins.
    const int d = int(std::sqrt(dx * dx + dy * dy));
    if (d < nNearest) {
      pNearest = pItem;
      nNearest = d;
    }
  }
  return pNearest;
}
