#include "qzgame/combat/CombatWorld.h"

#include "common/base/QZStreamBuffer.h"
#include "platform/engine/Array.h"
#include "qzcore/core/qzCoreApp.h"
#include "qzgame/world/QZCoreWorld.h"

namespace {

ICombatWorld* s_pWorld = nullptr;

QZCoreWorld* registry() {
  return g_pCoreApp != nullptr ? g_pCoreApp->getGameWorld() : nullptr;
}

}  // namespace

namespace CombatWorld {

void set(ICombatWorld* pWorld) {
  s_pWorld = pWorld;
}

BaseActor* findActor(uint64_t qwId) {
  if (qwId == 0) return nullptr;
  if (s_pWorld != nullptr) return s_pWorld->findActor(qwId);
  QZCoreWorld* pWorld = registry();
  return pWorld != nullptr ? pWorld->findActor(qwId) : nullptr;
}

void getVisibleList(int x, int y, engine::Array* pOut) {
  if (pOut == nullptr) return;
  // Emptied before a world is chosen, so without one the caller gets an empty list, not the
  // previous cell's actors.
  pOut->removeAllObjects();
  if (s_pWorld != nullptr) {
    s_pWorld->getVisibleList(x, y, pOut);
    return;
  }
  QZCoreWorld* pWorld = registry();
  if (pWorld != nullptr) pWorld->getVisibleList(x, y, pOut, 0, 0, 0, 0);
}

// Appends without emptying the array, unlike getVisibleList; a caller reusing one clears it first,
// as getAllActorsInPlace does.
void getAllActors(engine::Array* pOut) {
  if (pOut == nullptr) return;
  if (s_pWorld != nullptr) {
    s_pWorld->getAllActors(pOut);
    return;
  }
  QZCoreWorld* pWorld = registry();
  if (pWorld != nullptr) pOut->addObjectsFromArray(pWorld->getAllActors());
}

engine::Array* getAllActorsInPlace(engine::Array* pScratch, BaseActor** ppLast) {
  *ppLast = nullptr;
  QZCoreWorld* pWorld = s_pWorld == nullptr ? registry() : nullptr;
  if (pWorld != nullptr) {
    // What the registry's getAllActors copies.
    *ppLast = QZCoreWorld::getMainPlayer();
    // This is the registry's live list, and pScratch stays untouched.
    return pWorld->getActors();
  }
  pScratch->removeAllObjects();
  getAllActors(pScratch);
  return pScratch;
}

bool getActorsInBox(int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                    std::vector<QZActorIndex::Slot>& out) {
  QZCoreWorld* pWorld = s_pWorld == nullptr ? registry() : nullptr;
  if (pWorld == nullptr) return false;
  // A block costs about what a few actors of a walk cost.
  const size_t nMaxBlocks = 4 + pWorld->getActors()->count() / 4;
  return pWorld->getActorIndex().collect(x0, y0, x1, y1, nMaxBlocks, out);
}

BaseActor* createEntityByConfig(int nMonsterId, int x, int y) {
  if (s_pWorld != nullptr) return s_pWorld->createEntityByConfig(nMonsterId, x, y);
  QZCoreWorld* pWorld = registry();
  return pWorld != nullptr ? pWorld->createEntityByConfig(nMonsterId, x, y) : nullptr;
}

int sendWorldMessage(uint16_t wSubId, QZStreamBuffer* pBody) {
  if (pBody == nullptr) return 0;
  int nHandled = 0;
  if (s_pWorld != nullptr) {
    nHandled = s_pWorld->onNetMessage(wSubId, pBody);
  } else if (QZCoreWorld* pWorld = registry()) {
    nHandled = pWorld->onNetMessage(wSubId, pBody);
  }
  // Reached even when no world took the message, so the caller must not use the buffer afterwards.
  pBody->release();
  return nHandled;
}

}  // namespace CombatWorld
