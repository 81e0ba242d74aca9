#pragma once
// A pool of threads taking tasks from a priority queue (largest priority
// first). Tasks are not owned: they are neither deleted after they ran nor
// when the pool goes away. Tasks of equal priority leave in heap order.
#include "common/base/IRunnable.h"
#include "common/base/QZMutex.h"
#include "common/base/QZThread.h"

#include <queue>
#include <vector>

struct QZPriorityTask {
  IRunnable* task = nullptr;
  int priority = 0;

  QZPriorityTask() = default;
  QZPriorityTask(IRunnable* t, int p) : task(t), priority(p) {}
  bool operator<(const QZPriorityTask& other) const { return priority < other.priority; }
  bool operator>(const QZPriorityTask& other) const { return priority > other.priority; }
};

class mpriority_queue : public std::priority_queue<QZPriorityTask, std::vector<QZPriorityTask>> {
 public:
  void reserve(size_t n) { c.reserve(n); }
};

class QZThreadPool : public IRunnable {
 public:
  // Throws "Invalid number of threads supplied." for 0 threads and
  // "Invalid capacity supplied." for a capacity of 0 (const char*).
  QZThreadPool(unsigned thread_count, unsigned capacity);
  virtual ~QZThreadPool();
  QZThreadPool(const QZThreadPool&) = delete;
  QZThreadPool& operator=(const QZThreadPool&) = delete;

  void start_all();
  void shutdown();
  unsigned get_thread_count() const { return static_cast<unsigned>(m_Threads.size()); }
  // Throws "Self referencing not allowed." when task is the pool itself.
  void submit(IRunnable* task, int priority);
  IRunnable* get();  // the task of the largest priority, or null
  void run() override;

 private:
  QZMutex m_Mutex;
  std::vector<QZThread*> m_Threads;
  mpriority_queue m_Queue;
};
