// The kinds that act through buffs, movement, summons, fire, flags, shouts,
// heals, the map and sounds. Their effects belong to those parts of the
// simulation; until they are wired here, these kinds change nothing.
#include "qzgame/combat/CSkillResult.h"

#define QZ_EFFECT_KIND(name)                            \
  int CSkillResult::name(tagSkillResultParam* pParam) { \
    (void)pParam;                                       \
    return 0;                                           \
  }

QZ_EFFECT_KIND(AddBuff)
QZ_EFFECT_KIND(DefBuff)
QZ_EFFECT_KIND(SetAttackTarget)
QZ_EFFECT_KIND(Cure)
QZ_EFFECT_KIND(MobEntity)
QZ_EFFECT_KIND(ScreenShake)
QZ_EFFECT_KIND(AddSkillFlag)
QZ_EFFECT_KIND(DelSkillFlag)
QZ_EFFECT_KIND(Shout)
QZ_EFFECT_KIND(SelfHpCureTarget)
QZ_EFFECT_KIND(BeatFly)
QZ_EFFECT_KIND(BeatBack)
QZ_EFFECT_KIND(AddDeBuff)
QZ_EFFECT_KIND(MobFire)
QZ_EFFECT_KIND(GoBack)
QZ_EFFECT_KIND(ChangeModel)
QZ_EFFECT_KIND(RateChangeProperty)
QZ_EFFECT_KIND(SelfPointMove)
QZ_EFFECT_KIND(LeapAttack)
QZ_EFFECT_KIND(doJustMove)
QZ_EFFECT_KIND(doPlaySound)
