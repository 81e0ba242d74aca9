/*
 * Keeps each flag in the array slot of its id, checking the id before it is used as an index, with
 * value 0 as the only mark of a free slot.
 */
#include "qzgame/combat/CSkillFlagSystem.h"

#include "common/log/QZLog.h"
#include "qzgame/actor/BaseActor.h"

namespace {

bool validId(int nId) {
  return nId >= 0 && nId < CSkillFlagSystem::kFlagCount;
}

}  // namespace

CSkillFlagSystem::CSkillFlagSystem(BaseActor* pOwner) : m_pOwner(pOwner), m_Flags() {}

void CSkillFlagSystem::Set(int nId, int32_t nValue, int32_t nKeepTime) {
  if (!validId(nId) || nKeepTime < 1) {
    QZSingleton<QZLog>::get_instance().debug(" ... Set Flag id=%d, need to be[0,127],keeptime=%d",
                                             nId, nKeepTime);
    return;
  }
  m_Flags[nId].m_nValue = nValue;
  m_Flags[nId].m_dwExpiry = BaseActor::getTime() + uint32_t(nKeepTime);
}

void CSkillFlagSystem::Remove(int nId) {
  if (!validId(nId)) {
    QZSingleton<QZLog>::get_instance().debug(" ... Remove Flag id=%d, need to be[0,127]", nId);
    return;
  }
  m_Flags[nId] = Flag{0, 0};
}

bool CSkillFlagSystem::GetValue(int nId, int32_t& nValue) const {
  if (!validId(nId)) {
    QZSingleton<QZLog>::get_instance().debug(" ... GetValue Flag id=%d, need to be[0,127]", nId);
    return false;
  }
  // nValue is left untouched when the answer is false.
  if (m_Flags[nId].m_nValue == 0) return false;
  nValue = m_Flags[nId].m_nValue;
  return true;
}

void CSkillFlagSystem::OnTimeCheck(uint32_t dwNow) {
  for (Flag& f : m_Flags) {
    // dwNow must come from the clock Set reads. With expiry 5000 the difference is -1 at 4999,
    // which keeps the flag, and 0 at 5000, which clears it.
    if (f.m_nValue != 0 && int32_t(dwNow - f.m_dwExpiry) >= 0) f = Flag{0, 0};
  }
}
