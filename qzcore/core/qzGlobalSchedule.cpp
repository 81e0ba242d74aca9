/*
 * Drives g_pCoreApp->update from the engine's scheduler. start creates an object that schedules
 * its own tick, and the other static functions reach it through m_pSchedule. That pointer holds a
 * single instance, so call stop before another start to keep the earlier one within reach.
 */
#include "qzcore/core/qzGlobalSchedule.h"

#include "common/log/QZLog.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scheduler.h"
#include "qzcore/core/qzCoreApp.h"

QZGlobalSchedule* QZGlobalSchedule::m_pSchedule = nullptr;

namespace {
engine::Scheduler* scheduler() {
  return engine::Director::sharedDirector()->getScheduler();
}
}  // namespace

QZGlobalSchedule::QZGlobalSchedule(float fInterval, float fDelay) {
  QZSingleton<QZLog>::get_instance().debug(" ... GlobalSchedule()");
  scheduler()->scheduleSelector(schedule_selector(QZGlobalSchedule::tick), this, fInterval,
                                engine::Scheduler::kRepeatForever, fDelay, false);
  m_pSchedule = this;
}

QZGlobalSchedule::~QZGlobalSchedule() {
  QZSingleton<QZLog>::get_instance().debug(" ... GlobalSchedule().~()");
  // An older instance may die after a newer one was made; the comparison keeps the newer pointer.
  if (m_pSchedule == this) m_pSchedule = nullptr;
}

QZGlobalSchedule* QZGlobalSchedule::start(float fInterval, float fDelay) {
  return new QZGlobalSchedule(fInterval, fDelay);
}

void QZGlobalSchedule::stop() {
  QZSingleton<QZLog>::get_instance().debug(" ... GlobalSchedule().clean()");
  QZGlobalSchedule* pSchedule = m_pSchedule;
  if (pSchedule == nullptr) return;
  // Cleared before the references go, so a nested stop finds nothing to release twice.
  m_pSchedule = nullptr;
  // The scheduler holds its own reference and drops it when unscheduling;
  // dropping ours then destroys the object.
  scheduler()->unscheduleSelector(schedule_selector(QZGlobalSchedule::tick), pSchedule);
  pSchedule->release();
}

void QZGlobalSchedule::pause() {
  QZSingleton<QZLog>::get_instance().debug(" ... GlobalSchedule().pause()");
  if (m_pSchedule) scheduler()->pauseTarget(m_pSchedule);
}

void QZGlobalSchedule::resume() {
  QZSingleton<QZLog>::get_instance().debug(" ... GlobalSchedule().resume()");
  if (m_pSchedule) scheduler()->resumeTarget(m_pSchedule);
}

void QZGlobalSchedule::tick(float) {
  // While g_pCoreApp is null a tick does nothing, so the schedule may start before the app exists.
  if (g_pCoreApp != nullptr) g_pCoreApp->update();
}
