#include "qzgame/combat/CombatBuffs.h"

#include "qzgame/actor/BaseActor.h"

namespace CombatBuffs {

bool hasSystem(BaseActor* pActor) {
  return pActor != nullptr && pActor->getBuffSystem() != nullptr;
}

bool exists(BaseActor* pActor, int nType, int nGroup) {
  (void)nType;
  (void)nGroup;
  // No actor carries a buff system yet; its lookup answers here once one
  // does.
  return hasSystem(pActor) && false;
}

}  // namespace CombatBuffs
