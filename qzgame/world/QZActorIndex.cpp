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

std::vector<QZActorIndex::Slot>& QZActorIndex::SlotTable::get(uint64_t qwKey, bool* pbNew) {
  *pbNew = false;
  if ((m_nUsed + 1) * 2 > m_vBuckets.size()) rehash(std::max(kFirstTable, m_vBuckets.size() * 2));
  for (size_t i = home(qwKey);; i = (i + 1) & (m_vBuckets.size() - 1)) {
    Bucket& b = m_vBuckets[i];
    if (b.bUsed && b.qwKey == qwKey) return b.vSlots;
    if (!b.bUsed) {
      b.bUsed = true;
      b.qwKey = qwKey;
      ++m_nUsed;
      *pbNew = true;
      return b.vSlots;
    }
  }
}

void QZActorIndex::SlotTable::rehash(size_t nSize) {
  std::vector<Bucket> old;
  old.swap(m_vBuckets);
  m_vBuckets.resize(nSize);
  m_nShift = 64;
  for (size_t n = nSize; n > 1; n >>= 1) --m_nShift;
  m_nUsed = 0;
  for (Bucket& b : old) {
    if (!b.bUsed) continue;
    size_t i = home(b.qwKey);
    while (m_vBuckets[i].bUsed) i = (i + 1) & (nSize - 1);
    m_vBuckets[i].bUsed = true;
    m_vBuckets[i].qwKey = b.qwKey;
    m_vBuckets[i].vSlots.swap(b.vSlots);
    ++m_nUsed;
  }
}

void QZActorIndex::SlotTable::dropEmpty() {
  size_t nKept = 0;
  for (Bucket& b : m_vBuckets) {
    if (b.bUsed && b.vSlots.empty()) b.bUsed = false;  // dropped by the rehash
    if (b.bUsed) ++nKept;
  }
  size_t nSize = kFirstTable;
  while (nSize < nKept * 2 + 2) nSize *= 2;
  rehash(nSize);
}

void QZActorIndex::SlotTable::clear() {
  m_vBuckets.clear();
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

void QZActorIndex::eraseSlot(std::vector<Slot>& slots, uint64_t nOrder) {
  for (auto it = slots.begin(); it != slots.end(); ++it)
    if (it->nOrder == nOrder) {
      slots.erase(it);
      return;
    }
}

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
  }
  Entry& e = found->second;
  const Slot slot{m_nNextOrder++, pActor, e.nCell};
  e.vOrders.push_back(slot.nOrder);
  // A second entry of an actor is filed under the cell of its first.
  insertSorted(listFor(m_ById, e.qwId), slot);
  insertSorted(listFor(m_ByCell, e.nCell), slot);
  insertSorted(listFor(m_ByBlock, blockOf(e.nCell)), slot);
  ++m_nSlots;
}

bool QZActorIndex::remove(BaseActor* pActor) {
  auto found = m_mEntries.find(pActor);
  if (found == m_mEntries.end()) return false;
  Entry& e = found->second;
  const uint64_t nOrder = e.vOrders.front();
  const std::pair<SlotTable*, uint64_t> lists[] = {
      {&m_ById, e.qwId}, {&m_ByCell, e.nCell}, {&m_ByBlock, blockOf(e.nCell)}};
  for (const auto& l : lists) {
    std::vector<Slot>* pSlots = l.first->find(l.second);
    if (pSlots == nullptr || pSlots->empty()) continue;
    eraseSlot(*pSlots, nOrder);
    if (pSlots->empty()) ++m_nEmpty;
  }
  e.vOrders.erase(e.vOrders.begin());
  if (e.vOrders.empty()) m_mEntries.erase(found);
  --m_nSlots;
  becameEmpty();
  return true;
}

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
  becameEmpty();
}

void QZActorIndex::becameEmpty() {
  if (m_nEmpty <= 1024 + 2 * m_nSlots) return;
  m_ById.dropEmpty();
  m_ByCell.dropEmpty();
  m_ByBlock.dropEmpty();
  m_nEmpty = 0;
}

void QZActorIndex::clear() {
  m_mEntries.clear();
  m_ById.clear();
  m_ByCell.clear();
  m_ByBlock.clear();
  m_nSlots = 0;
  m_nEmpty = 0;
}

BaseActor* QZActorIndex::findById(uint64_t qwId) const {
  const std::vector<Slot>* pSlots = m_ById.find(qwId);
  if (pSlots == nullptr) return nullptr;
  for (const Slot& s : *pSlots)
    if (!s.pActor->isDisappeared()) return s.pActor;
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
  if (uint64_t(bx1 - bx0 + 1) * uint64_t(by1 - by0 + 1) > nMaxBlocks) return false;
  for (int64_t bx = bx0; bx <= bx1; ++bx)
    for (int64_t by = by0; by <= by1; ++by) {
      const std::vector<Slot>* pSlots = m_ByBlock.find(uint64_t(bx) << 16 | uint64_t(by));
      if (pSlots == nullptr) continue;
      for (const Slot& s : *pSlots) {
        const int64_t x = s.nCell >> 16, y = s.nCell & 0xFFFF;
        if (x >= x0 && x <= x1 && y >= y0 && y <= y1) out.push_back(s);
      }
    }
  return true;
}

void QZActorIndex::sortByOrder(std::vector<Slot>& slots) {
  std::sort(slots.begin(), slots.end(), earlier);
}
