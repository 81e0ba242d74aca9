// The combat members the scripts reach beyond the native calls: the skill
// subsystem's cooldown switch and list clearing, the owner a script-made
// skill subsystem is bound to, the buff system's clearing count, a buff's
// giver as a variable, the AI's members called with the AI held, and the
// delete policies of the skill subsystem and the AI.
#pragma once

#include <cstdint>

#include "platform/engine/ScriptBinding.h"
#include "qzgame/actor/BaseActor.h"
#include "qzgame/actor/QZDynamicBuff.h"
#include "qzgame/bindings/CoreScriptModule.h"
#include "qzgame/combat/CBuffSystem.h"
#include "qzgame/combat/CSkillSubSystem.h"
#include "qzgame/combat/QZAnimalAI.h"
#include "qzgame/combat/QZUserSkill.h"

// Cooldowns are always on: the switch is read as false and changes nothing.
inline bool qzSkillsGetEnableCD(CSkillSubSystem* self) {
  (void)self;
  return false;
}
inline void qzSkillsSetEnableCD(CSkillSubSystem* self, bool bEnable) {
  (void)self;
  (void)bEnable;
}
// Empties the list of learned skills.
void qzSkillsDestroy(CSkillSubSystem* self);
// An actor's own subsystem stays bound to its actor (true for it, else
// false with a log line); a subsystem the script made holds the actor it
// is bound to until the script lets go of it.
bool qzSkillsInitialize(CSkillSubSystem* self, lua_State* L, BaseActor* pOwner);

// Removes every buff; how many there were.
int qzBuffsClear(CBuffSystem* self, bool bNotify);

int tolua_get_QZDynamicBuff_mGiver_ptr(lua_State* tolua_S);
int tolua_set_QZDynamicBuff_mGiver_ptr(lua_State* tolua_S);

// The AI's members as the scripts call them: with the AI and its owner
// held for the call, nothing on an AI already ended.
void qzAiUpdateAI(QZAnimalAI* self, uint32_t nNow);
void qzAiAttackStart(QZAnimalAI* self, BaseActor* pActor);
void qzAiAttackStop(QZAnimalAI* self, BaseActor* pActor);
void qzAiKillOther(QZAnimalAI* self, BaseActor* pActor);
void qzAiChangeTarget(QZAnimalAI* self, BaseActor* pActor);
void qzAiAttackedBy(QZAnimalAI* self, BaseActor* pAttacker, bool bFlag);
void qzAiKillBy(QZAnimalAI* self, BaseActor* pKiller);
void qzAiEntityDestroy(QZAnimalAI* self);
void qzAiResetSkillDis(QZAnimalAI* self);
void qzAiEnterInitAI(QZAnimalAI* self);
void qzAiMoveInSight(QZAnimalAI* self, BaseActor* pActor);
void qzAiDamageBy(QZAnimalAI* self, BaseActor* pActor, int nDamage);
void qzAiDamageTo(QZAnimalAI* self, BaseActor* pActor, int nDamage);
bool qzAiIsVisible(QZAnimalAI* self, BaseActor* pActor);
void qzAiInitialize(QZAnimalAI* self, DSLData* pRow);
bool qzAiNeedOntimeCheck(QZAnimalAI* self, int n);
bool qzAiCheckEnemy(QZAnimalAI* self);
bool qzAiNeedReSelTarget(QZAnimalAI* self);
void qzAiSetFollowStatus(QZAnimalAI* self, bool bFollow);
void qzAiMoveToTarget(QZAnimalAI* self, uint32_t nNow, int x, int y, bool bFlee);

namespace engine {
namespace script {

// A skill subsystem the script lets go of is destroyed as its actor's are
// (after a cast on it returns), letting go of the actor it was bound to.
template <>
struct DeletePolicy<CSkillSubSystem> {
  static void destroy(lua_State* L, CSkillSubSystem* system);
};

// An AI the script lets go of ends as an actor's does.
template <>
struct DeletePolicy<QZAnimalAI> {
  static void destroy(lua_State* L, QZAnimalAI* ai) {
    (void)L;
    QZAnimalAI::Destroy(ai);
  }
};

}  // namespace script
}  // namespace engine
