/*
 * Runs queued tasks on a fixed set of threads that all execute the pool's own run(). Each worker
 * takes the top task under m_Mutex but runs it outside the lock, so a long task does not block
 * submit().
 */
#include "common/base/QZThreadPool.h"

#include "common/base/QZAutoLock.h"

QZThreadPool::QZThreadPool(unsigned thread_count, unsigned capacity) {
  if (thread_count == 0) throw "Invalid number of threads supplied.";
  if (capacity == 0) throw "Invalid capacity supplied.";
  // Capacity only reserves room; submit() does not refuse tasks beyond it.
  m_Queue.reserve(capacity);
  for (unsigned i = 0; i < thread_count; ++i) m_Threads.push_back(new QZThread(this, 0));
}

QZThreadPool::~QZThreadPool() {
  // Deleting a thread waits for its run, so no worker uses the queue afterwards.
  for (QZThread* t : m_Threads) delete t;
  m_Threads.clear();
  QZAutoLock guard(&m_Mutex);
  while (!m_Queue.empty()) m_Queue.pop();
}

void QZThreadPool::start_all() {
  for (QZThread* t : m_Threads) t->start();
}

void QZThreadPool::shutdown() {
  for (QZThread* t : m_Threads) t->stop();
}

void QZThreadPool::submit(IRunnable* task, int priority) {
  if (task == static_cast<IRunnable*>(this)) throw "Self referencing not allowed.";
  QZAutoLock guard(&m_Mutex);
  m_Queue.push(QZPriorityTask(task, priority));
}

IRunnable* QZThreadPool::get() {
  QZAutoLock guard(&m_Mutex);
  if (m_Queue.empty()) return nullptr;
  IRunnable* task = m_Queue.top().task;
  m_Queue.pop();
  return task;
}

void QZThreadPool::run() {
  QZThread* self = QZThread::get_tls_value();
  while (!self->is_interrupted()) {
    if (IRunnable* task = get()) task->run();
    QZThread::sleep(2);
  }
}
