#pragma once
// One actor's 128 numbered skill flags of the client simulation. A skill
// result sets flag N to a value for some milliseconds of world time, a skill
// condition asks whether flag N is set, and the owner's tick clears the flags
// whose time is up (OnTimeCheck). A flag whose value is 0 is not set; flags
// do not stack: a second Set replaces value and expiry.
//
// Expiry times are world milliseconds and compare as wrapping differences,
// so a flag set just before the 32-bit clock wraps still lasts its time.
// Main thread only.
#include <cstdint>

class BaseActor;

class CSkillFlagSystem {
 public:
  static constexpr int kFlagCount = 128;

  // The owner is not retained.
  explicit CSkillFlagSystem(BaseActor* pOwner);

  void Destroy() {}
  // Flag id = value until world time now + keepTime; ids outside 0..127 and
  // keep times below 1 change nothing (a debug line).
  void Set(int nId, int32_t nValue, int32_t nKeepTime);
  void Remove(int nId);
  // True with the value when the flag is set; expiry is not looked at (a
  // flag whose time has passed reads set until the next OnTimeCheck).
  bool GetValue(int nId, int32_t& nValue) const;
  // Clears every set flag whose expiry is not later than now.
  void OnTimeCheck(uint32_t dwNow);

  BaseActor* getOwner() const { return m_pOwner; }

 private:
  struct Flag {
    int32_t m_nValue;
    uint32_t m_dwExpiry;
  };

  BaseActor* m_pOwner;
  Flag m_Flags[kFlagCount];
};
