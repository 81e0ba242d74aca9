/*
 * Files actors in three hash tables, by id, by cell and by block of cells, each list sorted by a
 * running order number. A grid of pointers mirrors the first actor of the cells it covers. The
 * entry kept per actor remembers the id, cell and order numbers it was filed under, so add, moved
 * and remove find the same lists again even after the actor itself has changed. Actor references
 * are released after the index has been made consistent, and emptied lists stay in place until
 * becameEmpty sweeps them.
 */
#include "qzgame/world/QZActorIndex.h"

#include <algorithm>
#include <utility>

#include "qzgame/actor/BaseActor.h"

namespace {

bool earlier(const QZActorIndex::Slot& a, const QZActorIndex::Slot& b) {
  return a.nOrder < b.nOrder;
}

constexpr size_t kFirstTable = 64;

}  // namespace

// ---- the tables ----

size_t QZActorIndex::SlotTable::bucketOf(uint64_t qwKey) const {
  // An unallocated table has no bucket to probe. Otherwise the loop ends because get keeps at
  // least half of the buckets free.
  if (m_vHeads.empty()) return kNone;
  for (size_t i = home(qwKey);; i = (i + 1) & (m_vHeads.size() - 1)) {
    const Head& h = m_vHeads[i];
    if (h.nFirst == 0) return kNone;
    if (h.qwKey == qwKey) return i;
  }
}

std::vector<QZActorIndex::Slot>& QZActorIndex::SlotTable::get(uint64_t qwKey, bool* pbNew) {
  *pbNew = false;
  // Counts the key about to come in, even if it turns out to be present. With 64 buckets and 32
  // used, 33 * 2 exceeds 64 and the table grows to 128.
  if ((m_nUsed + 1) * 2 > m_vHeads.size()) rehash(std::max(kFirstTable, m_vHeads.size() * 2));
  for (size_t i = home(qwKey);; i = (i + 1) & (m_vHeads.size() - 1)) {
    Head& h = m_vHeads[i];
    if (h.nFirst != 0 && h.qwKey == qwKey) return m_vLists[i];
    if (h.nFirst == 0) {
      // Marks the bucket occupied while its list is still empty, so that probes for other keys
      // pass over it instead of stopping.
      h.nFirst = kUsed;
      h.qwKey = qwKey;
      ++m_nUsed;
      *pbNew = true;
      return m_vLists[i];
    }
  }
}

// Refreshes the head's copy of the front actor, so it must follow a change to an id or cell list.
// The kUsed bit keeps the bucket occupied when the list is empty. Block lists go without it, as
// collect reads the lists themselves.
void QZActorIndex::SlotTable::settle(uint64_t qwKey) {
  const size_t i = bucketOf(qwKey);
  if (i == kNone) return;
  const std::vector<Slot>& slots = m_vLists[i];
  m_vHeads[i].nFirst =
      (slots.empty() ? 0 : reinterpret_cast<uintptr_t>(slots.front().pActor)) | kUsed;
}

// The size must be a power of two, since probing wraps with a mask. List references obtained
// earlier do not survive this call.
void QZActorIndex::SlotTable::rehash(size_t nSize) {
  std::vector<Head> oldHeads(nSize, Head{0, 0});
  std::vector<std::vector<Slot>> oldLists(nSize);
  oldHeads.swap(m_vHeads);  // the new buckets in place, the old ones aside
  oldLists.swap(m_vLists);
  m_nShift = 64;
  // Leaves 64 minus the base-2 logarithm of the size: 64 buckets give 58.
  for (size_t n = nSize; n > 1; n >>= 1) --m_nShift;
  m_nUsed = 0;
  for (size_t k = 0; k < oldHeads.size(); ++k) {
    if (oldHeads[k].nFirst == 0) continue;
    size_t i = home(oldHeads[k].qwKey);
    while (m_vHeads[i].nFirst != 0) i = (i + 1) & (nSize - 1);
    m_vHeads[i] = oldHeads[k];
    m_vLists[i].swap(oldLists[k]);
    ++m_nUsed;
  }
}

void QZActorIndex::SlotTable::dropEmpty() {
  size_t nKept = 0;
  for (size_t i = 0; i < m_vHeads.size(); ++i) {
    // Freeing a bucket alone would cut the probe chains running through it, so the rehash below
    // has to follow.
    if (m_vHeads[i].nFirst != 0 && m_vLists[i].empty()) m_vHeads[i].nFirst = 0;  // dropped
    if (m_vHeads[i].nFirst != 0) ++nKept;
  }
  // Keeps room for one more key without growing at once: 40 kept keys need 82 buckets and get 128.
  size_t nSize = kFirstTable;
  while (nSize < nKept * 2 + 2) nSize *= 2;
  rehash(nSize);
}

void QZActorIndex::SlotTable::clear() {
  m_vHeads.clear();
  m_vLists.clear();
  m_nShift = 64;
  m_nUsed = 0;
}

// ---- the index ----

void QZActorIndex::insertSorted(std::vector<Slot>& slots, const Slot& slot) {
  // Mostly a newcomer, the latest of all: appended.
  if (slots.empty() || slots.back().nOrder < slot.nOrder) {
    slots.push_back(slot);
    return;
  }
  slots.insert(std::upper_bound(slots.begin(), slots.end(), slot, earlier), slot);
}

// Goes by order number rather than actor, because an actor added twice has two slots in the same
// list.
void QZActorIndex::eraseSlot(std::vector<Slot>& slots, uint64_t nOrder) {
  for (auto it = slots.begin(); it != slots.end(); ++it)
    if (it->nOrder == nOrder) {
      slots.erase(it);
      return;
    }
}

// Reusing an emptied list takes it off the m_nEmpty count; a new key was never on it. The caller
// must insert a slot next, or the count goes wrong.
std::vector<QZActorIndex::Slot>& QZActorIndex::listFor(SlotTable& table, uint64_t qwKey) {
  bool bNew = false;
  std::vector<Slot>& slots = table.get(qwKey, &bNew);
  if (!bNew && slots.empty()) --m_nEmpty;
  return slots;
}

void QZActorIndex::add(BaseActor* pActor) {
  if (pActor == nullptr) return;
  const uint32_t nCell = cellKey(pActor->getDestX(), pActor->getDestY());
  auto found = m_mEntries.find(pActor);
  if (found == m_mEntries.end()) {
    found = m_mEntries.emplace(pActor, Entry{pActor->getServerRecog(), nCell, {}}).first;
    // One reference per actor, however often it is added; the remove that takes its last slot
    // gives it back.
    pActor->retain();
  }
  Entry& e = found->second;
  const Slot slot{m_nNextOrder++, pActor, e.nCell};
  e.vOrders.push_back(slot.nOrder);
  // A second entry of an actor is filed under the cell of its first.
  insertSorted(listFor(m_ById, e.qwId), slot);
  m_ById.settle(e.qwId);
  insertSorted(listFor(m_ByCell, e.nCell), slot);
  settleCell(e.nCell);
  insertSorted(listFor(m_ByBlock, blockOf(e.nCell)), slot);
  ++m_nSlots;
}

bool QZActorIndex::remove(BaseActor* pActor) {
  auto found = m_mEntries.find(pActor);
  if (found == m_mEntries.end()) return false;
  Entry& e = found->second;
  // Takes the oldest slot alone, so an actor added twice needs two calls to leave the index.
  const uint64_t nOrder = e.vOrders.front();
  const std::pair<SlotTable*, uint64_t> lists[] = {
      {&m_ById, e.qwId}, {&m_ByCell, e.nCell}, {&m_ByBlock, blockOf(e.nCell)}};
  for (const auto& l : lists) {
    std::vector<Slot>* pSlots = l.first->find(l.second);
    if (pSlots == nullptr || pSlots->empty()) continue;
    eraseSlot(*pSlots, nOrder);
    if (pSlots->empty()) ++m_nEmpty;
  }
  m_ById.settle(e.qwId);
  settleCell(e.nCell);
  e.vOrders.erase(e.vOrders.begin());
  // Read before the erase below, which destroys the entry that e refers to.
  const bool bLast = e.vOrders.empty();
  if (bLast) m_mEntries.erase(found);
  --m_nSlots;
  becameEmpty();
  if (bLast) pActor->release();  // the index whole again first
  return true;
}

// Refiles an actor after its destination has changed. Its order numbers stay, so in the new cell
// it ranks by when it was added, not by when it arrived.
void QZActorIndex::moved(BaseActor* pActor) {
  auto found = m_mEntries.find(pActor);
  if (found == m_mEntries.end()) return;
  Entry& e = found->second;
  const uint32_t nCell = cellKey(pActor->getDestX(), pActor->getDestY());
  if (nCell == e.nCell) return;
  const uint32_t nOld = e.nCell;
  e.nCell = nCell;
  if (std::vector<Slot>* pSlots = m_ById.find(e.qwId))
    for (Slot& slot : *pSlots)
      if (slot.pActor == pActor) slot.nCell = nCell;
  for (SlotTable* pTable : {&m_ByCell, &m_ByBlock}) {
    const uint32_t nFrom = pTable == &m_ByCell ? nOld : blockOf(nOld);
    const uint32_t nTo = pTable == &m_ByCell ? nCell : blockOf(nCell);
    if (nFrom == nTo) {
      // The same block: its slots take the new cell.
      if (std::vector<Slot>* pSlots = pTable->find(nTo))
        for (Slot& slot : *pSlots)
          if (slot.pActor == pActor) slot.nCell = nCell;
      continue;
    }
    std::vector<Slot>& to = listFor(*pTable, nTo);
    std::vector<Slot>* pFrom = pTable->find(nFrom);  // after the get, which may move lists
    for (uint64_t nOrder : e.vOrders) {
      insertSorted(to, Slot{nOrder, pActor, nCell});
      if (pFrom != nullptr) eraseSlot(*pFrom, nOrder);
    }
    if (pFrom != nullptr && pFrom->empty()) ++m_nEmpty;
  }
  settleCell(nOld);
  settleCell(nCell);
  becameEmpty();
}

void QZActorIndex::becameEmpty() {
  // With 100 slots the sweep waits for more than 1224 empty lists, which spreads its cost. It
  // moves lists, so callers run it after their last use of a list reference.
  if (m_nEmpty <= 1024 + 2 * m_nSlots) return;
  m_ById.dropEmpty();
  m_ByCell.dropEmpty();
  m_ByBlock.dropEmpty();
  m_nEmpty = 0;
}

void QZActorIndex::settleCell(uint32_t nCell) {
  m_ByCell.settle(nCell);
  // The key holds x in the upper 16 bits and y in the lower: 0x00050007 is cell (5, 7).
  const uint32_t x = nCell >> 16, y = nCell & 0xFFFF;
  BaseActor* pFirst = m_ByCell.first(nCell);
  // An empty cell beyond the grid needs no pointer, so the grid grows just for a cell with an
  // actor.
  if ((x >= m_nGridWidth || y >= m_nGridHeight) && (pFirst == nullptr || !growGrid(nCell))) return;
  m_vGrid[size_t(y) * m_nGridWidth + x] = pFirst;
}

bool QZActorIndex::growGrid(uint32_t nCell) {
  // Rounds up to a multiple of 64, at most 65536. A grid 64 wide that must take x = 64 needs 128
  // and, if kGridCells allows, gets 192.
  auto in64 = [](size_t n) { return std::min<size_t>((n + 63) & ~size_t(63), 0x10000); };
  const size_t x = nCell >> 16, y = nCell & 0xFFFF;
  size_t nWidth = std::max<size_t>(m_nGridWidth, in64(x + 1));
  size_t nHeight = std::max<size_t>(m_nGridHeight, in64(y + 1));
  if (nWidth * nHeight > kGridCells) return false;  // m_ByCell answers for the cell
  // A side that grows takes half as much again, room for the next ones.
  if (nWidth > m_nGridWidth && in64(nWidth * 3 / 2) * nHeight <= kGridCells)
    nWidth = in64(nWidth * 3 / 2);
  if (nHeight > m_nGridHeight && nWidth * in64(nHeight * 3 / 2) <= kGridCells)
    nHeight = in64(nHeight * 3 / 2);
  m_nGridWidth = uint32_t(nWidth);
  m_nGridHeight = uint32_t(nHeight);
  // A new width shifts the index of existing cells, so the grid is refilled from the cell table
  // instead of copied.
  m_vGrid.assign(nWidth * nHeight, nullptr);
  m_ByCell.forEach([this](uint64_t qwKey, const std::vector<Slot>& slots) {
    const uint32_t cx = uint32_t(qwKey >> 16), cy = uint32_t(qwKey & 0xFFFF);
    if (!slots.empty() && cx < m_nGridWidth && cy < m_nGridHeight)
      m_vGrid[size_t(cy) * m_nGridWidth + cx] = slots.front().pActor;
  });
  return true;
}

void QZActorIndex::clear() {
  // Released once the index is empty: an actor that ends here may still
  // reach it.
  std::unordered_map<BaseActor*, Entry> held;
  held.swap(m_mEntries);
  m_ById.clear();
  m_ByCell.clear();
  m_ByBlock.clear();
  m_vGrid.clear();
  m_nGridWidth = 0;
  m_nGridHeight = 0;
  m_nSlots = 0;
  m_nEmpty = 0;
  for (const auto& e : held) e.first->release();
}

BaseActor* QZActorIndex::findById(uint64_t qwId) const {
  BaseActor* pFirst = m_ById.first(qwId);
  return pFirst == nullptr || !pFirst->isDisappeared() ? pFirst : laterById(qwId);
}

// Unlike findById, this does not skip an actor that reports itself disappeared.
BaseActor* QZActorIndex::firstOffGrid(uint16_t x, uint16_t y) const {
  return m_ByCell.first(cellKey(x, y));
}

BaseActor* QZActorIndex::laterById(uint64_t qwId) const {
  const std::vector<Slot>* pSlots = m_ById.find(qwId);
  if (pSlots == nullptr) return nullptr;
  // Starts at 1 because findById has already turned down the front slot.
  for (size_t i = 1; i < pSlots->size(); ++i)
    if (!(*pSlots)[i].pActor->isDisappeared()) return (*pSlots)[i].pActor;
  return nullptr;
}

bool QZActorIndex::collect(int64_t x0, int64_t y0, int64_t x1, int64_t y1, size_t nMaxBlocks,
                           std::vector<Slot>& out) const {
  x0 = std::max<int64_t>(x0, 0);
  y0 = std::max<int64_t>(y0, 0);
  x1 = std::min<int64_t>(x1, 0xFFFF);
  y1 = std::min<int64_t>(y1, 0xFFFF);
  if (x0 > x1 || y0 > y1) return true;
  const int64_t bx0 = x0 >> kBlockShift, bx1 = x1 >> kBlockShift;
  const int64_t by0 = y0 >> kBlockShift, by1 = y1 >> kBlockShift;
  // Refuses before anything is appended, so on false the caller's list is unchanged. Blocks 2 to 4
  // by 1 to 2 count as 6.
  if (uint64_t(bx1 - bx0 + 1) * uint64_t(by1 - by0 + 1) > nMaxBlocks) return false;
  for (int64_t bx = bx0; bx <= bx1; ++bx)
    for (int64_t by = by0; by <= by1; ++by) {
      const std::vector<Slot>* pSlots = m_ByBlock.find(uint64_t(bx) << 16 | uint64_t(by));
      if (pSlots == nullptr) continue;
      for (const Slot& s : *pSlots) {
        const int64_t x = s.nCell >> 16, y = s.nCell & 0xFFFF;
        // Blocks at the rim reach beyond the rectangle, so cells are tested one by one, with both
        // bounds included.
        if (x >= x0 && x <= x1 && y >= y0 && y <= y1) out.push_back(s);
      }
    }
  return true;
}

// Needed after collect when order matters: it appends block by block, so slots are in order within
// a block but not across blocks.
void QZActorIndex::sortByOrder(std::vector<Slot>& slots) {
  std::sort(slots.begin(), slots.end(), earlier);
}
