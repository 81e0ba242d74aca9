/*
 * Runs an IRunnable on a native thread and manages that thread's handle through start, stop and
 * join. m_JoinLock is taken first and held across a whole start or join, m_HandleLock covers just
 * brief accesses to m_hThread, and m_Mutex is held by the new thread for as long as run()
 * executes. A non-zero m_hThread means there is a thread still to be reclaimed, even if its run
 * has ended.
 */
#include "common/base/QZThread.h"

#include <sched.h>
#include <sys/select.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

// Priority 105 constructs the slot before static objects of default priority, so threads started
// from their constructors can already use it.
QZTLSDescriptor QZThread::m_TLSDesc __attribute__((init_priority(105)));

QZThread::QZThread(int value)
    : m_pRunnable(nullptr),
      m_bInterrupted(false),
      m_bRunning(false),
      m_nValue(value),
      m_hThread(0) {}

QZThread::QZThread(IRunnable* runnable, int value)
    : m_pRunnable(runnable),
      m_bInterrupted(false),
      m_bRunning(false),
      m_nValue(value),
      m_hThread(0) {
  // run() forwards to the runnable, so a thread given itself would recurse without end.
  if (runnable == static_cast<IRunnable*>(this)) throw "Self referencing not allowed.";
}

QZThread::~QZThread() {
  // A derived class whose run() uses its own members must stop the thread in its own destructor,
  // because those members are gone by now.
  stop();
  m_pRunnable = nullptr;
}

void QZThread::run() {
  if (m_pRunnable) m_pRunnable->run();
}

int QZThread::start() {
  m_JoinLock.lock();
  if (m_bRunning) {
    m_JoinLock.unlock();
    return -1;
  }
  m_HandleLock.lock();
  const pthread_t old = m_hThread;
  m_hThread = 0;
  m_HandleLock.unlock();
  if (old != 0) pthread_join(old, nullptr);  // the last run ended but was not reclaimed yet
  // The new thread's first step is to lock this mutex, so run() cannot begin before m_hThread has
  // been stored below.
  m_Mutex.lock();
  m_bRunning = true;
  // Clears the flag left by an earlier stop(), which would otherwise end the new run at its first
  // check.
  m_bInterrupted = false;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_JOINABLE);
  pthread_attr_setscope(&attr, PTHREAD_SCOPE_SYSTEM);
  pthread_t handle;
  const int result = pthread_create(&handle, &attr, &QZThread::start_thread, this);
  pthread_attr_destroy(&attr);
  if (result != 0) {
    m_bRunning = false;
    m_Mutex.unlock();
    m_JoinLock.unlock();
    return -1;
  }
  m_HandleLock.lock();
  m_hThread = handle;
  m_HandleLock.unlock();
  m_Mutex.unlock();
  m_JoinLock.unlock();
  return 0;
}

void* QZThread::start_thread(void* object) {
  QZThread* self = static_cast<QZThread*>(object);
  self->m_Mutex.lock();
  set_tls_value(self);
  self->run();
  // Cleared while the mutex is still held, so a caller that gets the mutex after the run finds the
  // flag already false.
  self->m_bRunning = false;
  self->m_Mutex.unlock();
  return nullptr;
}

void QZThread::stop() {
  m_HandleLock.lock();
  const bool none = m_hThread == 0;
  m_HandleLock.unlock();
  if (none) return;
  interrupt();
  join();
}

void QZThread::join(unsigned long) {
  m_HandleLock.lock();
  const pthread_t handle = m_hThread;
  m_HandleLock.unlock();
  if (handle == 0) return;
  if (pthread_equal(pthread_self(), handle)) {
    // A thread cannot wait for itself: ask its loop to end instead.
    interrupt();
    return;
  }
  m_JoinLock.lock();
  m_HandleLock.lock();
  // While this caller waited for m_JoinLock, another may have reclaimed the thread or start() may
  // have stored a new one. Comparing again keeps a handle from being joined twice.
  const bool mine = m_hThread != 0 && pthread_equal(m_hThread, handle);
  if (mine) m_hThread = 0;
  m_HandleLock.unlock();
  // m_HandleLock is free during the wait, because the ending thread may still need it for calls on
  // its own object.
  if (mine) pthread_join(handle, nullptr);
  m_JoinLock.unlock();
}

bool QZThread::fast_join() {
  // This only probes: the native thread is not reclaimed here, which is left to join() or the next
  // start().
  if (m_Mutex.try_lock() != 1) return false;
  m_Mutex.unlock();
  return true;
}

bool QZThread::is_alive() const {
  m_HandleLock.lock();
  // Turns false as soon as join() or detach() has taken the handle, even if run() is still
  // executing.
  const bool alive = m_hThread != 0 && m_bRunning;
  m_HandleLock.unlock();
  return alive;
}

int QZThread::priority_of_level(int level) {
  // Level 0 gives 1, level 2 gives 252 / 5 + 1 = 51 and level 5 gives 127. The 64-bit product
  // cannot overflow for any int.
  const long long p = static_cast<long long>(level) * 126 / 5 + 1;
  return p < 1 ? 1 : (p > 127 ? 127 : static_cast<int>(p));
}

bool QZThread::set_priority(int level) const {
  m_HandleLock.lock();
  bool ok = false;
  if (m_hThread != 0) {
    int policy;
    sched_param param;
    if (pthread_getschedparam(m_hThread, &policy, &param) == 0) {
      param.sched_priority = priority_of_level(level);
      ok = pthread_setschedparam(m_hThread, policy, &param) == 0;
    }
  }
  m_HandleLock.unlock();
  return ok;
}

int QZThread::get_priority() const {
  m_HandleLock.lock();
  int result = 0;
  if (m_hThread != 0) {
    int policy;
    sched_param param;
    result = pthread_getschedparam(m_hThread, &policy, &param) == 0 ? param.sched_priority : -1;
  }
  m_HandleLock.unlock();
  return result;
}

bool QZThread::attach(pthread_t handle) {
  if (handle == 0) return false;
  // Any earlier thread is ended before its handle is replaced. A later stop() or join() will join
  // the new handle, so it must be joinable.
  stop();
  m_HandleLock.lock();
  m_hThread = handle;
  m_HandleLock.unlock();
  return true;
}

// Gives the handle away without ending or detaching the native thread, so joining it becomes the
// caller's task.
pthread_t QZThread::detach() {
  m_HandleLock.lock();
  const pthread_t handle = m_hThread;
  m_hThread = 0;
  m_HandleLock.unlock();
  return handle;
}

QZThread* QZThread::get_tls_value() {
  if (!m_TLSDesc.initialize()) return nullptr;
  QZThread* current = static_cast<QZThread*>(m_TLSDesc.get_value());
  if (current == nullptr) throw "Call is not within a CThread context.";
  return current;
}

void QZThread::set_tls_value(void* thread) {
  if (thread != nullptr) m_TLSDesc.set_value(thread);
}

int QZThread::sleep(unsigned long ms) {
  timespec t;
  t.tv_sec = static_cast<time_t>(ms / 1000);
  t.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  return nanosleep(&t, nullptr) == 0 ? 0 : -1;
}

int QZThread::wait(unsigned long ms) {
  timeval t;
  t.tv_sec = static_cast<time_t>(ms / 1000);
  t.tv_usec = static_cast<suseconds_t>(ms % 1000) * 1000;
  return select(0, nullptr, nullptr, nullptr, &t) == 0 ? 0 : -1;
}

void QZThread::yield() {
  sched_yield();
}

namespace {

// The id is asked of the kernel once per thread (a forked child asks again).
thread_local uint32_t t_uThreadId = 0;

void forget_thread_id() {
  t_uThreadId = 0;
}

}  // namespace

uint32_t QZThread::get_current_thread_id() {
  if (t_uThreadId == 0) {
    // The function-local static registers the handler once per process instead of once per thread.
    static const int registered = pthread_atfork(nullptr, nullptr, forget_thread_id);
    (void)registered;
    t_uThreadId = static_cast<uint32_t>(syscall(SYS_gettid));
  }
  return t_uThreadId;
}

void QZThread::exit(unsigned& code) {
  pthread_exit(reinterpret_cast<void*>(static_cast<uintptr_t>(code)));
}
