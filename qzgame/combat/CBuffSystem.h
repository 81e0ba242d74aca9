#pragma once
// One actor's buffs in the client simulation: timed effects that skill
// results and scripts hand to the actor by their row in the data table
// "buff". A buff of the same type and group as a listed one either extends
// it (a "timeoverlay" row of equal value) or replaces it. Once per second of
// world time every buff counts its wait down; when the wait runs out it
// takes effect (HP and MP by a fixed amount, a share of the maximum or from
// a pool, capped by a heal-limit buff of type 149) and loses a tick; buffs
// without ticks left leave the list. While listed, a buff changes one of
// seven actor attributes (types 49, 175, 161, 154, 29, 31, 53; applied once
// per buff, taken back once), sets state 9 (type 163) or 8 (type 117), shows
// its spell effect and tints the body by colour priority.
//
// Every step that changes HP reaches the scripts, which may append or remove
// buffs meanwhile: the walks over the list re-check their index at each
// step and hold the buff they work on. Main thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {
class Array;
}

class BaseActor;
class DSLData;
class QZDynamicBuff;

class CBuffSystem {
 public:
  struct tagBuffColorData {
    int32_t type;
    int32_t group;
    int32_t priority;
    uint32_t color;  // 0xRRGGBB
  };

  static constexpr uint32_t kCheckInterval = 1000;  // ms between ticks
  static constexpr int kMaxGroup = 254;

  // The owner is not retained.
  explicit CBuffSystem(BaseActor* pOwner);
  ~CBuffSystem();
  CBuffSystem(const CBuffSystem&) = delete;
  CBuffSystem& operator=(const CBuffSystem&) = delete;

  // ---- adding and ticking ----
  // The buff of row buffId (or the handed-in one, its fields filled by the
  // caller) appended, merged into a listed one, or none when refused.
  QZDynamicBuff* Append(int nBuffId, QZDynamicBuff* pBuff);
  void OnTimeCheck(uint32_t dwNow);
  void TakeEffect(QZDynamicBuff* pBuff);
  void OnBuffAppend(QZDynamicBuff* pBuff);
  void OnBuffRemoved(QZDynamicBuff* pBuff);
  void ChangeBuffValue(QZDynamicBuff* pBuff) { (void)pBuff; }
  bool CanAppendBuff(int nType) {
    (void)nType;
    return true;
  }

  // ---- removing ----
  // Marks the buffs of the type (and group, -1 any) expired; how many.
  int Remove(int nType, int nGroup);
  int RemoveGroupBuff(int nLowGroup, int nHighGroup);
  // Removes the last listed buff of the id at once.
  bool RemoveById(int nBuffId);
  // Removes every buff at once, each with its removal step.
  void Clear();
  // Marks the buffs whose row says "dieremove" expired.
  void OnDeadRemoveBuff();
  void ReduceBuffTime(QZDynamicBuff* pBuff, int nSeconds);
  // Lets go of the givers of every listed buff (the owner leaves the world:
  // two actors that buffed each other would keep each other alive).
  void ReleaseGivers();

  // ---- queries (expired buffs included unless said) ----
  QZDynamicBuff* GetBuff(int nType, int nGroup) const;
  QZDynamicBuff* GetBuffById(int nBuffId) const;
  QZDynamicBuff* GetFirstBuff(int nType) const;
  int32_t GetBuffRemainTimeById(int nBuffId) const;
  int32_t GetBuffRemainTime(int nType, int nGroup) const;
  // Active buffs only.
  bool ExistsByType(int nType, int nGroup) const;
  bool ExistsById(int nBuffId) const;
  bool ExistsByTypeAndId(unsigned short wType, int nGroup, int nBuffId) const;
  int BuffCount(int nType) const;
  int BuffCount(int nType, int nGroup) const;
  int Count() const;
  QZDynamicBuff* BuffAt(int nIndex) const;

  // ---- tint colours ----
  void AddBuffColor(int nType, int nGroup, int nPriority, uint32_t dwColor);
  // Erases the type's entries of the group (any group when below 0) and
  // shows the first remaining entry of the highest priority, or none.
  void RemoveBuffColor(int nType, int nGroup);
  void ClearAllColor();
  int GetShownColorIndex() const { return m_nColorIndex; }
  // The colour of the shown tint, 0 when none is shown.
  uint32_t GetShownColor() const {
    return m_nColorIndex >= 0 && m_nColorIndex < int(m_vColors.size())
               ? m_vColors[std::size_t(m_nColorIndex)].color
               : 0;
  }
  const std::vector<tagBuffColorData>& GetColors() const { return m_vColors; }

  BaseActor* getOwner() const { return m_pOwner; }
  uint32_t getNextCheckTime() const { return m_dwNextCheckTime; }

  // The row of a buff id in "buff" (1-based), or null.
  static DSLData* BuffRow(int nBuffId);

 private:
  void appendStep(QZDynamicBuff* pBuff, bool bNew);
  // Adds (nSign 1) or takes back (-1) the buff's attribute modifier.
  void changeAttribute(QZDynamicBuff* pBuff, int nSign);
  int32_t healLimit(int32_t nAmount) const;
  void expire(QZDynamicBuff* pBuff);
  // Takes the buff out of the list wherever it now stands.
  void unlist(QZDynamicBuff* pBuff);
  void applyColor(uint32_t dwColor);

  uint32_t m_dwNextCheckTime;
  BaseActor* m_pOwner;
  std::vector<tagBuffColorData> m_vColors;
  engine::Array* m_pBuffs;  // retained buffs, in order of appending
  int32_t m_nColorIndex;
  // The listed buffs whose attribute modifier is applied (each once).
  std::vector<QZDynamicBuff*> m_vModifying;
};
