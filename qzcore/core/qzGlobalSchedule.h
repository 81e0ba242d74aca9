#ifndef QZCORE_CORE_QZGLOBALSCHEDULE_H
#define QZCORE_CORE_QZGLOBALSCHEDULE_H

// Ties the application core to the engine: an engine-scheduled object whose
// callback runs once per frame and calls update on g_pCoreApp.

#include "platform/engine/Object.h"

class QZGlobalSchedule : public engine::Object {
 public:
  // interval and delay in seconds; interval 0 runs every frame.
  QZGlobalSchedule(float fInterval, float fDelay);
  ~QZGlobalSchedule() override;

  static QZGlobalSchedule* start(float fInterval, float fDelay);
  // Unschedules the most recent instance and drops it.
  static void stop();
  static void pause();
  static void resume();

  void tick(float fDelta);

  static QZGlobalSchedule* m_pSchedule;  // the most recently constructed instance
};

#endif
