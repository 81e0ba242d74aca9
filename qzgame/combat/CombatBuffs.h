#pragma once
// The buff questions of the skill code, in one place: whether an actor has a
// buff system, and whether it holds an active buff of a type (and group; -1
// any group).
class BaseActor;

namespace CombatBuffs {

bool hasSystem(BaseActor* pActor);
// False without an actor or a buff system.
bool exists(BaseActor* pActor, int nType, int nGroup);

}  // namespace CombatBuffs
