/*
 * Checks the actor and then its buff system for null before asking about a type, so callers need
 * no checks.
 */
#include "qzgame/combat/CombatBuffs.h"

#include "qzgame/actor/BaseActor.h"
#include "qzgame/combat/CBuffSystem.h"

namespace CombatBuffs {

bool hasSystem(BaseActor* pActor) {
  return pActor != nullptr && pActor->getBuffSystem() != nullptr;
}

bool exists(BaseActor* pActor, int nType, int nGroup) {
  return hasSystem(pActor) && pActor->getBuffSystem()->ExistsByType(nType, nGroup);
}

}  // namespace CombatBuffs
