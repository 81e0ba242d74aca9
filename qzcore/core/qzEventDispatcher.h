#ifndef QZCORE_CORE_QZEVENTDISPATCHER_H
#define QZCORE_CORE_QZEVENTDISPATCHER_H

// The event bus: notifications posted from any thread, dispatched on the main
// thread once per frame (QZCoreApp::onEvent -> processAllEvents). Events are
// defined in static tables (id, name, queue); a poster names an event by id
// or name and gives its arguments, which the bus turns into text. Every event
// of the immediate queue is dispatched each frame; the throttled queue gives
// up at most one event, and at most one every two frames.
//
// Handlers run on the main thread and may post events and register or
// unregister handlers, their own included, while they are being called.

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/base/QZMutex.h"
#include "common/base/QZSingleton.h"

struct EVENT;
struct EVENT_DEFINE;

typedef void (*EVENT_HANDLER)(const EVENT* pEvent, void* pUserData);
typedef std::pair<EVENT_HANDLER, void*> EVENT_HANDLER_PAIR;

struct EVENT_DEFINE {
  uint32_t m_nID;
  const char* m_szName;
  int m_nThrottled;  // 0: immediate queue; otherwise the throttled queue
  std::vector<EVENT_HANDLER_PAIR> m_vHandlers;
  bool m_bCompact;  // entries were nulled during a dispatch
};

struct EVENT {
  EVENT_DEFINE* m_pDefine = nullptr;
  std::vector<std::string> m_vArgs;

  bool operator==(const EVENT& other) const {
    return m_pDefine == other.m_pDefine && m_vArgs == other.m_vArgs;
  }
};

// The core event table.
enum QZCoreEventID : uint32_t {
  QZ_LOCAL_POSCHANGED = 0,
  QZ_MDP_LOAD_COMPLETE = 1,     // int: the frame cache that finished loading
  QZ_SELECT_ACTOR_CHANGE = 2,   // throttled
  QZ_MAP_NEED_LOAD = 3,         // throttled; int x, int y
  QZ_MAP_LOAD_COMPLETE = 4,     // throttled; int x, int y
  QZ_SOCKET_STATE_CHANGE = 5,   // int: the network client's new state
  QZ_PARSE_MANIFEST_STATE = 6,  // int: 0 failure, 1 update needed, 2 up to date
  QZ_ASSET_PRELOAD_STATE = 7,   // texts: download progress
};

extern EVENT_DEFINE g_CoreEventTable[];
extern const int g_nCoreEventTableCount;

class QZEventDispatcher : public QZSingleton<QZEventDispatcher> {
 public:
  QZEventDispatcher();
  ~QZEventDispatcher() override;

  // Registers the core table, then the given one (when set and not empty).
  void initial(EVENT_DEFINE* pTable = nullptr, int nCount = 0);
  void registerEventTable(EVENT_DEFINE* pTable, int nCount);

  // Posting, from any thread. Unknown ids and names are dropped silently; a
  // null text counts as the empty text.
  void pushEvent(uint32_t nID);
  void pushEvent(uint32_t nID, int n);
  void pushEvent(uint32_t nID, float f);
  void pushEvent(uint32_t nID, const char* s);
  void pushEvent(uint32_t nID, const char* s1, const char* s2);
  void pushEvent(uint32_t nID, const char* s1, const char* s2, int n);
  void pushEvent(uint32_t nID, int n1, int n2);
  void pushEvent(uint32_t nID, int n1, int n2, int n3);
  void pushEvent(uint32_t nID, const char* s1, const char* s2, int n1, int n2);
  void pushEvent(uint32_t nID, const char* s1, const char* s2, const char* s3);
  void pushEvent(uint32_t nID, const std::vector<std::string>& vArgs);

  void pushEvent(const std::string& szName);
  void pushEvent(const std::string& szName, int n);
  void pushEvent(const std::string& szName, float f);
  void pushEvent(const std::string& szName, const char* s);
  void pushEvent(const std::string& szName, const char* s1, const char* s2);
  void pushEvent(const std::string& szName, const char* s1, const char* s2, int n);
  void pushEvent(const std::string& szName, int n1, int n2);
  void pushEvent(const std::string& szName, const char* s1, const char* s2, int n1, int n2);
  void pushEvent(const std::string& szName, const std::vector<std::string>& vArgs);

  // Main thread. The same pair may be registered twice and then runs twice;
  // unregistering removes every equal pair.
  void registerEventHandler(uint32_t nID, EVENT_HANDLER pfn, void* pUserData);
  void registerEventHandler(const std::string& szName, EVENT_HANDLER pfn, void* pUserData);
  void unregisterEventHandler(uint32_t nID, EVENT_HANDLER pfn, void* pUserData);
  void unregisterEventHandler(const std::string& szName, EVENT_HANDLER pfn, void* pUserData);

  // Main thread, once per frame.
  void processAllEvents();

  // Events waiting in the two queues (for tests and diagnostics).
  size_t getQueuedCount();

 private:
  EVENT_DEFINE* findDefine(uint32_t nID);
  EVENT_DEFINE* findDefine(const std::string& szName);
  void post(EVENT_DEFINE* pDefine, std::vector<std::string>&& vArgs);
  void _pushEvent(EVENT&& event);  // lock held
  void _processEvent(const EVENT& event);
  void addHandler(EVENT_DEFINE* pDefine, EVENT_HANDLER pfn, void* pUserData);
  void removeHandler(EVENT_DEFINE* pDefine, EVENT_HANDLER pfn, void* pUserData);
  bool popFront(std::list<EVENT>& queue, EVENT& out);

  std::map<std::string, EVENT_DEFINE*> m_mapName;
  std::map<uint32_t, EVENT_DEFINE*> m_mapID;
  std::list<EVENT> m_listImmediate;
  std::list<EVENT> m_listThrottled;
  QZMutex m_lock;
  uint32_t m_nLastThrottledTick;

  // Main thread only: nesting of handler calls, and the definitions whose
  // handler lists have nulled entries to drop once the outermost one ends.
  int m_nDispatchDepth;
  std::vector<EVENT_DEFINE*> m_vCompact;
};

// The process-wide bus.
extern QZEventDispatcher theQZEventDispatcher;

#endif
