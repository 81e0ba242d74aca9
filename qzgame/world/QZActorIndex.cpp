#include "qzgame/world/QZActorIndex.h"

#include <algorithm>

#include "qzgame/actor/BaseActor.h"

namespace {

bool earlier(const QZActorIndex::Slot& a, const QZActorIndex::Slot& b) {
  return a.nOrder < b.nOrder;
}

}  // namespace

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

void QZActorIndex::add(BaseActor* pActor) {
  if (pActor == nullptr) return;
  const Slot slot{m_nNextOrder++, pActor};
  const uint32_t nCell = cellKey(pActor->getDestX(), pActor->getDestY());
  auto found = m_mEntries.find(pActor);
  if (found == m_mEntries.end()) {
    found = m_mEntries.emplace(pActor, Entry{pActor->getServerRecog(), nCell, {}}).first;
  }
  Entry& e = found->second;
  e.vOrders.push_back(slot.nOrder);
  m_mById[e.qwId].push_back(slot);
  // A second entry of an actor is filed under the cell of its first.
  for (SlotMap* pMap : {&m_mByCell, &m_mByBlock}) {
    const uint32_t nKey = pMap == &m_mByCell ? e.nCell : blockOf(e.nCell);
    auto it = pMap->find(nKey);
    if (it == pMap->end())
      it = pMap->emplace(nKey, std::vector<Slot>()).first;
    else if (it->second.empty())
      --m_nEmpty;
    insertSorted(it->second, slot);
  }
  ++m_nSlots;
}

bool QZActorIndex::remove(BaseActor* pActor) {
  auto found = m_mEntries.find(pActor);
  if (found == m_mEntries.end()) return false;
  Entry& e = found->second;
  const uint64_t nOrder = e.vOrders.front();
  auto byId = m_mById.find(e.qwId);
  if (byId != m_mById.end()) {
    eraseSlot(byId->second, nOrder);
    if (byId->second.empty()) m_mById.erase(byId);
  }
  for (SlotMap* pMap : {&m_mByCell, &m_mByBlock}) {
    auto it = pMap->find(pMap == &m_mByCell ? e.nCell : blockOf(e.nCell));
    if (it == pMap->end()) continue;
    eraseSlot(it->second, nOrder);
    if (it->second.empty()) ++m_nEmpty;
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
  for (SlotMap* pMap : {&m_mByCell, &m_mByBlock}) {
    const uint32_t nFrom = pMap == &m_mByCell ? nOld : blockOf(nOld);
    const uint32_t nTo = pMap == &m_mByCell ? nCell : blockOf(nCell);
    if (nFrom == nTo) continue;
    auto to = pMap->find(nTo);
    if (to == pMap->end())
      to = pMap->emplace(nTo, std::vector<Slot>()).first;
    else if (to->second.empty())
      --m_nEmpty;
    auto from = pMap->find(nFrom);  // after the emplace, which may rehash
    for (uint64_t nOrder : e.vOrders) {
      insertSorted(to->second, Slot{nOrder, pActor});
      if (from != pMap->end()) eraseSlot(from->second, nOrder);
    }
    if (from != pMap->end() && from->second.empty()) ++m_nEmpty;
  }
  becameEmpty();
}

void QZActorIndex::becameEmpty() {
  if (m_nEmpty <= 1024 + 2 * m_nSlots) return;
  for (SlotMap* pMap : {&m_mByCell, &m_mByBlock})
    for (auto it = pMap->begin(); it != pMap->end();)
      it = it->second.empty() ? pMap->erase(it) : std::next(it);
  m_nEmpty = 0;
}

void QZActorIndex::clear() {
  m_mEntries.clear();
  m_mById.clear();
  m_mByCell.clear();
  m_mByBlock.clear();
  m_nSlots = 0;
  m_nEmpty = 0;
}

BaseActor* QZActorIndex::findById(uint64_t qwId) const {
  auto it = m_mById.find(qwId);
  if (it == m_mById.end()) return nullptr;
  for (const Slot& s : it->second)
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
      auto it = m_mByBlock.find(uint32_t(bx) << 16 | uint32_t(by));
      if (it == m_mByBlock.end()) continue;
      for (const Slot& s : it->second) {
        const int64_t x = s.pActor->getDestX(), y = s.pActor->getDestY();
        if (x >= x0 && x <= x1 && y >= y0 && y <= y1) out.push_back(s);
      }
    }
  return true;
}

void QZActorIndex::sortByOrder(std::vector<Slot>& slots) {
  std::sort(slots.begin(), slots.end(), earlier);
}
