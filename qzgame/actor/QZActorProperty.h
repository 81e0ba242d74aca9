#pragma once
// Actor values to apply (the level, HP, speeds, combat attributes ...). Every
// field starts at its unset value, which the applier skips: all bits set
// for the unsigned fields, -1 for the signed ones, 4294967296.0 for floats.
#include <cstdint>

struct QZActorProperty {
  static constexpr uint32_t kUnsetUnsigned = 0xFFFFFFFFu;
  static constexpr int32_t kUnsetSigned = -1;
  static constexpr float kUnsetFloat = 4294967296.0f;
  static bool isSet(uint32_t v) { return v != kUnsetUnsigned; }
  static bool isSet(int32_t v) { return v != kUnsetSigned; }
  static bool isSet(float v) { return v != kUnsetFloat; }

  QZActorProperty();

  uint32_t id;  // monster configuration id
  uint32_t modelId;
  uint32_t foot;
  uint32_t rideLevel;
  uint32_t rideId;
  uint32_t socialMask;
  uint32_t teamId;
  uint32_t circle;
  uint32_t expiryTime;
  uint32_t vipFlag;
  uint32_t curNewTitle;
  uint32_t state;
  uint32_t level;
  uint32_t curHp;
  uint32_t maxHp;
  uint32_t curMp;
  uint32_t maxMp;
  uint32_t moveSpeed;
  uint32_t attackSpeed;
  uint32_t faceIcon;
  uint32_t color;
  int32_t weapon;
  int32_t swing;
  int32_t curTitle;
  int32_t zhenYin;
  int32_t mountAppearance;
  int32_t mountType;
  int32_t dir;
  int32_t sex;
  int32_t job;
  int32_t nPhysicalAttackMin;
  int32_t nPhysicalAttackMax;
  int32_t nMagicAttackMin;
  int32_t nMagicAttackMax;
  int32_t nWizardAttackMin;
  int32_t nWizardAttack;
  int32_t nHysicalDefenceMin;
  int32_t nHysicalDefenceMax;
  int32_t nMagicDefenceMin;
  int32_t nMagicDefenceMax;
  int32_t fHitrate;
  int32_t fDogerate;
  float fMagicHitRate;
  float fMagicDogerate;
  float fToxicDogerate;
  float fHpRenew;
  float fMpRenew;
  float fToxicRenew;
  int32_t nLuck;
  int32_t nCurse;
  int32_t nCrit;
  int32_t nTenacity;
  float fCritValue;
  float fDamagePower;
  float fDeductDamagePower;
};
