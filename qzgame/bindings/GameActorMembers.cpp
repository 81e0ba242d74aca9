/*
 * Adapts actor, player and message-record members to what scripts can pass, filling in fixed
 * arguments and turning integer results into booleans. The plain wrappers forward to the native
 * object, while the tolua functions read and check the Lua stack themselves. Much of the care goes
 * into lifetimes: posted objects get a reference for the queue, leaveFor works on a copy of its
 * end action, and a reference into a PathLocation is forgotten before the location is deleted.
 */
#include "qzgame/bindings/GameActorMembers.h"

extern "C" {
#include <lua.h>
}
#include <tolua++.h>

#include <cstring>

#include "common/base/QZSingleton.h"
#include "common/log/QZLog.h"
#include "platform/engine/ScriptBinding.h"
#include "qzgame/combat/QZUserSkill.h"

namespace {

QZLog& log() {
  return QZSingleton<QZLog>::get_instance();
}

}  // namespace

void qzActorDispatchMsg(BaseActor* self, const ActorMessage& msg) {
  // No copy is made: whatever the native side writes through this pointer shows in the caller's
  // message.
  self->dispatchActorMsg(const_cast<ActorMessage*>(&msg));
}

namespace {

// Takes one reference per argument, not per distinct object: the same object passed twice is
// retained twice, to match one release for each place in the message. Nulls are skipped.
void retainEach(engine::Object* pObject1, engine::Object* pObject2, engine::Object* pObject3) {
  for (engine::Object* p : {pObject1, pObject2, pObject3})
    if (p != nullptr) p->retain();
}

}  // namespace

void qzActorPostActionMessage(BaseActor* self, int nType, int p1, int p2, int p3,
                              engine::Object* pObject1, engine::Object* pObject2,
                              engine::Object* pObject3) {
  // The references must exist before the post, since the message belongs to the queue from then
  // on.
  retainEach(pObject1, pObject2, pObject3);
  self->postActionMessage(nType, p1, p2, p3, pObject1, pObject2, pObject3);
}

void qzActorPostActorMessage(BaseActor* self, int nType, int p1, int p2, int p3,
                             engine::Object* pObject1, engine::Object* pObject2,
                             engine::Object* pObject3) {
  retainEach(pObject1, pObject2, pObject3);
  self->postActorMessage(nType, p1, p2, p3, pObject1, pObject2, pObject3);
}

void qzActorChangeHP(BaseActor* self, int nDelta) {
  // Scripts choose only the amount; the remaining arguments are fixed at null and false.
  self->ChangeHP(nDelta, nullptr, false);
}

int qzActorRunSprint(BaseActor* self) {
  return self->onRunSprint();
}

int qzActorAttackValue(BaseActor* self, int nType, int nAverage) {
  // The flag arrives as a number, so 0 means false here although Lua itself treats 0 as true.
  return self->GetAttackValue(nType, nAverage != 0);
}

void qzActorHit(BaseActor* self, const SkillActionList& steps, unsigned char btDirection) {
  self->hit(steps, btDirection);
}

void qzActorJumpTo(BaseActor* self, int x, int y, bool bParabola, int nSteps) {
  self->jumpTo(x, y, bParabola, nSteps, 0);
}

void qzActorMakeDamageEffect(BaseActor* self, int nValue, bool bFlag1, bool bFlag2, int nValue2,
                             bool bExp) {
  self->makeDamageEffect(nValue, bFlag1, bFlag2, nValue2, bExp, false);
}

bool qzPlayerLocalLogic(LocalPlayer* self) {
  (void)self;
  // The answer comes from a static function and does not depend on which player the script asked.
  return LocalPlayer::getLocalLogic();
}

bool qzPlayerLeaveFor(LocalPlayer* self, lua_State* L, int x, int y, PathEndAction& endAction,
                      const char* szMapName) {
  PathEndAction action = endAction;
  // This reference keeps the player alive until the call returns, even if a handler lets go of it
  // meanwhile.
  self->retain();
  // leaveFor never receives a null map name. The result is stored before the release, after which
  // self may be gone.
  const bool bResult = self->leaveFor(x, y, action, szMapName ? szMapName : "") != 0;
  self->release();
  // The address in slot 4 is looked up again: only if it is still that of endAction may the
  // reference be written. Once the script's object was deleted, the lookup no longer gives this
  // address and the changed copy is dropped.
  if (tolua_tousertype(L, 4, nullptr) == static_cast<void*>(&endAction)) endAction = action;
  return bResult;
}

void qzPlayerActionAccepted(LocalPlayer* self, int nAction, unsigned int dwValue) {
  self->actionAccepted(nAction, dwValue, true);
}

void qzPlayerUseSkill(LocalPlayer* self, QZUserSkill* pSkill) {
  self->useSkill(pSkill, engine::Point(0, 0));
}

bool qzPlayerDelFightSkill(LocalPlayer* self, int nSkillId) {
  return self->delFightSkill(nSkillId) != 0;
}

// doActorMsg(type, p1, p2, p3, record): the record goes to the native
// overload of its own type; anything else is refused with a log line.
int tolua_RegisterQZGame_BaseActor_doActorMsg00(lua_State* tolua_S) {
  tolua_Error tolua_err;
  // Slot 6 is left out of this check on purpose of the later branches: a wrong record is logged,
  // while wrong numbers or a surplus seventh argument raise a Lua error.
  if (!tolua_isusertype(tolua_S, 1, "BaseActor", 0, &tolua_err) ||
      !tolua_isnumber(tolua_S, 2, 0, &tolua_err) || !tolua_isnumber(tolua_S, 3, 0, &tolua_err) ||
      !tolua_isnumber(tolua_S, 4, 0, &tolua_err) || !tolua_isnumber(tolua_S, 5, 0, &tolua_err) ||
      !tolua_isnoobj(tolua_S, 7, &tolua_err)) {
    tolua_error(tolua_S, "#ferror in function 'doActorMsg'.", &tolua_err);
    return 0;
  }
  BaseActor* self = engine::script::toEngineObject(tolua_S, 1, nullptr);
  if (!self) {
    tolua_error(tolua_S, "invalid 'self' in function 'doActorMsg'", nullptr);
    return 0;
  }
  const int nType = engine::script::toInteger<int>(tolua_tonumber(tolua_S, 2, 0));
  const int p1 = engine::script::toInteger<int>(tolua_tonumber(tolua_S, 3, 0));
  const int p2 = engine::script::toInteger<int>(tolua_tonumber(tolua_S, 4, 0));
  const int p3 = engine::script::toInteger<int>(tolua_tonumber(tolua_S, 5, 0));
  // tolua_isusertype would let nil pass as any type, so a full userdata is required first; nil and
  // light userdata go on to the log line.
  const bool full = lua_isuserdata(tolua_S, 6) && !lua_islightuserdata(tolua_S, 6);
  if (full && tolua_isusertype(tolua_S, 6, "CharDescription", 0, &tolua_err)) {
    // A value of the right type whose object is gone gives null here and is refused below.
    if (const auto* pDesc = static_cast<const CharDescription*>(tolua_tousertype(tolua_S, 6, 0))) {
      self->doActorMsg(nType, p1, p2, p3, pDesc);
      return 0;
    }
  } else if (full && tolua_isusertype(tolua_S, 6, "QZActorProperty", 0, &tolua_err)) {
    if (const auto* pProp = static_cast<const QZActorProperty*>(tolua_tousertype(tolua_S, 6, 0))) {
      self->doActorMsg(nType, p1, p2, p3, pProp);
      return 0;
    }
  }
  const char* kind = tolua_typename(tolua_S, 6);  // pushed
  // The kind string lives on the Lua stack, so it is logged before the pop.
  log().error(
      "doActorMsg %d refused: the record is a %s, not a live CharDescription or "
      "QZActorProperty",
      nType, kind ? kind : "?");
  lua_pop(tolua_S, 1);
  return 0;
}

// szName = text: at most 255 bytes and the terminating zero, as setName.
int tolua_set_CharDescription_szName(lua_State* tolua_S) {
  CharDescription* self = static_cast<CharDescription*>(tolua_tousertype(tolua_S, 1, 0));
  tolua_Error tolua_err;
  if (!self) tolua_error(tolua_S, "invalid 'self' in accessing variable 'szName'", nullptr);
  // The exact type is tested because lua_isstring would also accept numbers. The error record is
  // filled by hand, naming argument 2 and the expected type.
  if (lua_type(tolua_S, 2) != LUA_TSTRING) {
    tolua_err.index = 2;
    tolua_err.array = 0;
    tolua_err.type = "string";
    tolua_error(tolua_S, "#vinvalid type in variable assignment.", &tolua_err);
  }
  self->setName(lua_tostring(tolua_S, 2));
  return 0;
}

int tolua_get_PathLocation_ArrivedAction(lua_State* tolua_S) {
  PathLocation* self = static_cast<PathLocation*>(tolua_tousertype(tolua_S, 1, 0));
  if (!self) tolua_error(tolua_S, "invalid 'self' in accessing variable 'ArrivedAction'", nullptr);
  // The script gets the field itself, not a copy, so its changes land in the location, which is
  // passed along as the owner.
  qzbind::pushSystem(tolua_S, self, &self->ArrivedAction, "PathEndAction");
  return 1;
}

namespace engine {
namespace script {

void DeletePolicy<PathLocation>::destroy(lua_State* L, PathLocation* location) {
  (void)L;
  // Must come before the delete: the field's address is the key to forget, and it lies inside the
  // memory about to be freed.
  qzbind::forgetSystem(&location->ArrivedAction);
  delete location;
}

}  // namespace script
}  // namespace engine
