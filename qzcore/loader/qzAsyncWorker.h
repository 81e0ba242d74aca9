// One background thread that reads whole files (from the file system or the
// application package) for task records and calls each task's completion on
// itself, in submission order.
#pragma once

#include "common/base/IRunnable.h"

class ITaskContext;
class QZThread;

class QZAsyncWorker : public virtual IRunnable {
 public:
  static QZAsyncWorker* shareInstance();
  // Closes the worker and forgets it; the object and the package reader stay.
  static void destroyInstance();

  bool init();
  void close();
  // Queues a task (references taken) and wakes the worker. Any thread.
  void submit(ITaskContext* task);
  void run() override;

  virtual ~QZAsyncWorker();

 private:
  QZAsyncWorker();
  QZAsyncWorker(const QZAsyncWorker&) = delete;
  QZAsyncWorker& operator=(const QZAsyncWorker&) = delete;

  QZThread* m_pAsyncThread;
};

// Processes at most one queued task on the calling (worker) thread: 0 after a
// task whose read succeeded or needed nothing, -1 after a failed read or when
// the queue was empty.
int do_async_load_process();
