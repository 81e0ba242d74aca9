/*
 * Queued requests become libcurl transfers on one worker thread, and each response leaves through
 * a callback or a locked queue. send appends a request and sets an event; run wakes and, by mode,
 * either performs one request on the single easy handle or drives a batch on the multi handle. In
 * the batch mode a handle moves from the free list into the transfer table and back, and a failed
 * attempt may start again on the same handle before anything is answered. The two queues have a
 * lock each, while handles and transfer records belong to the worker. close must therefore stop
 * the worker before it frees them.
 */
#include "qznet/curl/QZCurlClient.h"

#include <cstdio>
#include <deque>
#include <map>
#include <vector>

#include "common/base/QZAutoLock.h"
#include "common/base/QZEvent.h"
#include "common/base/QZMutex.h"
#include "common/base/QZThread.h"
#include "common/base/time_help.h"
#include "qznet/curl/QZCurlLog.h"
#include "qznet/curl/QZCurlTransfer.h"

// Process-wide state of the client, built in this order.
namespace {
std::deque<QZCurlRequest*> s_requestQueue;
std::deque<QZCurlResponse*> s_responseQueue;
}  // namespace

// C++ fixes the construction order of globals within one file but not across files, so defining
// both pools here gives them a settled place between the queues and the locks.
QZQueuedBlocks<QZCurlRequest> QZCurlRequest::m_BuffPool(20);
QZQueuedBlocks<QZCurlResponse> QZCurlResponse::m_BuffPool(20);

namespace {
QZMutex s_requestLock;
QZMutex s_responseLock;
// Stays set until the worker resets it, which happens under s_requestLock once the request queue
// is empty.
QZEvent s_wakeEvent(true, false);
// The free list, the transfer table and the running count have no lock: the worker uses them while
// it runs, and close touches them after stopping it.
std::deque<CURL*> s_freeHandles;
std::map<CURL*, CURL_SESSION> s_transfers;

std::atomic<uint64_t> s_nMemoryBodyLimit{QZCurlClient::kDefaultMemoryBodyLimit};

bool s_bGlobalInit = false;
CURL* s_pEasyHandle = nullptr;
curl_slist* s_pEasyHeaders = nullptr;
CURLM* s_pMultiHandle = nullptr;
int s_nRunning = 0;
std::atomic<uint64_t> s_nWaits{0};

// The longest wait for transfer activity: libcurl's own timers usually end
// a wait sooner, and a close wakes it at once (curl_multi_wakeup).
const int kWaitCapMs = 1000;

// The error text of a failed transfer: the handle's own error buffer, else
// libcurl's text of the result, else the HTTP status.
std::string failure_text(CURL* pHandle, CURLcode eResult, long nCode) {
  // An empty buffer counts as no text. A transfer that ended with CURLE_OK but status 404 and left
  // the buffer empty yields "HTTP response code 404".
  const char* szBuf = QZCurlTransfer::curl_error_text(pHandle);
  if (szBuf && szBuf[0]) return szBuf;
  if (eResult != CURLE_OK) return curl_easy_strerror(eResult);
  char sz[64];
  snprintf(sz, sizeof(sz), "HTTP response code %ld", nCode);
  return sz;
}

// Aborts a single-handle transfer once the worker thread is interrupted.
int abort_when_interrupted(void* pThread, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // A non-zero answer makes libcurl end the transfer with an error, so curl_easy_perform returns
  // early and close need not wait for a long download.
  return static_cast<QZThread*>(pThread)->is_interrupted() ? 1 : 0;
}

// Lets libcurl do whatever work is possible now without waiting. Old libcurl releases ask for an
// immediate further call with CURLM_CALL_MULTI_PERFORM, hence the loop. pStillRunning receives the
// number of transfers not yet finished.
void drive_multi(int* pStillRunning) {
  CURLMcode mc;
  do {
    mc = curl_multi_perform(s_pMultiHandle, pStillRunning);
  } while (mc == CURLM_CALL_MULTI_PERFORM);
}
}  // namespace

std::atomic<bool> QZCurlClient::s_bInitialised{false};

void QZCurlClient::setMemoryBodyLimit(uint64_t nBytes) {
  s_nMemoryBodyLimit = nBytes != 0 ? nBytes : kDefaultMemoryBodyLimit;
}

uint64_t QZCurlClient::getMemoryBodyLimit() {
  return s_nMemoryBodyLimit;
}

uint64_t QZCurlClient::getWaitCount() {
  return s_nWaits;
}

QZCurlClient* QZCurlClient::shareInstance() {
  // Built on the first call. When that comes after the globals above are built, it is also
  // destroyed before them, so the destructor's close still finds the queues and locks alive.
  static QZCurlClient s_client;
  return &s_client;
}

QZCurlClient::QZCurlClient() : m_pNetThread(nullptr), m_nMode(-1) {}

QZCurlClient::~QZCurlClient() {
  close();
}

bool QZCurlClient::init(int nMode) {
  if (s_bInitialised) return true;
  if (!s_bGlobalInit) {
    curl_global_init(CURL_GLOBAL_ALL);
    s_bGlobalInit = true;
  }
  // Set before the worker starts, because run chooses its branch by it.
  m_nMode = nMode;
  if (nMode == MODE_MULTI) {
    if (!s_pMultiHandle) {
      s_pMultiHandle = curl_multi_init();
      if (!s_pMultiHandle) return false;
    }
    for (CURL* h : s_freeHandles) QZCurlTransfer::curl_easy_cleanup_configure(h);
    s_freeHandles.clear();
    for (int i = 0; i < kMultiHandles; ++i) {
      // A handle that cannot be created is skipped, so fewer than kMultiHandles transfers may run
      // at once.
      if (CURL* h = QZCurlTransfer::curl_easy_init_configure()) s_freeHandles.push_back(h);
    }
  } else if (nMode == MODE_EASY) {
    if (!s_pEasyHandle) s_pEasyHandle = QZCurlTransfer::curl_easy_init_configure();
  }
  if (!m_pNetThread) m_pNetThread = new QZThread(this, 0);
  if (m_pNetThread->get_thread_handle()) m_pNetThread->stop();
  if (m_pNetThread->start() != 0) {
    QZ_CURL_ERROR(" ... QZCurlClient::init net loading thread error");
    close();
    return false;
  }
  QZ_CURL_DEBUG(" ... QZCurlClient::startup net loading thread");
  s_bInitialised = true;
  return true;
}

void QZCurlClient::close() {
  if (m_pNetThread) {
    // Interrupt before waking: the worker resets the event itself, and must
    // find the flag set once it is awake.
    m_pNetThread->interrupt();
    s_wakeEvent.set();
    // The event reaches a worker sleeping in run, but not one inside curl_multi_poll; this call
    // ends that wait. libcurl allows it from another thread.
    if (s_pMultiHandle) curl_multi_wakeup(s_pMultiHandle);
    m_pNetThread->stop();
    delete m_pNetThread;
    m_pNetThread = nullptr;
  }
  if (m_nMode == MODE_MULTI) {
    // Usually empty, since the worker aborts its own transfers when interrupted. Records remain
    // when run ended first, for instance after a failed poll. Their answers go to the queue even
    // if a callback is set, because callbacks run on the worker thread.
    for (auto& it : s_transfers) {
      CURL_SESSION& s = it.second;
      curl_multi_remove_handle(s_pMultiHandle, s.m_pHandle);
      curl_slist_free_all(s.m_pHeaders);
      QZCurlTransfer::curl_easy_cleanup_configure(s.m_pHandle);
      if (s.m_pResponse) {
        s.m_pResponse->setSucceed(false);
        s.m_pResponse->setErrorBuffer("transfer aborted: the HTTP client closed");
        QZCurlTransfer::finishBodyFile(s.m_pResponse->getCurlRequest(), false);
        answerQueued(s.m_pResponse);
      }
    }
    s_transfers.clear();
    s_nRunning = 0;
    for (CURL* h : s_freeHandles) QZCurlTransfer::curl_easy_cleanup_configure(h);
    s_freeHandles.clear();
    // Comes after the easy handles have been removed and freed, the order libcurl asks for.
    // curl_global_cleanup follows last, when no handle is left.
    if (s_pMultiHandle) curl_multi_cleanup(s_pMultiHandle);
    s_pMultiHandle = nullptr;
  } else if (m_nMode == MODE_EASY) {
    QZCurlTransfer::curl_easy_cleanup_configure(s_pEasyHandle);
    curl_slist_free_all(s_pEasyHeaders);
    s_pEasyHandle = nullptr;
    s_pEasyHeaders = nullptr;
  }
  if (s_bGlobalInit) {
    curl_global_cleanup();
    s_bGlobalInit = false;
  }
  s_bInitialised = false;
}

// From here until its response is handed over, the request belongs to the client and must not be
// changed or released. A request sent before init waits in the queue, and the event stays set for
// the worker to find.
void QZCurlClient::send(QZCurlRequest* pRequest) {
  if (!pRequest) return;
  {
    QZAutoLock lock(&s_requestLock);
    s_requestQueue.push_back(pRequest);
  }
  // Set after the push: the worker resets the event only while holding the lock with the queue
  // empty, so a new request cannot lose its wake-up. A running batch does not notice it and takes
  // the request when the batch has ended.
  s_wakeEvent.set();
}

QZCurlResponse* QZCurlClient::getResult() {
  QZAutoLock lock(&s_responseLock);
  if (s_responseQueue.empty()) return nullptr;
  QZCurlResponse* p = s_responseQueue.front();
  s_responseQueue.pop_front();
  return p;
}

void QZCurlClient::cleanResult(QZCurlResponse* pResponse) {
  if (!pResponse) return;
  // The request is reached through the response, so it is fetched before the response goes back to
  // its pool. Neither pointer may be used afterwards.
  if (QZCurlRequest* pRequest = pResponse->getCurlRequest()) pRequest->release();
  pResponse->release();
}

bool QZCurlClient::interrupted() const {
  return m_pNetThread && m_pNetThread->is_interrupted();
}

void QZCurlClient::run() {
  while (!interrupted()) {
    // While requests remain the event is still set and this wait returns at once; each pass
    // handles one request in mode 0 and one or more batches in mode 1.
    int r = s_wakeEvent.wait(0xFFFFFFFFu);
    if (r < 0) {
      QZ_CURL_ERROR(" ... http loading thread run error");
      break;
    }
    if (interrupted()) break;
    if (m_nMode == MODE_MULTI)
      curl_run_multi();
    else if (m_nMode == MODE_EASY)
      curl_run_easy();
  }
}

void QZCurlClient::answerQueued(QZCurlResponse* pResponse) {
  QZAutoLock lock(&s_responseLock);
  s_responseQueue.push_back(pResponse);
}

// Hands over a finished pair on the worker thread. A callback runs right here, so the next
// transfers wait until it returns; without one the response stays queued for getResult.
void QZCurlClient::answer(QZCurlResponse* pResponse) {
  QZCurlRequest* pRequest = pResponse->getCurlRequest();
  if (pRequest && pRequest->getResultCallBack())
    pRequest->getResultCallBack()(pResponse);
  else
    answerQueued(pResponse);
}

// Performs one request from start to answer and returns 0. With an empty queue it resets the event
// and returns -1, which puts run to sleep.
int QZCurlClient::curl_run_easy() {
  QZCurlRequest* pRequest = nullptr;
  {
    QZAutoLock lock(&s_requestLock);
    if (s_requestQueue.empty()) {
      s_wakeEvent.reset();
      return -1;
    }
    pRequest = s_requestQueue.front();
    s_requestQueue.pop_front();
  }
  QZCurlResponse* pResponse = QZCurlResponse::allocObject();
  pResponse->setCurlRequest(pRequest);
  CURL* h = s_pEasyHandle;
  QZCurlTransfer::curl_easy_reset_configure(h);
  // The list of the previous request, freed only after the reset, because the handle points to it
  // until then.
  curl_slist_free_all(s_pEasyHeaders);
  s_pEasyHeaders = nullptr;
  bool bSetUp = QZCurlTransfer::curl_set_task(h, pRequest, pResponse, &s_pEasyHeaders);
  CURLcode eResult = CURLE_FAILED_INIT;
  long nCode = -1;
  bool bOk = false;
  if (bSetUp) {
    // A handle has room for one progress callback, and the request's own takes precedence over the
    // interruption check.
    if (!pRequest->getProgressCallback()) {
      curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &abort_when_interrupted);
      curl_easy_setopt(h, CURLOPT_XFERINFODATA, m_pNetThread);
      // libcurl calls the progress function only when this option is off.
      curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    }
    eResult = curl_easy_perform(h);
    bool bInfo = curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &nCode) == CURLE_OK;
    pResponse->setResponseCode(static_cast<int>(nCode));
    bOk = eResult == CURLE_OK && bInfo && nCode == 200;
  }
  if (!bOk) {
    pResponse->setErrorBuffer(h ? failure_text(h, eResult, nCode).c_str() : "no transfer handle");
    QZCurlTransfer::endedOverBodyLimit(pResponse, eResult);
  }
  // finishBodyFile stands first in the condition so that it runs for failed transfers too; its
  // result matters only when the download itself succeeded.
  if (!QZCurlTransfer::finishBodyFile(pRequest, bOk) && bOk) {
    bOk = false;
    pResponse->setErrorBuffer("cannot complete the downloaded file");
  }
  pResponse->setSucceed(bOk);
  answer(pResponse);
  return 0;
}

// Does not answer the request: the caller does so afterwards, through the queue or through answer.
void QZCurlClient::curl_fail_start(CURL* h, QZCurlRequest* pRequest, QZCurlResponse* pResponse,
                                   curl_slist* pHeaders, const char* szWhy) {
  pResponse->setErrorBuffer(szWhy);
  pResponse->setSucceed(false);
  curl_slist_free_all(pHeaders);
  QZCurlTransfer::curl_easy_reset_configure(h);
  s_freeHandles.push_back(h);
  QZCurlTransfer::finishBodyFile(pRequest, false);
}

// Adds a set-up handle to the multi handle and records the transfer. When
// libcurl refuses the handle, the request is answered as failed and the
// handle goes back to the free list.
bool QZCurlClient::curl_start_transfer(CURL* h, QZCurlRequest* pRequest,
                                       QZCurlResponse* pResponse) {
  curl_slist* pHeaders = nullptr;
  if (!QZCurlTransfer::curl_set_task(h, pRequest, pResponse, &pHeaders)) {
    // A failed set-up is answered through the queue, callback or not.
    curl_fail_start(h, pRequest, pResponse, pHeaders,
                    failure_text(h, CURLE_FAILED_INIT, 0).c_str());
    answerQueued(pResponse);
    return false;
  }
  CURLMcode mc = curl_multi_add_handle(s_pMultiHandle, h);
  if (mc != CURLM_OK) {
    QZ_CURL_ERROR(" ... curl_multi_add_handle failed: %s", curl_multi_strerror(mc));
    curl_fail_start(h, pRequest, pResponse, pHeaders, curl_multi_strerror(mc));
    answer(pResponse);
    return false;
  }
  // The record keeps the header list alive, since libcurl reads it during the transfer without
  // copying it. It also leads from the handle back to the response when the transfer ends.
  CURL_SESSION& s = s_transfers[h];
  s.m_pHandle = h;
  s.m_pHeaders = pHeaders;
  s.m_pResponse = pResponse;
  ++s_nRunning;
  return true;
}

bool QZCurlClient::curl_update_handle_list() {
  bool bAdded = false;
  // Counted once up front, because a failed start puts its handle back on the list. With ten free
  // handles at most ten requests are taken per call, even if all of them fail to start.
  const size_t nFree = s_freeHandles.size();
  for (size_t i = 0; i < nFree && !s_freeHandles.empty(); ++i) {
    QZCurlRequest* pRequest = nullptr;
    {
      QZAutoLock lock(&s_requestLock);
      if (s_requestQueue.empty()) break;
      pRequest = s_requestQueue.front();
      s_requestQueue.pop_front();
    }
    QZCurlResponse* pResponse = QZCurlResponse::allocObject();
    pResponse->setCurlRequest(pRequest);
    CURL* h = s_freeHandles.front();
    s_freeHandles.pop_front();
    if (curl_start_transfer(h, pRequest, pResponse)) bAdded = true;
  }
  return bAdded;
}

void QZCurlClient::curl_abort_transfers(const char* szWhy) {
  std::vector<CURL_SESSION> transfers;
  transfers.reserve(s_transfers.size());
  // The records are copied out and the table and count emptied first, so no callback runs while an
  // aborted transfer still counts as running.
  for (auto& it : s_transfers) transfers.push_back(it.second);
  s_transfers.clear();
  s_nRunning = 0;
  for (CURL_SESSION& s : transfers) {
    curl_multi_remove_handle(s_pMultiHandle, s.m_pHandle);
    curl_slist_free_all(s.m_pHeaders);
    QZCurlTransfer::curl_easy_reset_configure(s.m_pHandle);
    s_freeHandles.push_back(s.m_pHandle);
    QZCurlResponse* pResponse = s.m_pResponse;
    pResponse->setSucceed(false);
    pResponse->setErrorBuffer(szWhy);
    QZCurlTransfer::finishBodyFile(pResponse->getCurlRequest(), false);
    answer(pResponse);
  }
}

// Starts as many requests as there are free handles, runs them all to their end, then handles the
// results and starts the next batch, until nothing runs. Retries started while handling results
// join that next batch.
void QZCurlClient::curl_run_multi() {
  curl_update_handle_list();
  while (s_nRunning > 0) {
    if (interrupted()) {
      curl_abort_transfers("transfer aborted: the HTTP client closed");
      return;
    }
    int nStill = 0;
    drive_multi(&nStill);
    bool bBroken = false;
    // The whole batch runs to its end before anything is answered.
    while (nStill > 0) {
      if (interrupted()) {
        curl_abort_transfers("transfer aborted: the HTTP client closed");
        return;
      }
      // Waits on the transfers' sockets, whatever their numbers, until one
      // is ready, libcurl's next timer is due or close wakes the worker.
      ++s_nWaits;
      int nReady = 0;
      // A failed poll leaves the transfers in place: the loop is left with s_nRunning above 0, the
      // event is not reset, and run enters this method again to carry on with them.
      if (curl_multi_poll(s_pMultiHandle, nullptr, 0, kWaitCapMs, &nReady) != CURLM_OK) {
        bBroken = true;
        break;
      }
      drive_multi(&nStill);
    }
    if (bBroken) {
      // The event stays set while transfers run: the worker comes back.
      QZThread::sleep(10);
      break;
    }
    int nHandled = 0;
    int nLeft = 0;
    // Reading results may start retries on the same multi handle; they raise s_nRunning again and
    // so keep the outer loop going.
    while (CURLMsg* pMsg = curl_multi_info_read(s_pMultiHandle, &nLeft)) {
      curl_handle_message(pMsg);
      ++nHandled;
    }
    if (nHandled == 0 && nStill == 0 && s_nRunning > 0) {
      // libcurl reports nothing running and nothing finished: never spin.
      curl_abort_transfers("transfer lost by libcurl");
    }
    curl_update_handle_list();
  }
  // Checking and resetting under the lock keeps a send from slipping in between. If starts failed
  // and requests are still queued, the event stays set and run comes back.
  QZAutoLock lock(&s_requestLock);
  if (s_requestQueue.empty() && s_nRunning == 0) s_wakeEvent.reset();
}

void QZCurlClient::curl_handle_message(CURLMsg* pMsg) {
  if (pMsg->msg != CURLMSG_DONE) {
    QZ_CURL_ERROR(" ... curl response message:%s ", curl_easy_strerror(pMsg->data.result));
    return;
  }
  CURL* h = pMsg->easy_handle;
  // Copied now, because libcurl's message is no longer valid once its handle leaves the multi
  // handle below.
  const CURLcode eResult = pMsg->data.result;
  auto it = s_transfers.find(h);
  if (it == s_transfers.end()) {
    curl_multi_remove_handle(s_pMultiHandle, h);
    return;
  }
  // A copy, since the table entry is erased before the response and request are used for the last
  // time.
  CURL_SESSION s = it->second;
  QZCurlResponse* pResponse = s.m_pResponse;
  QZCurlRequest* pRequest = pResponse->getCurlRequest();
  long nCode = 0;
  const bool bInfo = curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &nCode) == CURLE_OK;
  // 206 counts as success here because a retry that continues a broken-off body is answered with
  // partial content.
  const bool bOk = eResult == CURLE_OK && bInfo && (nCode == 200 || nCode == 206);
  bool bOverLimit = false;
  if (!bOk) {
    pResponse->setErrorBuffer(failure_text(h, eResult, nCode).c_str());
    QZ_CURL_ERROR(" ... curl response message:%s ", curl_easy_strerror(eResult));
    bOverLimit = QZCurlTransfer::endedOverBodyLimit(pResponse, eResult);
  }
  pResponse->setSucceed(bOk);
  pResponse->setResponseCode(static_cast<int>(nCode));

  curl_slist_free_all(s.m_pHeaders);
  s_transfers.erase(it);
  curl_multi_remove_handle(s_pMultiHandle, h);
  QZCurlTransfer::curl_easy_reset_configure(h);
  --s_nRunning;

  // Another attempt would bring the same answer: an answer over its bound
  // is not tried again.
  if (!bOk && !bOverLimit && pRequest && pRequest->getRetryCount() > 0 && nCode != 404) {
    sleep_ms(50);
    pRequest->setResume(true);
    // Counted down first: a retry whose set-up fails hands the pair over.
    pRequest->setRetryCount(pRequest->getRetryCount() - 1);
    curl_retry_task(h, pRequest, pResponse, eResult);
    return;
  }
  // No retry: the handle is free before the answer goes out, and the body file is finished before
  // the consumer sees the response.
  s_freeHandles.push_back(h);
  if (!QZCurlTransfer::finishBodyFile(pRequest, bOk) && bOk) {
    pResponse->setSucceed(false);
    pResponse->setErrorBuffer("cannot complete the downloaded file");
  }
  answer(pResponse);
}

// Restarts a failed request on the same handle and response, choosing the first byte to ask for. A
// memory GET that broke off with status 200 after 1000 bytes continues at offset 1000; after a
// status 500 the kept bytes are dropped and the offset is 0.
void QZCurlClient::curl_retry_task(CURL* h, QZCurlRequest* pRequest, QZCurlResponse* pResponse,
                                   CURLcode eLastResult) {
  QZ_CURL_INFO(" ... curl retry task %s", pRequest->getURL().c_str());
  int64_t nOffset = 0;
  const int nCode = pResponse->getResponseCode();
  const bool bFile = pRequest->getDataStreamType() == QZCurlRequest::STREAM_FILE;
  // A server that refused to continue at the offset gets a fresh start.
  const bool bRangeRefused = eLastResult == CURLE_RANGE_ERROR;
  if (pRequest->isResume() && pRequest->getRequestType() == QZCurlRequest::HTTP_GET &&
      (nCode == 200 || nCode == 206) && !bRangeRefused) {
    // The body broke off: continue after the bytes already kept.
    if (bFile) {
      if (FILE* f = pRequest->getBodyFile()) {
        fflush(f);
        off_t nPos = ftello(f);
        // ftello gives -1 on failure, which becomes offset 0.
        nOffset = nPos > 0 ? static_cast<int64_t>(nPos) : 0;
      }
    } else {
      nOffset = static_cast<int64_t>(pResponse->getResponseData().size());
    }
  } else {
    // These bytes are not part of the resource: start again from byte 0.
    if (bFile) {
      if (FILE* f = pRequest->getBodyFile()) {
        fclose(f);
        pRequest->setBodyFile(nullptr);
      }
    } else {
      pResponse->getResponseData().clear();
    }
  }
  pRequest->setRangeFromValue(nOffset);
  // The result can be ignored: a start that fails has already answered the request and returned
  // the handle.
  curl_start_transfer(h, pRequest, pResponse);
}
