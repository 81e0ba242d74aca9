/*
 * Guards the skill, buff and AI calls of scripts against objects that end or change hands. A skill
 * subsystem owned by the script keeps its actor retained in a map from Initialize until it is
 * rebound or deleted. Each AI call runs inside a Hold and is skipped when the AI has already
 * ended. The mGiver accessors check their stack values themselves and go through the buff's getter
 * and setter.
 */
#include "qzgame/bindings/GameCombatMembers.h"

#include <unordered_map>

#include "common/base/QZSingleton.h"
#include "common/log/QZLog.h"
#include "platform/engine/Array.h"
#include "qzgame/actor/BaseActor.h"

namespace {

// The actor each script-made skill subsystem is bound to (retained).
std::unordered_map<CSkillSubSystem*, BaseActor*>& boundOwners() {
  // Keys are bare addresses, so an entry has to go when its subsystem does; otherwise the actor
  // stays retained and a new subsystem at that address would find it.
  static std::unordered_map<CSkillSubSystem*, BaseActor*> owners;
  return owners;
}

void letGoOfOwner(CSkillSubSystem* system) {
  auto& owners = boundOwners();
  auto it = owners.find(system);
  if (it == owners.end()) return;
  BaseActor* owner = it->second;
  // The entry is erased before the release, because the release may destroy the actor and run code
  // that reaches this map again. The pointer is copied out first, as erasing ends the iterator.
  owners.erase(it);
  owner->release();
}

}  // namespace

void qzSkillsDestroy(CSkillSubSystem* self) {
  // Only the list is emptied; the subsystem itself lives on and can still be used.
  if (self->GetSkills() != nullptr) self->GetSkills()->removeAllObjects();
}

bool qzSkillsInitialize(CSkillSubSystem* self, lua_State* L, BaseActor* pOwner) {
  // Binding to the present owner is a success without a second Initialize; this includes null for
  // a subsystem with no owner.
  if (pOwner == self->getOwner()) return true;
  // Only a subsystem that the script owns may be rebound; for others the call changes nothing and
  // answers false.
  if (!engine::script::isOwned(L, engine::script::storedPointer(self))) {
    QZSingleton<QZLog>::get_instance().warn(
        " ... CSkillSubSystem:Initialize: an actor's skill subsystem stays bound to its actor");
    return false;
  }
  // The new actor is retained before the old one is let go, in case the old one held the last
  // reference to it. A null owner just removes the entry.
  if (pOwner != nullptr) pOwner->retain();
  letGoOfOwner(self);
  if (pOwner != nullptr) boundOwners()[self] = pOwner;
  return self->Initialize(pOwner);
}

int qzBuffsClear(CBuffSystem* self, bool bNotify) {
  (void)bNotify;  // every removal is notified
  // The count is taken first because it is the result, and Clear empties the system.
  const int nCount = self->Count();
  self->Clear();
  return nCount;
}

int tolua_get_QZDynamicBuff_mGiver_ptr(lua_State* tolua_S) {
  QZDynamicBuff* self = engine::script::toEngineObject(tolua_S, 1, nullptr);
  if (self == nullptr)
    tolua_error(tolua_S, "invalid 'self' in accessing variable 'mGiver'", nullptr);
  engine::script::pushEngineObject(tolua_S, self->getGiver(), "BaseActor");
  return 1;
}

int tolua_set_QZDynamicBuff_mGiver_ptr(lua_State* tolua_S) {
  QZDynamicBuff* self = engine::script::toEngineObject(tolua_S, 1, nullptr);
  if (self == nullptr)
    tolua_error(tolua_S, "invalid 'self' in accessing variable 'mGiver'", nullptr);
  tolua_Error tolua_err;
  // nil passes this check, so a script can assign nil to leave the buff without a giver.
  if (!tolua_isusertype(tolua_S, 2, "BaseActor", 0, &tolua_err))
    tolua_error(tolua_S, "#vinvalid type in variable assignment.", &tolua_err);
  self->setGiver(engine::script::toEngineObject(tolua_S, 2, nullptr));
  return 0;
}

// ---- the AI, held for each call ----

namespace {

// Runs f while the hold is in place; the hold is a local, so it lasts until f has returned, even
// when f leads to the AI's end. On an AI that has already ended, f is not run.
template <class F>
void held(QZAnimalAI* self, F f) {
  QZAnimalAI::Hold hold(self);
  if (!hold.ended()) f();
}

// As held, but with an answer: an ended AI gives false without f being called.
template <class F>
bool heldAnswer(QZAnimalAI* self, F f) {
  QZAnimalAI::Hold hold(self);
  return !hold.ended() && f();
}

}  // namespace

void qzAiUpdateAI(QZAnimalAI* self, uint32_t nNow) {
  // Capturing by reference is enough here and below, since the lambda runs before the wrapper
  // returns.
  held(self, [&] { self->UpdateAI(nNow); });
}
void qzAiAttackStart(QZAnimalAI* self, BaseActor* pActor) {
  held(self, [&] { self->AttackStart(pActor); });
}
void qzAiAttackStop(QZAnimalAI* self, BaseActor* pActor) {
  held(self, [&] { self->AttackStop(pActor); });
}
void qzAiKillOther(QZAnimalAI* self, BaseActor* pActor) {
  held(self, [&] { self->KillOther(pActor); });
}
void qzAiChangeTarget(QZAnimalAI* self, BaseActor* pActor) {
  held(self, [&] { self->ChangeTarget(pActor); });
}
void qzAiAttackedBy(QZAnimalAI* self, BaseActor* pAttacker, bool bFlag) {
  held(self, [&] { self->AttackedBy(pAttacker, bFlag); });
}
void qzAiKillBy(QZAnimalAI* self, BaseActor* pKiller) {
  held(self, [&] { self->KillBy(pKiller); });
}
void qzAiEntityDestroy(QZAnimalAI* self) {
  held(self, [&] { self->EntityDestroy(); });
}
void qzAiResetSkillDis(QZAnimalAI* self) {
  held(self, [&] { self->resetSkillDis(); });
}
void qzAiEnterInitAI(QZAnimalAI* self) {
  held(self, [&] { self->EnterInitAI(); });
}
void qzAiMoveInSight(QZAnimalAI* self, BaseActor* pActor) {
  held(self, [&] { self->MoveInSight(pActor); });
}
void qzAiDamageBy(QZAnimalAI* self, BaseActor* pActor, int nDamage) {
  held(self, [&] { self->DamageBy(pActor, nDamage); });
}
void qzAiDamageTo(QZAnimalAI* self, BaseActor* pActor, int nDamage) {
  held(self, [&] { self->DamageTo(pActor, nDamage); });
}
// False can mean either that the actor is not visible or that the AI has ended; the other boolean
// wrappers share this double meaning.
bool qzAiIsVisible(QZAnimalAI* self, BaseActor* pActor) {
  return heldAnswer(self, [&] { return self->IsVisible(pActor); });
}
void qzAiInitialize(QZAnimalAI* self, DSLData* pRow) {
  held(self, [&] { self->initialize(pRow); });
}
bool qzAiNeedOntimeCheck(QZAnimalAI* self, int n) {
  return heldAnswer(self, [&] { return self->NeedOntimeCheck(n); });
}
bool qzAiCheckEnemy(QZAnimalAI* self) {
  return heldAnswer(self, [&] { return self->CheckEnemy(); });
}
bool qzAiNeedReSelTarget(QZAnimalAI* self) {
  return heldAnswer(self, [&] { return self->NeedReSelTarget(); });
}
void qzAiSetFollowStatus(QZAnimalAI* self, bool bFollow) {
  held(self, [&] { self->SetFollowStatus(bFollow); });
}
void qzAiMoveToTarget(QZAnimalAI* self, uint32_t nNow, int x, int y, bool bFlee) {
  held(self, [&] { self->MoveToTarget(nNow, x, y, bFlee); });
}

namespace engine {
namespace script {

void DeletePolicy<CSkillSubSystem>::destroy(lua_State* L, CSkillSubSystem* system) {
  (void)L;
  // The subsystem goes first, while its actor is still retained, so its teardown can reach a live
  // owner. Afterwards the pointer serves only as the key for finding the actor to release.
  CSkillSubSystem::Destroy(system);
  letGoOfOwner(system);
}

}  // namespace script
}  // namespace engine
