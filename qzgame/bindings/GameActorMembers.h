// The actors' members for the scripts: the native classes of the actor,
// player and combat folders the game module binds, and the members the
// binding computes or writes by hand.
#pragma once

#include "qzgame/actor/BaseActor.h"
#include "qzgame/actor/BasePlant.h"
#include "qzgame/actor/CharDescription.h"
#include "qzgame/actor/Human.h"
#include "qzgame/actor/QZActorProperty.h"
#include "qzgame/actor/QZDynamicBuff.h"
#include "qzgame/actor/QZEntityMsg.h"
#include "qzgame/bindings/CoreScriptModule.h"
#include "qzgame/bindings/GameSystemValues.h"
#include "qzgame/combat/CBuffSystem.h"
#include "qzgame/combat/CMovementSystem.h"
#include "qzgame/combat/CSkillFlagSystem.h"
#include "qzgame/combat/CSkillSubSystem.h"
#include "qzgame/combat/QZAnimalAI.h"
#include "qzgame/combat/QZUserSkill.h"
#include "qzgame/effect/BaseMagicEffect.h"
#include "qzgame/player/LocalPlayer.h"

#include <vector>

#include "platform/engine/Geometry.h"
#include "platform/engine/Touch.h"

struct lua_State;
class QZUserSkill;

// A list of skill steps as hit takes it (a type the scripts cannot make:
// the entry exists and refuses every argument).
typedef std::vector<SkillAction> SkillActionList;

// Computed members of the actors.
void qzActorDispatchMsg(BaseActor* self, const ActorMessage& msg);
// The queues release each object of a message once: a script hands over no
// reference, so these take one for the queue.
void qzActorPostActionMessage(BaseActor* self, int nType, int p1, int p2, int p3,
                              engine::Object* pObject1, engine::Object* pObject2,
                              engine::Object* pObject3);
void qzActorPostActorMessage(BaseActor* self, int nType, int p1, int p2, int p3,
                             engine::Object* pObject1, engine::Object* pObject2,
                             engine::Object* pObject3);
void qzActorChangeHP(BaseActor* self, int nDelta);
int qzActorRunSprint(BaseActor* self);
int qzActorAttackValue(BaseActor* self, int nType, int nAverage);
void qzActorHit(BaseActor* self, const SkillActionList& steps, unsigned char btDirection);
void qzActorJumpTo(BaseActor* self, int x, int y, bool bParabola, int nSteps);
void qzActorMakeDamageEffect(BaseActor* self, int nValue, bool bFlag1, bool bFlag2, int nValue2,
                             bool bExp);

bool qzPlayerLocalLogic(LocalPlayer* self);
// The walk tells the scripts before it reads the end action, and their
// handler may delete it (or the player): the walk takes a copy, written back
// to the script's end action (object 4 on the stack) while it still has one.
bool qzPlayerLeaveFor(LocalPlayer* self, lua_State* L, int x, int y, PathEndAction& endAction,
                      const char* szMapName);
void qzPlayerActionAccepted(LocalPlayer* self, int nAction, unsigned int dwValue);
void qzPlayerUseSkill(LocalPlayer* self, QZUserSkill* pSkill);
bool qzPlayerDelFightSkill(LocalPlayer* self, int nSkillId);

// Written by hand (see GameActors.pkg).
int tolua_RegisterQZGame_BaseActor_doActorMsg00(lua_State* tolua_S);
int tolua_set_CharDescription_szName(lua_State* tolua_S);
// A location's ArrivedAction: a reference into the location, invalid once
// the location is deleted or collected.
int tolua_get_PathLocation_ArrivedAction(lua_State* tolua_S);

namespace engine {
namespace script {

template <>
struct DeletePolicy<PathLocation> {
  static void destroy(lua_State* L, PathLocation* location);
};

}  // namespace script
}  // namespace engine
