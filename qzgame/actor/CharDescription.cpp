/*
 * Fills a flat record of an actor's look, splitting packed values into their fields.
 */
#include "qzgame/actor/CharDescription.h"

#include <cstring>

namespace {

void unpack(uint32_t dwValue, int32_t& nId, int32_t& nEffId, int32_t& nEffType) {
  // 0x00030012 gives id 18, effect 3 and type 1.
  nId = int32_t(dwValue & 0xFFFFu);
  nEffId = int32_t(dwValue >> 16);
  nEffType = nEffId != 0 ? 1 : 0;
}

}  // namespace

CharDescription::CharDescription() {
  // Valid because the record holds only plain numbers and characters.
  memset(this, 0, sizeof(*this));
}

void CharDescription::setPackedBody(uint32_t dwValue) {
  unpack(dwValue, nBody, nDressInlayEffID, nDressInlayEffType);
}

void CharDescription::setPackedWeapon(uint32_t dwValue) {
  unpack(dwValue, nWeapon, nWeaponInlayEffID, nWeaponInlayEffType);
}

void CharDescription::setPackedWing(uint32_t dwValue) {
  unpack(dwValue, nWing, nBootsInlayEffID, nBootsInlayEffType);
}

void CharDescription::setName(const char* szText) {
  memset(szName, 0, sizeof(szName));
  // strncpy adds no terminator to a text that fills its limit; the last byte, zeroed above,
  // provides it.
  if (szText != nullptr) strncpy(szName, szText, sizeof(szName) - 1);
}
