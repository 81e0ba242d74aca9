// The world registry's lookups as walks of its actor list (how they were
// answered before the actor index), and a check that the registry, which
// asks its index, gives the same answers: every id and cell of the list
// and the main player, the cells around them, windows and boxes around
// them. Used by the index tests and the world-message fuzz harness.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Array.h"
#include "qzgame/actor/BaseActor.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/world/QZGameWorld.h"

namespace worldtest {

inline std::vector<BaseActor*> listOf(const QZCoreWorld* w) {
  std::vector<BaseActor*> out;
  for (engine::Object* p : *w->getActors()) out.push_back(static_cast<BaseActor*>(p));
  return out;
}

inline BaseActor* walkFindActor(const QZCoreWorld* w, unsigned long long qwId) {
  BaseActor* pMain = QZCoreWorld::getMainPlayer();
  if (pMain != nullptr && pMain->getServerRecog() == qwId) return pMain;
  for (engine::Object* p : *w->getActors()) {
    BaseActor* a = static_cast<BaseActor*>(p);
    if (a->getServerRecog() == qwId && !a->isDisappeared()) return a;
  }
  return nullptr;
}

inline BaseActor* walkFindActorByXY(const QZCoreWorld* w, uint16_t x, uint16_t y) {
  for (engine::Object* p : *w->getActors()) {
    BaseActor* a = static_cast<BaseActor*>(p);
    if (a->getDestX() == x && a->getDestY() == y) return a;
  }
  BaseActor* pMain = QZCoreWorld::getMainPlayer();
  if (pMain != nullptr && pMain->getDestX() == x && pMain->getDestY() == y) return pMain;
  return nullptr;
}

inline bool walkPosMovable(const QZCoreWorld* w, int x, int y) {
  if (!GameMap::shareInstance()->isMoveable(x, y)) return false;
  for (engine::Object* p : *w->getActors()) {
    BaseActor* a = static_cast<BaseActor*>(p);
    if (a->getRace() == 15 && a->getDestX() == x && a->getDestY() == y) return false;
  }
  return true;
}

// Fills out (emptied first) as getVisibleList fills its array.
inline void walkVisibleList(const QZCoreWorld* w, int x, int y, int nLeft, int nRight, int nTop,
                            int nBottom, std::vector<BaseActor*>& out) {
  GameMap* pMap = GameMap::shareInstance();
  const long long x0 = std::max(0LL, (long long)x + nLeft);
  const long long x1 = std::min((long long)x + nRight, (long long)pMap->getMapWidth());
  const long long y0 = std::max(0LL, (long long)y + nTop);
  const long long y1 = std::min((long long)y + nBottom, (long long)pMap->getMapHeight());
  auto inside = [&](BaseActor* a) {
    const long long ax = a->getDestX(), ay = a->getDestY();
    return ax >= x0 && ax <= x1 && ay >= y0 && ay <= y1;
  };
  out.clear();
  BaseActor* pMain = QZCoreWorld::getMainPlayer();
  if (pMain != nullptr && inside(pMain)) out.push_back(pMain);
  for (engine::Object* p : *w->getActors())
    if (inside(static_cast<BaseActor*>(p))) out.push_back(static_cast<BaseActor*>(p));
}

inline std::string describe(const BaseActor* a) {
  if (a == nullptr) return "null";
  return "actor " + std::to_string(a->getServerRecog()) + " at " + std::to_string(a->getDestX()) +
         "," + std::to_string(a->getDestY());
}

// "" when the registry answers every lookup as the walks do, else the
// first difference.
inline std::string indexDisagreement(QZGameWorld* w) {
  const std::vector<BaseActor*> list = listOf(w);
  const QZActorIndex& index = w->getActorIndex();
  if (index.size() != list.size())
    return "index holds " + std::to_string(index.size()) + " entries, the list " +
           std::to_string(list.size());
  std::vector<BaseActor*> probes = list;
  if (BaseActor* pMain = QZCoreWorld::getMainPlayer()) probes.push_back(pMain);
  std::vector<unsigned long long> ids{0, 1, 999999};
  for (BaseActor* a : probes) {
    if (a != QZCoreWorld::getMainPlayer() && !index.contains(a))
      return describe(a) + " is not in the index";
    ids.push_back(a->getServerRecog());
    ids.push_back(a->getServerRecog() + 1);
  }
  for (unsigned long long id : ids) {
    BaseActor* want = walkFindActor(w, id);
    BaseActor* got = w->findActor(id);
    if (want != got)
      return "findActor(" + std::to_string(id) + "): " + describe(got) + ", the walk " +
             describe(want);
  }
  engine::Array* pOut = engine::Array::create();
  std::vector<QZActorIndex::Slot> box;
  for (BaseActor* a : probes) {
    const int ax = a->getDestX(), ay = a->getDestY();
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int x = ax + dx, y = ay + dy;
        if (x >= 0 && y >= 0 && x <= 0xFFFF && y <= 0xFFFF) {
          BaseActor* want = walkFindActorByXY(w, uint16_t(x), uint16_t(y));
          BaseActor* got = w->findActorByXY(uint16_t(x), uint16_t(y));
          if (want != got)
            return "findActorByXY(" + std::to_string(x) + ", " + std::to_string(y) +
                   "): " + describe(got) + ", the walk " + describe(want);
        }
        if (walkPosMovable(w, x, y) != w->getPosMovable(x, y))
          return "getPosMovable(" + std::to_string(x) + ", " + std::to_string(y) + ") differs";
      }
    // Windows: one cell, the tick's near window, and a wide one.
    for (int r : {0, 3, 12, 40}) {
      w->getVisibleList(ax, ay, pOut, -r, r, -r, r);
      std::vector<BaseActor*> want;
      walkVisibleList(w, ax, ay, -r, r, -r, r, want);
      std::vector<BaseActor*> got;
      for (engine::Object* p : *pOut) got.push_back(static_cast<BaseActor*>(p));
      if (want != got)
        return "getVisibleList around " + describe(a) + " by " + std::to_string(r) + ": " +
               std::to_string(got.size()) + " actors, the walk " + std::to_string(want.size());
      // The enemy search's boxes: the actors of the list in the box, in
      // list order.
      box.clear();
      if (!index.collect(ax - r, ay - r, ax + r, ay + r, size_t(-1), box))
        return "collect refused a box";
      QZActorIndex::sortByOrder(box);
      std::vector<BaseActor*> inBox, walked;
      for (const QZActorIndex::Slot& s : box) inBox.push_back(s.pActor);
      for (BaseActor* b : list)
        if (std::abs(b->getDestX() - ax) <= r && std::abs(b->getDestY() - ay) <= r)
          walked.push_back(b);
      if (inBox != walked) return "the box around " + describe(a) + " by " + std::to_string(r);
    }
  }
  pOut->removeAllObjects();
  return "";
}

}  // namespace worldtest
