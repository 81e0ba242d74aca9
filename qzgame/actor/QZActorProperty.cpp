/*
 * Puts every field of a property record into its unset state, so that an applier such as
 * Human::onChangePropertys acts on just the fields filled in afterwards. A field added to the
 * struct must join the list for its type here, or it starts with an indeterminate value.
 */
#include "qzgame/actor/QZActorProperty.h"

#include <initializer_list>

QZActorProperty::QZActorProperty() {
  for (uint32_t* p :
       {&id,     &modelId,    &foot,    &rideLevel,   &rideId,      &socialMask, &teamId,
        &circle, &expiryTime, &vipFlag, &curNewTitle, &state,       &level,      &curHp,
        &maxHp,  &curMp,      &maxMp,   &moveSpeed,   &attackSpeed, &faceIcon,   &color})
    *p = kUnsetUnsigned;
  // Zero is a real value here, such as mount appearance 0 for no horse. fHitrate and fDogerate
  // belong in this list because they are int32_t despite their prefix.
  for (int32_t* p : {&weapon,
                     &swing,
                     &curTitle,
                     &zhenYin,
                     &mountAppearance,
                     &mountType,
                     &dir,
                     &sex,
                     &job,
                     &nPhysicalAttackMin,
                     &nPhysicalAttackMax,
                     &nMagicAttackMin,
                     &nMagicAttackMax,
                     &nWizardAttackMin,
                     &nWizardAttack,
                     &nHysicalDefenceMin,
                     &nHysicalDefenceMax,
                     &nMagicDefenceMin,
                     &nMagicDefenceMax,
                     &fHitrate,
                     &fDogerate,
                     &nLuck,
                     &nCurse,
                     &nCrit,
                     &nTenacity})
    *p = kUnsetSigned;
  // The marker is 2 to the power 32, which a float holds exactly, so the plain comparison in isSet
  // works.
  for (float* p : {&fMagicHitRate, &fMagicDogerate, &fToxicDogerate, &fHpRenew, &fMpRenew,
                   &fToxicRenew, &fCritValue, &fDamagePower, &fDeductDamagePower})
    *p = kUnsetFloat;
}
