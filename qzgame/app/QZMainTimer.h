#pragma once
// The scripts' repeating timer: one object serves every script handler. It
// wakes every half second on the engine's scheduler and keeps its time in
// whole half-seconds of the application clock, so a handler registered
// for s seconds is called every 2s half-seconds (at least one), count
// times, with the calls left as its one argument (the last call gets 0 or
// less). A late tick (a stalled scheduler) calls a handler once and moves
// its next call past now.
//
//   QZMainTimer::getInstance()->registerScriptHandler(handler, 1.0f, 3);
//
// Unregistering takes effect at the end of the next tick; registering the
// same id again replaces its period and count (and cancels a pending
// removal). Erased entries release their handler ids.
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <vector>

#include "platform/engine/Object.h"

class QZMainTimer : public engine::Object {
 public:
  struct QZTimeData {
    int32_t handler;
    int32_t interval;  // half-seconds, at least 1
    int32_t nextDue;   // elapsed half-seconds
    int32_t count;     // calls left
  };

  static QZMainTimer* getInstance();
  // Ends the process-wide timer (its handlers released); the next
  // getInstance starts a new one, as after any destruction of it.
  static void destroyInstance();

  ~QZMainTimer() override;
  void init();

  void registerScriptHandler(int handler, float seconds, int count);
  void unregisterScriptHandler(int handler);
  void tick(float dt);

  // For tests: the entry of a handler id, or null.
  const QZTimeData* findEntry(int handler) const;
  size_t entryCount() const { return m_mapHandlers.size(); }
  // The handler ids of the entries, in id order.
  std::vector<int32_t> getHandlers() const;
  uint32_t getElapsed() const { return m_uElapsed; }

 private:
  QZMainTimer() = default;
  static uint32_t nowInHalfSeconds();
  static void releaseHandler(int handler);

  std::map<int32_t, QZTimeData> m_mapHandlers;
  std::list<int32_t> m_listRemove;
  uint32_t m_uElapsed = 0;
  uint32_t m_uLastSample = 0;
};
