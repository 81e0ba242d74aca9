/*
 * Sends task records as HTTP requests and brings each response back to its task. submitTask files
 * the task in m_taskCache under a counter's text, which is also the request's tag, so a response
 * can find its task again. The scheduler runs tickResults, which delivers through onLoadComplete
 * on the main thread; a task with m_btWorkerCallback set uses onWorkerLoadComplete instead. Both
 * paths fill the record, finish the delivery and then drop the task from the dictionary, which
 * g_loaderLock guards because both threads use it.
 */
#include "qzcore/loader/qzHttpLoader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/base/QZAutoLock.h"
#include "common/base/QZMutex.h"
#include "platform/engine/Dictionary.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scheduler.h"
#include "qzcore/core/ITaskContext.h"
#include "qzcore/core/qzAssetDeps.h"
#include "qzcore/loader/WriteAblePath.h"
#include "qznet/curl/QZCurlClient.h"
#include "qznet/curl/QZCurlRequest.h"
#include "qznet/curl/QZCurlResponse.h"

namespace {

QZMutex g_loaderLock;          // guards m_taskCache
char g_savePrefix[260] = {0};  // written by setHttpSavePath on the main thread
QZHttpLoader* g_instance = nullptr;

// The task key: the decimal text of the counter.
std::string key_text(int counter) {
  char text[16];
  snprintf(text, sizeof text, "%d", counter);
  return text;
}

}  // namespace

// The interval and delay count only in the call that creates the loader; later calls ignore them.
QZHttpLoader* QZHttpLoader::shareInstance(float interval, float delay) {
  if (!g_instance) g_instance = new QZHttpLoader(interval, delay);
  return g_instance;
}

QZHttpLoader::QZHttpLoader(float interval, float delay)
    : m_nTaskCounter(0), m_taskCache(engine::Dictionary::create()) {
  // create() returns an autoreleased dictionary, so it is retained to live as long as the loader.
  m_taskCache->retain();
  engine::Director::sharedDirector()->getScheduler()->scheduleSelector(
      schedule_selector(QZHttpLoader::tickResults), this, interval,
      engine::Scheduler::kRepeatForever, delay, false);
}

QZHttpLoader::~QZHttpLoader() {
  engine::Director::sharedDirector()->getScheduler()->unscheduleSelector(
      schedule_selector(QZHttpLoader::tickResults), this);
  // The client is closed before the dictionary goes, because its worker callbacks look up their
  // tasks there.
  QZCurlClient::shareInstance()->close();
  for (QZCurlResponse* r : m_vecUnsent) QZCurlClient::shareInstance()->cleanResult(r);
  m_vecUnsent.clear();
  QZAutoLock lock(&g_loaderLock);
  m_taskCache->removeAllObjects();
  m_taskCache->release();
  m_taskCache = nullptr;
  if (g_instance == this) g_instance = nullptr;
}

void QZHttpLoader::setHttpSavePath(const char* path) {
  if (!path) return;
  snprintf(g_savePrefix, sizeof g_savePrefix, "%s", path);
}

int QZHttpLoader::addTask(ITaskContext* task, int timeout, int retry) {
  return submitTask(task, timeout, retry, nullptr, nullptr);
}

// Returns an empty string for a refused path. Prefix and task path are checked as one, so the
// prefix must be relative too and bring its own slash: "snd/" with "a\b.ogg" gives "snd/a/b.ogg"
// under the writable folder.
std::string QZHttpLoader::savePathFor(const ITaskContext* task) {
  std::string relative = std::string(g_savePrefix) + task->m_szPath;
  for (char& c : relative)
    if (c == '\\') c = '/';
  if (!isSafeRelativePath(relative.c_str())) return std::string();
  std::string full = asset_writable_path() + relative;
  if (full.size() > 259 || !asset_check_path(full.c_str())) return std::string();
  return full;
}

int QZHttpLoader::submitTask(ITaskContext* task, int timeout, int retry,
                             const std::vector<unsigned char>* body,
                             const std::vector<std::string>* headers) {
  // 0 stands for a null task; the counter is raised before use, so the first real key is 1.
  if (!task) return 0;
  // The completion needs the target and the user object, so they are retained before the request
  // leaves.
  if (task->m_pTarget) task->m_pTarget->retain();
  if (task->m_pUserObject) task->m_pUserObject->retain();
  ++m_nTaskCounter;
  const std::string key = key_text(m_nTaskCounter);

  QZCurlRequest* request = QZCurlRequest::allocObject();
  request->setURL(task->m_szUrl);
  request->setRequestType(static_cast<QZCurlRequest::HttpRequestType>(task->m_wRequestType));
  request->setTag(key);
  request->setRetryCount(retry);
  request->setMaxBodySize(task->m_nMaxDataLen);
  // A timeout of 0 or less leaves the request's own setting in place.
  if (timeout > 0) request->setTimeoutForPerform(timeout);
  if (body && !body->empty()) request->setRequestData(body->data(), body->size());
  if (headers) request->setHeaders(*headers);
  if (task->m_btWorkerCallback) request->setResultCallBack(&QZHttpLoader::onWorkerLoadComplete);
  if (task->m_wLoadType == ITaskContext::LOAD_SAVE_FILE) {
    const std::string path = savePathFor(task);
    if (path.empty()) {
      asset_log_error(" ... %s is invalid path for save file", task->m_szPath);
    } else {
      request->setLocalPath(path);
      request->setDataStreamType(QZCurlRequest::STREAM_FILE);
    }
  }
  {
    // The task must be filed before the request is sent: a fast answer on the worker thread would
    // otherwise find no task for its tag.
    QZAutoLock lock(&g_loaderLock);
    m_taskCache->setObject(task, key);
  }
  QZCurlClient* client = QZCurlClient::shareInstance();
  if (client->init(QZCurlClient::MODE_MULTI)) {
    client->send(request);
  } else {
    // Answered as failed by the next poll, on the main thread.
    QZCurlResponse* response = QZCurlResponse::allocObject();
    // The response carries the request so that onLoadComplete can read the tag and find the task
    // as it does for a real answer.
    response->setCurlRequest(request);
    response->setSucceed(false);
    response->setErrorBuffer("the HTTP client could not start");
    m_vecUnsent.push_back(response);
  }
  return m_nTaskCounter;
}

bool QZHttpLoader::isIdle() const {
  QZAutoLock lock(&g_loaderLock);
  // A task counts until its completion has returned, so the loader is not idle when asked from
  // inside one.
  return m_taskCache->count() == 0;
}

// Adds no reference: the pointer relies on the dictionary's one, which skipTask drops.
ITaskContext* QZHttpLoader::getTaskForKey(const std::string& key) {
  QZAutoLock lock(&g_loaderLock);
  return static_cast<ITaskContext*>(m_taskCache->objectForKey(key));
}

void QZHttpLoader::skipTask(const std::string& key) {
  QZAutoLock lock(&g_loaderLock);
  m_taskCache->removeObjectForKey(key);
}

void QZHttpLoader::tickResults(float) {
  QZCurlResponse* response = nullptr;
  // Each tick delivers at most one response, and requests that were never sent are answered before
  // the client's results.
  if (!m_vecUnsent.empty()) {
    response = m_vecUnsent.front();
    m_vecUnsent.erase(m_vecUnsent.begin());
  } else {
    response = QZCurlClient::shareInstance()->getResult();
  }
  if (!response) return;
  onLoadComplete(response);
  // Cleaned only after delivery, because the task's data pointer leads into this response's body.
  QZCurlClient::shareInstance()->cleanResult(response);
}

void QZHttpLoader::fill(ITaskContext* task, QZCurlResponse* response) {
  std::vector<unsigned char>& body = response->getResponseData();
  task->m_btSucceed = response->isSucceed() ? 1 : 0;
  // The record counts its bytes in 32 bits: a longer body is refused whole.
  if (body.size() > static_cast<size_t>(INT32_MAX)) {
    asset_log_error(" ... onLoadComplete: %llu bytes do not fit a task, url:%s",
                    static_cast<unsigned long long>(body.size()),
                    response->getCurlRequest() ? response->getCurlRequest()->getURL().c_str() : "");
    task->m_pData = nullptr;
    task->m_nDataLen = 0;
    task->m_btSucceed = 0;
    return;
  }
  // The bytes are borrowed from the response, not copied, so a completion that wants them later
  // must copy them. An empty body gives a null pointer and length 0, even on success.
  task->m_pData = body.empty() ? nullptr : body.data();
  task->m_nDataLen = static_cast<int32_t>(body.size());
}

// A failed response is delivered too, with m_btSucceed at 0, so the completion learns of the
// failure. A tag without a task is passed over.
void QZHttpLoader::onLoadComplete(QZCurlResponse* response) {
  if (!response) return;
  QZCurlRequest* request = response->getCurlRequest();
  const std::string key = request ? request->getTag() : std::string();
  if (!response->isSucceed())
    asset_log_error(" ... onLoadComplete: response failed, error: %s , url:%s",
                    response->getErrorBuffer().c_str(), request ? request->getURL().c_str() : "");
  ITaskContext* task = getTaskForKey(key);
  if (task) {
    fill(task, response);
    if (task->m_nScriptHandler) {
      unsigned char* copy = nullptr;
      // The script handler gets its own copy, freed right after the call, and a null pointer if
      // the request failed or the body is empty.
      if (task->m_btSucceed && task->m_pData && task->m_nDataLen > 0) {
        copy = static_cast<unsigned char*>(malloc(static_cast<size_t>(task->m_nDataLen)));
        if (copy) memcpy(copy, task->m_pData, static_cast<size_t>(task->m_nDataLen));
      }
      asset_call_script_handler(task->m_nScriptHandler, copy, task->m_nDataLen);
      // Cleared after its one call, so this record does not call the handler again.
      task->m_nScriptHandler = 0;
      free(copy);
    }
    task->finishDelivery(ITaskContext::ON_MAIN_THREAD);
  }
  // Comes last because the dictionary's reference keeps the task alive during the delivery.
  skipTask(key);
}

void QZHttpLoader::onWorkerLoadComplete(QZCurlResponse* response) {
  if (!response) return;
  QZCurlRequest* request = response->getCurlRequest();
  const std::string key = request ? request->getTag() : std::string();
  if (!response->isSucceed())
    asset_log_error(" ... onLoadComplete: response failed, error: %s, url:%s",
                    response->getErrorBuffer().c_str(), request ? request->getURL().c_str() : "");
  QZHttpLoader* loader = g_instance;
  // The destructor clears g_instance, so a late response may find no loader; it is then logged and
  // cleaned without delivery.
  ITaskContext* task = loader ? loader->getTaskForKey(key) : nullptr;
  if (task) {
    fill(task, response);
    task->finishDelivery(ITaskContext::ON_WORKER_THREAD);
    // The task's own last reference goes to the main thread as well.
    task->retain();
    ITaskContext::releaseOnMainThread(task);
  } else {
    asset_log_error(" ... getTaskForKey(request->getTag()) tag: %s", key.c_str());
  }
  if (loader) loader->skipTask(key);
  // This path does not go through tickResults, so it cleans its response itself.
  QZCurlClient::shareInstance()->cleanResult(response);
}
