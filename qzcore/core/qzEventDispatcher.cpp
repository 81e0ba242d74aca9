/*
 * Queues events from many threads and hands them to registered handlers on one. A push finds the
 * definition by id or name, turns the arguments into strings and appends the event to the list its
 * definition selects; processAllEvents later takes events off and calls the handlers stored in
 * that definition. The mutex guards the two maps and two queues, but not the handler lists, the
 * dispatch depth or the compaction list, which stay with the main thread. Tables must be
 * registered before events are posted or handlers added, since unknown keys are ignored.
 */
#include "qzcore/core/qzEventDispatcher.h"

#include <algorithm>
#include <cstdio>

#include "common/base/QZAutoLock.h"
#include "qzcore/core/qzCoreApp.h"
#include "qzcore/core/qzTimeSystem.h"

// Not const, because each row also holds its event's handler list. The third value picks the
// queue: the rows with 1 are throttled, the rows with 0 immediate.
EVENT_DEFINE g_CoreEventTable[] = {
    {QZ_LOCAL_POSCHANGED, "QZ_LOCAL_POSCHANGED", 0, {}, false},
    {QZ_MDP_LOAD_COMPLETE, "QZ_MDP_LOAD_COMPLETE", 0, {}, false},
    {QZ_SELECT_ACTOR_CHANGE, "QZ_SELECT_ACTOR_CHANGE", 1, {}, false},
    {QZ_MAP_NEED_LOAD, "QZ_MAP_NEED_LOAD", 1, {}, false},
    {QZ_MAP_LOAD_COMPLETE, "QZ_MAP_LOAD_COMPLETE", 1, {}, false},
    {QZ_SOCKET_STATE_CHANGE, "QZ_SOCKET_STATE_CHANGE", 0, {}, false},
    {QZ_PARSE_MANIFEST_STATE, "QZ_PARSE_MANIFEST_STATE", 0, {}, false},
    {QZ_ASSET_PRELOAD_STATE, "QZ_ASSET_PRELOAD_STATE", 0, {}, false},
};
const int g_nCoreEventTableCount = sizeof(g_CoreEventTable) / sizeof(g_CoreEventTable[0]);

QZEventDispatcher theQZEventDispatcher;

namespace {

// Building a std::string straight from a null pointer is undefined, hence the test.
std::string text(const char* s) {
  return s ? std::string(s) : std::string();
}

std::string number(int n) {
  char buf[32];
  snprintf(buf, sizeof(buf), "%d", n);
  return buf;
}

// Handlers receive six decimals: 1.5f arrives as "1.500000".
std::string number(float f) {
  char buf[32];
  snprintf(buf, sizeof(buf), "%f", static_cast<double>(f));
  return buf;
}

// The frame count of the application's time system; 0 without one.
uint32_t frameCount() {
  if (g_pCoreApp == nullptr) return 0;
  QZTimeSystem* pTime = g_pCoreApp->getTimeSystem();
  return pTime ? pTime->getTickCount() : 0;
}

}  // namespace

QZEventDispatcher::QZEventDispatcher() : m_nLastThrottledTick(0), m_nDispatchDepth(0) {}

QZEventDispatcher::~QZEventDispatcher() {}

void QZEventDispatcher::initial(EVENT_DEFINE* pTable, int nCount) {
  m_nLastThrottledTick = 0;
  // The core table goes in first, so a row of the caller's table with the same id or name takes
  // over that key.
  registerEventTable(g_CoreEventTable, g_nCoreEventTableCount);
  registerEventTable(pTable, nCount);
}

void QZEventDispatcher::registerEventTable(EVENT_DEFINE* pTable, int nCount) {
  if (pTable == nullptr || nCount <= 0) return;
  QZAutoLock lock(&m_lock);
  for (int i = 0; i < nCount; ++i) {
    EVENT_DEFINE* pDefine = &pTable[i];
    // The maps keep pointers into the caller's table, so the table must outlive the bus and must
    // not move. Registering a key again redirects it to the new row; handlers already added stay
    // with the old one.
    m_mapName[text(pDefine->m_szName)] = pDefine;
    m_mapID[pDefine->m_nID] = pDefine;
  }
}

// The lock covers only the lookup. The pointer stays usable afterwards because it refers to the
// table row, not to the map node.
EVENT_DEFINE* QZEventDispatcher::findDefine(uint32_t nID) {
  QZAutoLock lock(&m_lock);
  auto it = m_mapID.find(nID);
  return it == m_mapID.end() ? nullptr : it->second;
}

EVENT_DEFINE* QZEventDispatcher::findDefine(const std::string& szName) {
  QZAutoLock lock(&m_lock);
  auto it = m_mapName.find(szName);
  return it == m_mapName.end() ? nullptr : it->second;
}

void QZEventDispatcher::post(EVENT_DEFINE* pDefine, std::vector<std::string>&& vArgs) {
  if (pDefine == nullptr) return;
  EVENT event;
  event.m_pDefine = pDefine;
  event.m_vArgs = std::move(vArgs);
  // The event is assembled before the lock is taken, so other posting threads wait only for the
  // list insertion.
  QZAutoLock lock(&m_lock);
  _pushEvent(std::move(event));
}

void QZEventDispatcher::_pushEvent(EVENT&& event) {
  if (event.m_pDefine == nullptr) return;
  if (event.m_pDefine->m_nThrottled == 0)
    m_listImmediate.push_back(std::move(event));
  else
    m_listThrottled.push_back(std::move(event));
}

// Posting: look the key up first, so unknown events cost no formatting.
#define QZ_POST(key, ...)                                 \
  do {                                                    \
    EVENT_DEFINE* pDefine = findDefine(key);              \
    if (pDefine != nullptr) post(pDefine, {__VA_ARGS__}); \
  } while (0)

// With no further arguments the macro passes an empty list, so handlers see an event whose m_vArgs
// is empty.
void QZEventDispatcher::pushEvent(uint32_t nID) {
  QZ_POST(nID);
}
// For example, pushEvent(QZ_PARSE_MANIFEST_STATE, 2) queues an event with the single argument "2"
// on the immediate list.
void QZEventDispatcher::pushEvent(uint32_t nID, int n) {
  QZ_POST(nID, number(n));
}
void QZEventDispatcher::pushEvent(uint32_t nID, float f) {
  QZ_POST(nID, number(f));
}
void QZEventDispatcher::pushEvent(uint32_t nID, const char* s) {
  QZ_POST(nID, text(s));
}
void QZEventDispatcher::pushEvent(uint32_t nID, const char* s1, const char* s2) {
  QZ_POST(nID, text(s1), text(s2));
}
void QZEventDispatcher::pushEvent(uint32_t nID, const char* s1, const char* s2, int n) {
  QZ_POST(nID, text(s1), text(s2), number(n));
}
void QZEventDispatcher::pushEvent(uint32_t nID, int n1, int n2) {
  QZ_POST(nID, number(n1), number(n2));
}
void QZEventDispatcher::pushEvent(uint32_t nID, int n1, int n2, int n3) {
  QZ_POST(nID, number(n1), number(n2), number(n3));
}
void QZEventDispatcher::pushEvent(uint32_t nID, const char* s1, const char* s2, int n1, int n2) {
  QZ_POST(nID, text(s1), text(s2), number(n1), number(n2));
}
void QZEventDispatcher::pushEvent(uint32_t nID, const char* s1, const char* s2, const char* s3) {
  QZ_POST(nID, text(s1), text(s2), text(s3));
}
void QZEventDispatcher::pushEvent(uint32_t nID, const std::vector<std::string>& vArgs) {
  EVENT_DEFINE* pDefine = findDefine(nID);
  // The caller's vector is copied only once the definition is known, and the copy is then moved
  // into the event.
  if (pDefine != nullptr) post(pDefine, std::vector<std::string>(vArgs));
}

void QZEventDispatcher::pushEvent(const std::string& szName) {
  QZ_POST(szName);
}
void QZEventDispatcher::pushEvent(const std::string& szName, int n) {
  QZ_POST(szName, number(n));
}
void QZEventDispatcher::pushEvent(const std::string& szName, float f) {
  QZ_POST(szName, number(f));
}
void QZEventDispatcher::pushEvent(const std::string& szName, const char* s) {
  QZ_POST(szName, text(s));
}
void QZEventDispatcher::pushEvent(const std::string& szName, const char* s1, const char* s2) {
  QZ_POST(szName, text(s1), text(s2));
}
void QZEventDispatcher::pushEvent(const std::string& szName, const char* s1, const char* s2,
                                  int n) {
  QZ_POST(szName, text(s1), text(s2), number(n));
}
// For example, ("QZ_MAP_NEED_LOAD", 3, 4) finds row 3 of the core table and queues the arguments
// "3" and "4" on the throttled list.
void QZEventDispatcher::pushEvent(const std::string& szName, int n1, int n2) {
  QZ_POST(szName, number(n1), number(n2));
}
void QZEventDispatcher::pushEvent(const std::string& szName, const char* s1, const char* s2, int n1,
                                  int n2) {
  QZ_POST(szName, text(s1), text(s2), number(n1), number(n2));
}
void QZEventDispatcher::pushEvent(const std::string& szName,
                                  const std::vector<std::string>& vArgs) {
  EVENT_DEFINE* pDefine = findDefine(szName);
  if (pDefine != nullptr) post(pDefine, std::vector<std::string>(vArgs));
}

#undef QZ_POST

void QZEventDispatcher::addHandler(EVENT_DEFINE* pDefine, EVENT_HANDLER pfn, void* pUserData) {
  if (pDefine == nullptr || pfn == nullptr) return;
  // No lock is taken here, so this must stay on the main thread. During a dispatch the append may
  // reallocate the very list being walked, which _processEvent allows for.
  pDefine->m_vHandlers.emplace_back(pfn, pUserData);
}

void QZEventDispatcher::removeHandler(EVENT_DEFINE* pDefine, EVENT_HANDLER pfn, void* pUserData) {
  if (pDefine == nullptr || pfn == nullptr) return;
  std::vector<EVENT_HANDLER_PAIR>& v = pDefine->m_vHandlers;
  // The depth counts dispatches of any event, so even a list nobody is walking is treated this
  // way. Erasing at once would shift later entries under a running index and make it skip a
  // handler.
  if (m_nDispatchDepth > 0) {
    // A dispatch is walking some list: null the pairs, drop them afterwards.
    bool bFound = false;
    for (EVENT_HANDLER_PAIR& pair : v) {
      if (pair.first == pfn && pair.second == pUserData) {
        pair.first = nullptr;
        bFound = true;
      }
    }
    // The flag keeps a definition from entering m_vCompact twice when several of its handlers are
    // removed in one dispatch.
    if (bFound && !pDefine->m_bCompact) {
      pDefine->m_bCompact = true;
      m_vCompact.push_back(pDefine);
    }
    return;
  }
  // Outside a dispatch the matching pairs can go at once, and all duplicates go together.
  v.erase(std::remove(v.begin(), v.end(), EVENT_HANDLER_PAIR(pfn, pUserData)), v.end());
}

void QZEventDispatcher::registerEventHandler(uint32_t nID, EVENT_HANDLER pfn, void* pUserData) {
  // An unknown id yields a null definition, which addHandler ignores, so a registration made
  // before its table is registered is lost.
  if (pfn != nullptr) addHandler(findDefine(nID), pfn, pUserData);
}

void QZEventDispatcher::registerEventHandler(const std::string& szName, EVENT_HANDLER pfn,
                                             void* pUserData) {
  if (pfn != nullptr) addHandler(findDefine(szName), pfn, pUserData);
}

void QZEventDispatcher::unregisterEventHandler(uint32_t nID, EVENT_HANDLER pfn, void* pUserData) {
  if (pfn != nullptr) removeHandler(findDefine(nID), pfn, pUserData);
}

void QZEventDispatcher::unregisterEventHandler(const std::string& szName, EVENT_HANDLER pfn,
                                               void* pUserData) {
  if (pfn != nullptr) removeHandler(findDefine(szName), pfn, pUserData);
}

void QZEventDispatcher::_processEvent(const EVENT& event) {
  EVENT_DEFINE* pDefine = event.m_pDefine;
  // An event without handlers is still used up: it has already left its queue and is not kept for
  // handlers registered later.
  if (pDefine == nullptr || pDefine->m_vHandlers.empty()) return;

  ++m_nDispatchDepth;
  // Handlers registered during this dispatch run from the next one on.
  const size_t nCount = pDefine->m_vHandlers.size();
  // With three handlers at the start, a fourth added by the first one is not reached, because the
  // walk ends at index 2.
  for (size_t i = 0; i < nCount && i < pDefine->m_vHandlers.size(); ++i) {
    // Copied, not referenced: the handler may register another one and so move the vector's
    // storage. A null function marks a pair unregistered earlier in this dispatch or an enclosing
    // one.
    EVENT_HANDLER_PAIR pair = pDefine->m_vHandlers[i];
    if (pair.first != nullptr) pair.first(&event, pair.second);
  }
  --m_nDispatchDepth;

  // Only the outermost dispatch drops nulled pairs. When a handler itself calls processAllEvents,
  // the inner dispatch ends at depth 1 and leaves the lists alone, since the outer walk still uses
  // its index.
  if (m_nDispatchDepth == 0 && !m_vCompact.empty()) {
    for (EVENT_DEFINE* pDirty : m_vCompact) {
      std::vector<EVENT_HANDLER_PAIR>& v = pDirty->m_vHandlers;
      v.erase(std::remove_if(v.begin(), v.end(),
                             [](const EVENT_HANDLER_PAIR& p) { return p.first == nullptr; }),
              v.end());
      pDirty->m_bCompact = false;
    }
    m_vCompact.clear();
  }
}

// Takes a single event and releases the lock on return, so no handler runs with the mutex held and
// handlers can post freely.
bool QZEventDispatcher::popFront(std::list<EVENT>& queue, EVENT& out) {
  QZAutoLock lock(&m_lock);
  if (queue.empty()) return false;
  out = std::move(queue.front());
  queue.pop_front();
  return true;
}

void QZEventDispatcher::processAllEvents() {
  bool bThrottled;
  {
    // The inner block frees the lock before popFront takes it again.
    QZAutoLock lock(&m_lock);
    bThrottled = !m_listThrottled.empty();
  }
  if (bThrottled) {
    uint32_t nTick = frameCount();
    // After a throttled event at frame 10, the next can leave at frame 12 at the earliest; until
    // then the list just grows or waits.
    if (QZTimeSystem::calcTimeSpan(m_nLastThrottledTick, nTick) >= 2) {
      // Stored before the dispatch, so a handler that calls processAllEvents cannot release a
      // second throttled event in the same frame.
      m_nLastThrottledTick = nTick;
      EVENT event;
      if (popFront(m_listThrottled, event)) _processEvent(event);
    }
  }

  // Runs after the throttled event, so immediate events posted by its handlers go out in this same
  // call. So do those posted by immediate handlers, as the queue is checked again after each
  // event.
  EVENT event;
  while (popFront(m_listImmediate, event)) _processEvent(event);
}

size_t QZEventDispatcher::getQueuedCount() {
  // Both sizes are read under one lock, so the sum describes a single moment even while other
  // threads post.
  QZAutoLock lock(&m_lock);
  return m_listImmediate.size() + m_listThrottled.size();
}
