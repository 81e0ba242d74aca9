#include "qzcore/loader/qzAsyncWorker.h"

#include <pthread.h>

#include <cstdlib>
#include <deque>

#include "common/base/QZAutoLock.h"
#include "common/base/QZEvent.h"
#include "common/base/QZMutex.h"
#include "common/base/QZThread.h"
#include "qzcore/core/ITaskContext.h"
#include "qzcore/core/qzAssetDeps.h"

namespace {

QZEvent g_wakeUp(true, false);  // manual reset; only the worker resets it
QZMutex g_queueLock;
std::deque<ITaskContext*> g_queue;  // each entry holds a reference to its task
AssetPackageReader* g_package = nullptr;
bool g_started = false;
QZAsyncWorker* g_instance = nullptr;
QZAsyncWorker* g_running = nullptr;  // the worker whose thread runs now
pthread_t g_runningThread;
bool g_exiting = false;

// Process exit: the event, lock and queue above are destroyed with the
// process's static objects, and destroying an event a thread still waits on
// blocks for ever. So a worker thread still running at exit is stopped first
// (a completion in progress ends before), and no new one is started
// afterwards. Registered when a thread first starts, so it runs before
// everything that existed by then is destroyed.
void stop_worker_at_exit() {
  g_exiting = true;
  QZAsyncWorker* worker = g_running;
  if (!worker) return;
  if (pthread_equal(pthread_self(), g_runningThread)) {
    // Exit called from a completion: the thread cannot wait for itself,
    // and nobody waits on the event any more.
    return;
  }
  worker->close();
}

}  // namespace

QZAsyncWorker* QZAsyncWorker::shareInstance() {
  if (!g_instance) g_instance = new QZAsyncWorker;
  return g_instance;
}

void QZAsyncWorker::destroyInstance() {
  if (g_instance) {
    g_instance->close();
    g_instance = nullptr;
  }
}

QZAsyncWorker::QZAsyncWorker() : m_pAsyncThread(nullptr) {
  if (!g_package) g_package = asset_package_open("assets/");
}

QZAsyncWorker::~QZAsyncWorker() {
  // The thread may be reading from the package: stop it first.
  close();
  if (g_package) {
    asset_package_close(g_package);
    g_package = nullptr;
  }
  if (g_instance == this) g_instance = nullptr;
}

bool QZAsyncWorker::init() {
  if (g_started) return true;
  if (g_exiting) return false;  // quietly: the log may already be gone
  if (!m_pAsyncThread) m_pAsyncThread = new QZThread(this, 0);
  if (m_pAsyncThread->get_thread_handle()) m_pAsyncThread->stop();
  if (m_pAsyncThread->start() == -1) {
    asset_log_debug(" ... QZAsyncWorker::init file loading thread error");
    close();
    return false;
  }
  asset_log_debug(" ... QZAsyncWorker::startup work thread");
  static const bool exitStepRegistered = std::atexit(stop_worker_at_exit) == 0;
  (void)exitStepRegistered;
  g_running = this;
  g_runningThread = m_pAsyncThread->get_thread_handle();
  g_started = true;
  return true;
}

void QZAsyncWorker::close() {
  if (m_pAsyncThread) {
    m_pAsyncThread->interrupt();
    g_wakeUp.set();
    m_pAsyncThread->stop();
    delete m_pAsyncThread;
    m_pAsyncThread = nullptr;
  }
  if (g_running == this) g_running = nullptr;
  g_started = false;
}

void QZAsyncWorker::submit(ITaskContext* task) {
  if (!task) return;
  task->retain();
  if (task->m_pTarget) task->m_pTarget->retain();
  if (task->m_pUserObject) task->m_pUserObject->retain();
  init();
  {
    QZAutoLock lock(&g_queueLock);
    g_queue.push_back(task);
  }
  g_wakeUp.set();
}

void QZAsyncWorker::run() {
  QZThread* self = QZThread::get_tls_value();
  while (self && !self->is_interrupted()) {
    g_wakeUp.wait(0xFFFFFFFFu);
    if (self->is_interrupted()) break;
    do_async_load_process();
  }
}

int do_async_load_process() {
  ITaskContext* task = nullptr;
  {
    QZAutoLock lock(&g_queueLock);
    if (g_queue.empty()) {
      g_wakeUp.reset();
      return -1;
    }
    task = g_queue.front();
    g_queue.pop_front();
  }
  const int kind = task->m_wLoadType;
  const char* path = task->m_szUrl;
  unsigned char* data = nullptr;
  uint32_t length = 0;
  bool fromPackage = false;
  bool failed = false;
  if (!path[0]) {
    task->m_btSucceed = 1;
  } else if (kind == ITaskContext::LOAD_FILE || path[0] == '/') {
    data = asset_read_file(path, length);
    failed = !data;
  } else if (kind == ITaskContext::LOAD_PACKAGE) {
    data = asset_package_read(g_package, path, length);
    fromPackage = true;
    failed = !data;
  }
  if (failed) {
    asset_log_error(" ... open file failure:%s ", path);
    task->m_btSucceed = 0;
    length = 0;
  } else {
    task->m_btSucceed = 1;
  }
  task->m_pData = data;
  task->m_nDataLen = static_cast<int32_t>(length);
  task->finishDelivery(ITaskContext::ON_WORKER_THREAD);
  task->m_pData = nullptr;
  task->m_nDataLen = 0;
  ITaskContext::releaseOnMainThread(task);
  if (fromPackage)
    asset_package_free(data);
  else
    free(data);
  return failed ? -1 : 0;
}
