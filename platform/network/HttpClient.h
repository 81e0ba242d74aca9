// The engine's HTTP client: requests go to one worker thread that transfers
// them with libcurl, one after another; each response is handed to its
// request's callback on the main thread, in the frame loop (the scheduler),
// in the order the transfers finished.
//
//   HttpRequest* r = HttpRequest::create();
//   r->setRequestType(HttpRequest::kHttpPost);
//   r->setUrl("http://host/upload");
//   r->setRequestData(bytes, n);
//   r->setResponseCallback(this, httpresponse_selector(Me::onDone));
//   HttpClient::getInstance()->send(r);
//
// Only http and https URLs are fetched, redirects are not followed; a
// transfer that fails answers with success false and an error text. An
// answer body longer than the bound (getMaxBodySize) fails that way too,
// with an empty body and a log line.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Object.h"

namespace engine {

class HttpRequest;
class HttpResponse;

class HttpClient : public Object {
 public:
  static HttpClient* getInstance();
  // Stops the worker (waiting for the transfer in progress) and drops what
  // is still queued or undelivered without calling back.
  static void destroyInstance();

  // The most bytes of one answer body held in memory, for transfers that
  // start afterwards; 0 restores the default. Any thread.
  static constexpr size_t kDefaultMaxBodySize = size_t(256) << 20;
  static void setMaxBodySize(size_t bytes);
  static size_t getMaxBodySize();

  // Queues the request (retained until its response was delivered).
  void send(HttpRequest* request);

  // Seconds; apply to transfers that start afterwards.
  void setTimeoutForConnect(int seconds) { m_nConnectTimeout = seconds; }
  int getTimeoutForConnect() const { return m_nConnectTimeout; }
  void setTimeoutForRead(int seconds) { m_nReadTimeout = seconds; }
  int getTimeoutForRead() const { return m_nReadTimeout; }

  // Requests sent whose response was not yet delivered.
  int getPendingCount() const;

  // The frame step that delivers finished responses (scheduled while any
  // request is pending). When a callback destroys the instance, the
  // responses not yet delivered are dropped without a call.
  void dispatchResponseCallbacks(float delta);

 private:
  // What the worker needs of a request, copied on the main thread so the
  // worker never touches an engine object.
  struct Job {
    HttpRequest* request;  // owned by the client until delivery
    int type;
    std::string url;
    std::vector<char> body;
    std::vector<std::string> headers;
    int connectTimeout;
    int readTimeout;
    size_t maxBody;
  };
  struct Done {
    HttpRequest* request;
    bool succeed;
    int code;
    std::vector<char> body;
    std::string error;
  };

  HttpClient();
  ~HttpClient() override;
  void workerLoop();
  void stopDelivery();
  static Done transfer(const Job& job);

  int m_nConnectTimeout = 30;
  int m_nReadTimeout = 60;
  int m_nPending = 0;  // main thread only
  bool m_bScheduled = false;

  mutable std::mutex m_mutex;
  std::condition_variable m_cond;
  std::deque<Job> m_queue;
  std::deque<Done> m_done;
  bool m_bStopping = false;
  std::thread m_worker;
};

}  // namespace engine
