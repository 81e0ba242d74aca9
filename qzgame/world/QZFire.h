#pragma once
// A burning cell: a map item lit by a skill of the local-logic combat. Until
// it expires it hurts, once every damage interval, every living actor of a
// victim race on its cell that its master may attack, and it hurts an actor
// stepping onto it (OnCollideFire). It goes out at its expiry time or when
// its master dies or disappears; the world ticker keeps the fires in a list
// of their own and drops the ones gone out. The damage is a magic attack
// from the master carried out by the master's skill result executor (the
// shared one for a master without skill subsystem). Main thread only.
#include <cstdint>

#include "qzgame/world/MapItemObject.h"

class BaseActor;

class QZFire : public MapSpecialObject {
 public:
  static constexpr uint32_t kDamageInterval = 3000;
  // Races 0, 1, 4, 13, 14, 16, 18 and 20 take the interval damage.
  static constexpr uint32_t kVictimRaces = 0x156013;

  // Lights a fire on the cell and hands it to the world registry; null on a
  // blocked cell, a cell already burning, without a world or without the
  // animation. The last argument is not used.
  static QZFire* CreateFire(int x, int y, BaseActor* pMaster, int nKind, uint32_t nLifetime,
                            int32_t nParam1, int32_t nParam2, uint32_t nUnused);
  QZFire();
  ~QZFire() override;

  void SetMasterHandle(BaseActor* pMaster);
  BaseActor* GetMasterPtr() const { return m_pMaster; }
  // Expires lifetime ms after world time now.
  void SetExpireTime(uint32_t nLifetime);
  uint32_t GetExpireTime() const { return m_nExpireTime; }
  void SetAttackParam(int32_t nParam1, int32_t nParam2);
  // The world's fire on (x, y), if any, acts on an actor entering the cell.
  static void CollideAt(int x, int y, BaseActor* pActor);
  // An actor stepped onto the fire's cell.
  void OnCollideFire(BaseActor* pActor);
  void onTick(uint32_t nNow) override;

  static bool isVictimRace(int nRace) {
    return nRace >= 0 && nRace < 21 && ((kVictimRaces >> nRace) & 1u) != 0;
  }

 private:
  void OnTimeDamage(BaseActor* pMaster);
  void OnFireDamage(BaseActor* pMaster, BaseActor* pVictim);

  BaseActor* m_pMaster;  // retained
  uint32_t m_nExpireTime;
  uint32_t m_nNextDamageTime;
  uint32_t m_nDamageInterval;
  int32_t m_nParam1;  // the damage's rate
  int32_t m_nParam2;  // the damage's value
};
