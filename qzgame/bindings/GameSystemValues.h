// Script values of an actor's combat systems (CBuffSystem, CSkillSubSystem,
// QZAnimalAI, CMovementSystem, CSkillFlagSystem): plain objects their actor
// owns and frees (when it is destroyed, configured again or its AI ends),
// never the script.
//
// How to use it:
//  * push a system only through pushSystem (or qzPushActorSystem, which the
//    generator's hooks use for every generated result of these types), so
//    that the value is recorded under the system's address;
//  * the actor tells BaseActor's system-gone handler before a system goes;
//    installSystemValues (run when the game module opens) sets that
//    handler, which makes every value recorded for the system invalid in
//    every Lua state that holds one: members then raise "invalid 'self'",
//    and a later system at the same address gets a value of its own;
//  * the script never owns a system value: `delete` of one is the frame's
//    error ("object not owned by the script") and collecting it frees
//    nothing. An object a script made itself (QZAnimalAI:new()) is the
//    script's as any other; recording it too changes nothing.
// Other values that point into an object that may go first (a path
// location's ArrivedAction) use the same record: pushSystem with the inner
// pointer, forgetSystem from the owner's delete policy.
#pragma once

struct lua_State;

namespace qzbind {

// Records the state (its main thread) as one that may hold system values
// and sets the actors' system-gone handler. Idempotent; the record ends
// when the state closes.
void installSystemValues(lua_State* L);
// Pushes the system as a value of the type (nil for null), recorded under
// its address. owner is the actor the system belongs to (may be null when
// unknown): kept with the record for the diagnostics of a refused push.
void pushSystem(lua_State* L, const void* owner, void* system, const char* typeName);
// Invalidates every value of the system in every recorded state.
void forgetSystem(const void* system);
// The number of live values recorded for the system in the state (tests).
int systemValueCount(lua_State* L, const void* system);

}  // namespace qzbind

// The push the generated members use for results of a system type; the
// owner is the actor at index 1 when the member is called on one.
void qzPushActorSystem(lua_State* L, void* system, const char* typeName);
