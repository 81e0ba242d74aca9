#pragma once
// An actor's identity and look, as the world registry fills it from server
// messages and applies it to actors. A plain record: zero-filled at
// construction, every scalar 32 bits wide.
#include <cstdint>

struct CharDescription {
  CharDescription();

  // Packed appearance values: the low 16 bits are the model id, the high 16
  // bits an inlay effect id (the type field becomes 1 when it is non-zero).
  void setPackedBody(uint32_t dwValue);
  void setPackedWeapon(uint32_t dwValue);
  void setPackedWing(uint32_t dwValue);
  // Stores the name, cut to fit and always zero-terminated.
  void setName(const char* szText);

  char szName[256];  // own name, then '\' and the master's name for a servant
  int32_t nLevel;
  int32_t nGender;
  int32_t nJob;
  int32_t nHair;
  int32_t nBody;
  int32_t nWeapon;
  int32_t nHorse;
  int32_t nWing;  // wing id for player characters, a flags byte otherwise
  int32_t nRace;  // -1 asks for the main player
  uint32_t nFuncState1;
  int32_t nFace;
  uint32_t nDir;
  int32_t nFunc;
  int32_t nMoveSpeed;
  int32_t nHitSpeed;
  int32_t nHitPause;
  int32_t nWalkStep;
  uint32_t nNameColor;  // 0xRRGGBB; 0xFFFFFFFF keeps the default
  int32_t nDressInlayEffType;
  int32_t nWeaponInlayEffType;
  int32_t nBootsInlayEffType;
  int32_t nRseshoeInlayEffType;
  int32_t nDressInlayEffID;
  int32_t nWeaponInlayEffID;
  int32_t nBootsInlayEffID;
  int32_t nRseshoeInlayEffID;
  int32_t nHeadWear;
  int32_t nBattlePower;
};
