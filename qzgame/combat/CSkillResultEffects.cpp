// The kinds that act through buffs, movement, summons, fire, flags, shouts,
// heals, the map and sounds. Their effects belong to those parts of the
// simulation; until they are wired here, these kinds change nothing.
#include "qzgame/combat/CSkillResult.h"

#define QZ_EFFECT_KIND(name)                            \
  int CSkillResult::name(tagSkillResultParam* pParam) { \
    (void)pParam;                                       \
    return 0;                                           \
  }

QZ_EFFECT_KIND(SetAttackTarget)
QZ_EFFECT_KIND(MobEntity)
QZ_EFFECT_KIND(ScreenShake)
QZ_EFFECT_KIND(Shout)
QZ_EFFECT_KIND(MobFire)
QZ_EFFECT_KIND(ChangeModel)
QZ_EFFECT_KIND(doPlaySound)
