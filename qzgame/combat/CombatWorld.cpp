#include "qzgame/combat/CombatWorld.h"

#include "common/base/QZStreamBuffer.h"

namespace {
ICombatWorld* s_pWorld = nullptr;
}

namespace CombatWorld {

void set(ICombatWorld* pWorld) {
  s_pWorld = pWorld;
}

ICombatWorld* get() {
  return s_pWorld;
}

BaseActor* findActor(uint64_t qwId) {
  if (s_pWorld == nullptr || qwId == 0) return nullptr;
  return s_pWorld->findActor(qwId);
}

void getVisibleList(int x, int y, engine::Array* pOut) {
  if (s_pWorld != nullptr && pOut != nullptr) s_pWorld->getVisibleList(x, y, pOut);
}

void getAllActors(engine::Array* pOut) {
  if (s_pWorld != nullptr && pOut != nullptr) s_pWorld->getAllActors(pOut);
}

int sendWorldMessage(uint16_t wSubId, QZStreamBuffer* pBody) {
  if (pBody == nullptr) return 0;
  int nHandled = s_pWorld != nullptr ? s_pWorld->onNetMessage(wSubId, pBody) : 0;
  pBody->release();
  return nHandled;
}

}  // namespace CombatWorld
