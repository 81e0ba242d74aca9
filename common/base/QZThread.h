#pragma once
// A native thread running an IRunnable (or a derived class's own run()).
//
//   class Worker : public virtual IRunnable {
//       QZThread m_Thread{this, 0};
//       void run() override {
//           while (!QZThread::get_tls_value()->is_interrupted()) { ...; m_Event.wait(1000); }
//       }
//   };
//   m_Thread.start();  ...  m_Thread.stop();   // interrupt, then wait for run() to return
//
// stop()/join() called by the thread on its own object only set the
// interrupted flag and return (a thread cannot wait for itself).
#include "common/base/IRunnable.h"
#include "common/base/QZMutex.h"
#include "common/base/QZTLSDescriptor.h"

#include <atomic>
#include <cstdint>

class QZThread : public IRunnable {
 public:
  explicit QZThread(int value = 0);
  // Throws "Self referencing not allowed." (const char*) when runnable is
  // the thread object itself.
  QZThread(IRunnable* runnable, int value);
  virtual ~QZThread();
  QZThread(const QZThread&) = delete;
  QZThread& operator=(const QZThread&) = delete;

  void run() override;

  int start();  // 0, or -1 when running or creation failed
  void stop();  // interrupt, join, forget the handle
  void interrupt() { m_bInterrupted = true; }
  bool is_interrupted() const { return m_bInterrupted; }
  // Waits until the native thread has ended and reclaims it; the argument
  // does not limit the wait.
  void join(unsigned long ms = 0xFFFFFFFFul);
  // True when no run is in progress (the thread's mutex was free).
  bool fast_join();
  bool is_alive() const;
  bool set_priority(int level) const;
  int get_priority() const;
  // The native priority of a level: level * 126 / 5 + 1, limited to 1..127.
  static int priority_of_level(int level);
  bool attach(pthread_t handle);
  pthread_t detach();
  pthread_t get_thread_handle() const { return m_hThread; }

  // The QZThread whose run the calling thread executes. Throws
  // "Call is not within a CThread context." on any other thread; null when
  // the thread-local key cannot be created.
  static QZThread* get_tls_value();
  static void set_tls_value(void* thread);
  static int sleep(unsigned long ms);  // 0, -1 when a signal cut it short
  static int wait(unsigned long ms);
  static void yield();
  // The kernel id of the calling thread (a 32-bit value).
  static uint32_t get_current_thread_id();
  [[noreturn]] static void exit(unsigned& code);

 private:
  static void* start_thread(void* object);

  IRunnable* m_pRunnable;
  std::atomic<bool> m_bInterrupted;
  std::atomic<bool> m_bRunning;
  [[maybe_unused]] int m_nValue;  // stored for the creator; nothing reads it
  pthread_t m_hThread;
  QZMutex m_Mutex;               // held by the native thread while run() executes
  QZMutex m_JoinLock;            // serialises start and join
  mutable QZMutex m_HandleLock;  // guards m_hThread

  static QZTLSDescriptor m_TLSDesc;
};
