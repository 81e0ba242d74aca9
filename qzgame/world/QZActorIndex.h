#pragma once
// The world registry's actors by server id, by destination cell and by
// block of 16 x 16 cells, kept beside its list of actors so that a lookup
// answers without walking the list. Each entry of the list has a slot with
// its place in the list (nOrder: a later entry has a larger one); where
// several actors match, the lookups give the one of the smallest place,
// the first of the list, as a walk of the list finds it. The first actor
// of each cell and of each id is also kept where a lookup reads it at
// once: a grid of cells from (0, 0) as far as the actors stand (up to
// 2^18 cells; cells past it in the cell table's heads), and the id
// table's heads.
//
// The registry tells the index of every change of its list (add: appended,
// remove: the first entry of an actor taken out) and of every change of an
// actor's destination cell (moved). The disappeared and died flags are not
// indexed: the lookups that care read them from the actors. The index
// holds (retains) each actor it has entries of. Main thread only.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class BaseActor;

class QZActorIndex {
 public:
  struct Slot {
    uint64_t nOrder;
    BaseActor* pActor;
    uint32_t nCell;  // the actor's cell (cellKey), read without the actor
  };
  static constexpr int kBlockShift = 4;  // 16 x 16-cell blocks

  QZActorIndex() = default;
  QZActorIndex(const QZActorIndex&) = delete;
  QZActorIndex& operator=(const QZActorIndex&) = delete;

  // An entry of the actor appended to the list.
  void add(BaseActor* pActor);
  // The actor's first entry left the list; false when it has none.
  bool remove(BaseActor* pActor);
  // The actor's destination cell may have changed; nothing for an actor
  // without entries.
  void moved(BaseActor* pActor);
  void clear();

  // Entries, as many as the list holds.
  size_t size() const { return m_nSlots; }
  bool contains(const BaseActor* pActor) const {
    return m_mEntries.count(const_cast<BaseActor*>(pActor)) != 0;
  }

  // The actor of the first entry with the id, or null; findById passes
  // over disappeared ones.
  BaseActor* firstById(uint64_t qwId) const { return m_ById.first(qwId); }
  // The first entry with the id whose actor has not disappeared, or null.
  BaseActor* findById(uint64_t qwId) const;
  // The first entry with the id after the first whose actor has not
  // disappeared, or null.
  BaseActor* laterById(uint64_t qwId) const;
  // The actor of the first entry on the cell, or null.
  BaseActor* firstOnCell(uint16_t x, uint16_t y) const {
    if (x < m_nGridWidth && y < m_nGridHeight) return m_vGrid[size_t(y) * m_nGridWidth + x];
    return firstOffGrid(x, y);
  }
  // The entries on the cell in list order, or null when there are none.
  const std::vector<Slot>* onCell(uint16_t x, uint16_t y) const {
    const std::vector<Slot>* pSlots = m_ByCell.find(cellKey(x, y));
    return pSlots == nullptr || pSlots->empty() ? nullptr : pSlots;
  }
  // Appends the entries whose cell lies in x0..x1, y0..y1 (bounds inclusive,
  // cut to the 16-bit cells), in no particular order. False, and nothing
  // appended, when the box covers more than nMaxBlocks blocks: a walk of
  // the list is then the cheaper way.
  bool collect(int64_t x0, int64_t y0, int64_t x1, int64_t y1, size_t nMaxBlocks,
               std::vector<Slot>& out) const;
  // Into list order.
  static void sortByOrder(std::vector<Slot>& slots);

  static uint32_t cellKey(uint16_t x, uint16_t y) { return uint32_t(x) << 16 | y; }

 private:
  struct Entry {
    uint64_t qwId;
    uint32_t nCell;                 // the cell the slots are filed under
    std::vector<uint64_t> vOrders;  // the actor's places in the list, ascending
  };
  // Keys to lists of slots: open addressing with linear probing in a table
  // of a power-of-two size at most half full. A bucket's head (key and the
  // actor of its list's first slot) is apart from its list, so that the
  // lookups of a first actor read 16 bytes a bucket. A list that empties
  // keeps its key (the next actor there finds it) until dropEmpty.
  class SlotTable {
   public:
    // The actor of the key's first slot, or null.
    BaseActor* first(uint64_t qwKey) const {
      if (m_vHeads.empty()) return nullptr;
      for (size_t i = home(qwKey);; i = (i + 1) & (m_vHeads.size() - 1)) {
        const Head& h = m_vHeads[i];
        if (h.nFirst == 0) return nullptr;
        if (h.qwKey == qwKey) return reinterpret_cast<BaseActor*>(h.nFirst & ~kUsed);
      }
    }
    const std::vector<Slot>* find(uint64_t qwKey) const {
      const size_t i = bucketOf(qwKey);
      return i == kNone ? nullptr : &m_vLists[i];
    }
    std::vector<Slot>* find(uint64_t qwKey) {
      const size_t i = bucketOf(qwKey);
      return i == kNone ? nullptr : &m_vLists[i];
    }
    // The key's list, added empty when the key is new (*pbNew then true).
    // Lists found earlier may move.
    std::vector<Slot>& get(uint64_t qwKey, bool* pbNew);
    // The key's list changed: its head takes the actor of its first slot.
    void settle(uint64_t qwKey);
    // Calls f(key, list) for every list.
    template <class F>
    void forEach(F&& f) const {
      for (size_t i = 0; i < m_vHeads.size(); ++i)
        if (m_vHeads[i].nFirst != 0) f(m_vHeads[i].qwKey, m_vLists[i]);
    }
    void dropEmpty();
    void clear();

   private:
    static constexpr uintptr_t kUsed = 1;  // set in nFirst of a used bucket
    static constexpr size_t kNone = size_t(-1);
    struct Head {
      uint64_t qwKey;
      uintptr_t nFirst;  // the first slot's actor | kUsed; 0: an unused bucket
    };
    size_t home(uint64_t qwKey) const {
      return size_t((qwKey * 0x9E3779B97F4A7C15ull) >> m_nShift);
    }
    size_t bucketOf(uint64_t qwKey) const;
    void rehash(size_t nSize);

    std::vector<Head> m_vHeads;
    std::vector<std::vector<Slot>> m_vLists;  // beside m_vHeads, bucket by bucket
    int m_nShift = 64;
    size_t m_nUsed = 0;
  };

  static uint32_t blockOf(uint32_t nCell) {
    return (nCell >> (16 + kBlockShift)) << 16 | ((nCell & 0xFFFF) >> kBlockShift);
  }
  static void insertSorted(std::vector<Slot>& slots, const Slot& slot);
  static void eraseSlot(std::vector<Slot>& slots, uint64_t nOrder);
  // The key's list, counted out of the empty ones when it was one.
  std::vector<Slot>& listFor(SlotTable& table, uint64_t qwKey);
  // A list that just became empty: kept for the next actor there, until
  // too many empty ones pile up.
  void becameEmpty();
  // firstOnCell for a cell past the grid.
  BaseActor* firstOffGrid(uint16_t x, uint16_t y) const;
  // The cell's list changed: its head and its grid cell follow.
  void settleCell(uint32_t nCell);
  // The grid grown to take the cell in, when it stays within kGridCells.
  bool growGrid(uint32_t nCell);

  std::unordered_map<BaseActor*, Entry> m_mEntries;
  SlotTable m_ById;
  SlotTable m_ByCell;
  SlotTable m_ByBlock;
  // The actor of the first entry on each cell of the box from (0, 0) to
  // (m_nGridWidth - 1, m_nGridHeight - 1), row by row: the box grows to
  // take in the cells of the entries while it holds at most kGridCells
  // cells; cells past it are answered from m_ByCell.
  static constexpr size_t kGridCells = size_t(1) << 18;
  std::vector<BaseActor*> m_vGrid;
  uint32_t m_nGridWidth = 0;
  uint32_t m_nGridHeight = 0;
  uint64_t m_nNextOrder = 0;
  size_t m_nSlots = 0;
  size_t m_nEmpty = 0;  // empty lists kept in the three tables
};
