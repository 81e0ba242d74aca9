// The process-wide HTTP client. Callers queue requests with send; one worker
// thread performs them with libcurl, one at a time on a single easy handle
// (mode 0) or up to ten at once on a multi handle (mode 1). A finished
// transfer's response goes to the request's result callback on the worker
// thread, or waits in the response queue for getResult; the consumer gives
// the pair back with cleanResult.
//
// Mode 1 runs its transfers in batches: the transfers started together all
// end before any of them is answered or a new request starts. A failed
// transfer is tried again (up to the request's retry count, never after a
// 404), continuing a broken-off GET from the bytes already received.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include <curl/curl.h>

#include "common/base/IRunnable.h"
#include "qznet/curl/QZCurlRequest.h"
#include "qznet/curl/QZCurlResponse.h"

class QZThread;

// One transfer added to the multi handle.
struct CURL_SESSION {
  CURL* m_pHandle = nullptr;
  curl_slist* m_pHeaders = nullptr;  // owned by the record
  QZCurlResponse* m_pResponse = nullptr;
};

class QZCurlClient : public virtual IRunnable {
 public:
  enum { MODE_EASY = 0, MODE_MULTI = 1 };
  // Transfers running at once in mode 1.
  static const int kMultiHandles = 10;
  // The default bound of an answer body held in memory.
  static constexpr uint64_t kDefaultMemoryBodyLimit = uint64_t(256) << 20;

  // The most bytes of one answer body held in memory, for every request (a
  // request may ask for less, QZCurlRequest::setMaxBodySize): a longer answer
  // fails with a log line, and is not tried again. 0 restores the default.
  // Answers saved to files are not bound. Any thread; a transfer takes the
  // value when it is set up.
  static void setMemoryBodyLimit(uint64_t nBytes);
  static uint64_t getMemoryBodyLimit();

  static QZCurlClient* shareInstance();

  // Starts the client once; a second call changes nothing and answers true.
  bool init(int nMode);
  // Stops the worker (aborting running transfers, answered as failed) and
  // frees every libcurl handle. Queued requests and uncollected responses
  // stay queued.
  void close();
  void send(QZCurlRequest* pRequest);
  QZCurlResponse* getResult();
  // Gives the response and its request back to their pools.
  void cleanResult(QZCurlResponse* pResponse);
  void run() override;

  // One-off queries on private handles, on the caller's thread; they answer
  // only while the client is started.
  bool getHeaderInfo(const char* szUrl, std::string& strText);
  double getTargetSize(const char* szUrl);
  std::string versionInfo();

  bool isInitialised() const { return s_bInitialised.load(); }
  // How often the worker has waited for activity of running transfers
  // (mode 1), since the process started.
  static uint64_t getWaitCount();
  int getMode() const { return m_nMode; }

  virtual ~QZCurlClient();

 private:
  QZCurlClient();
  QZCurlClient(const QZCurlClient&) = delete;
  QZCurlClient& operator=(const QZCurlClient&) = delete;

  bool interrupted() const;
  int curl_run_easy();
  void curl_run_multi();
  bool curl_update_handle_list();
  void curl_handle_message(CURLMsg* pMsg);
  void curl_retry_task(CURL* pHandle, QZCurlRequest* pRequest, QZCurlResponse* pResponse,
                       CURLcode eLastResult);
  bool curl_start_transfer(CURL* pHandle, QZCurlRequest* pRequest, QZCurlResponse* pResponse);
  // A transfer that could not start: failed with the text, its header list
  // freed, the handle reset and free again, the body file dropped.
  void curl_fail_start(CURL* pHandle, QZCurlRequest* pRequest, QZCurlResponse* pResponse,
                       curl_slist* pHeaders, const char* szWhy);
  void curl_abort_transfers(const char* szWhy);
  void answer(QZCurlResponse* pResponse);
  void answerQueued(QZCurlResponse* pResponse);

  QZThread* m_pNetThread;
  int m_nMode;

  static std::atomic<bool> s_bInitialised;
};
