/*
 * Runs HTTP transfers on one worker thread and hands the results back in the frame loop. send
 * copies a request into a job and queues it; the worker runs jobs in order through libcurl and
 * queues each outcome; a scheduled step empties that second queue and calls the targets. One mutex
 * guards both queues and the stop flag, while the pending count and scheduling flag stay on the
 * main thread without a lock. The reference taken in send travels with the job and its outcome
 * until delivery or teardown releases it.
 */
#include "platform/network/HttpClient.h"

#include <curl/curl.h>

#include <atomic>
#include <mutex>
#include <string>

#include "platform/engine/Director.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Scheduler.h"
#include "platform/network/HttpRequest.h"
#include "platform/network/HttpResponse.h"

namespace engine {

namespace {

HttpClient* s_pClient = nullptr;
std::atomic<bool> s_bAbort{false};  // set while the client stops: ends a transfer early

std::atomic<size_t> s_nMaxBody{HttpClient::kDefaultMaxBodySize};

// The body of one transfer, held up to its bound.
struct BodySink {
  std::vector<char>* body;
  size_t limit;
  bool over;
};

size_t appendBody(char* data, size_t size, size_t count, void* user) {
  BodySink* sink = static_cast<BodySink*>(user);
  const size_t n = size * count;
  // Written as a subtraction so the sum cannot overflow; the first test keeps limit - n from
  // wrapping. With limit 100 and 90 bytes held, a chunk of 20 fails because 90 > 80, and a chunk
  // of 10 still fits.
  if (n > sink->limit || sink->body->size() > sink->limit - n) {
    sink->over = true;
    return 0;  // libcurl ends the transfer with a write error
  }
  sink->body->insert(sink->body->end(), data, data + n);
  return n;
}

// libcurl calls this during a transfer, and a non-zero result ends it, so the destructor's join
// need not wait for the timeout.
int abortCheck(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return s_bAbort.load() ? 1 : 0;
}

}  // namespace

void HttpClient::setMaxBodySize(size_t bytes) {
  s_nMaxBody = bytes != 0 ? bytes : kDefaultMaxBodySize;
}

size_t HttpClient::getMaxBodySize() {
  return s_nMaxBody.load();
}

HttpClient* HttpClient::getInstance() {
  if (!s_pClient) s_pClient = new HttpClient();
  return s_pClient;
}

void HttpClient::destroyInstance() {
  if (!s_pClient) return;
  HttpClient* client = s_pClient;
  // Cleared before the release so that a delivery loop still running sees the change and drops its
  // remaining responses.
  s_pClient = nullptr;
  client->stopDelivery();  // the scheduler holds the client while it delivers
  client->release();
}

HttpClient::HttpClient() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  s_bAbort = false;
  m_worker = std::thread(&HttpClient::workerLoop, this);
}

HttpClient::~HttpClient() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Set under the mutex: otherwise the worker could test the flag, miss the notify and sleep for
    // good, and the join would hang.
    m_bStopping = true;
  }
  s_bAbort = true;
  m_cond.notify_all();
  if (m_worker.joinable()) m_worker.join();
  s_bAbort = false;
  // After the join no other thread touches the queues, so they are read without the lock.
  for (Job& job : m_queue) job.request->release();
  for (Done& done : m_done) done.request->release();
}

void HttpClient::send(HttpRequest* request) {
  if (!request) return;
  request->retain();
  Job job{request,
          request->getRequestType(),
          request->getUrl(),
          std::vector<char>(request->getRequestData(),
                            request->getRequestData() + request->getRequestDataSize()),
          request->getHeaders(),
          m_nConnectTimeout,
          m_nReadTimeout,
          s_nMaxBody.load()};
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.push_back(std::move(job));
  }
  m_cond.notify_one();
  ++m_nPending;
  if (!m_bScheduled) {
    Director::sharedDirector()->getScheduler()->scheduleSelector(
        schedule_selector(HttpClient::dispatchResponseCallbacks), this, 0.f, false);
    m_bScheduled = true;
  }
}

int HttpClient::getPendingCount() const {
  return m_nPending;
}

void HttpClient::workerLoop() {
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_cond.wait(lock, [this] { return m_bStopping || !m_queue.empty(); });
      // Stopping wins over queued work; the jobs left behind are released by the destructor.
      if (m_bStopping) return;
      job = std::move(m_queue.front());
      m_queue.pop_front();
    }
    // Runs without the lock, so send and delivery do not wait for the network.
    Done done = transfer(job);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_done.push_back(std::move(done));  // when stopping, released by the destructor
  }
}

HttpClient::Done HttpClient::transfer(const Job& job) {
  Done done{job.request, false, 0, {}, {}};
  CURL* h = curl_easy_init();
  if (!h) {
    done.error = "curl_easy_init failed";
    return done;
  }
  char error[CURL_ERROR_SIZE] = {0};
  curl_slist* headers = nullptr;
  for (const std::string& line : job.headers) headers = curl_slist_append(headers, line.c_str());
  curl_easy_setopt(h, CURLOPT_URL, job.url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps libcurl from using signals for timeouts, which is unsafe outside the main thread.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(job.connectTimeout));
  // Bounds the whole transfer, not one read: at 60, a download still making progress is cut after
  // 60 seconds.
  curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(job.readTimeout));
  BodySink sink{&done.body, job.maxBody, false};
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, appendBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
  // An announced length over the bound is refused before the body comes.
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job.maxBody));
  // Progress calls are off by default; without this abortCheck would not run.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, abortCheck);
  if (headers) curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
  switch (job.type) {
    case HttpRequest::kHttpPost:
      curl_easy_setopt(h, CURLOPT_POST, 1L);
      // libcurl keeps the pointer without copying, so job must outlive curl_easy_perform.
      curl_easy_setopt(h, CURLOPT_POSTFIELDS, job.body.data());
      curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.body.size()));
      break;
    case HttpRequest::kHttpPut:
      curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "PUT");
      curl_easy_setopt(h, CURLOPT_POSTFIELDS, job.body.data());
      curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.body.size()));
      break;
    case HttpRequest::kHttpDelete:
      curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "DELETE");
      break;
    default:
      curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
      break;
  }
  const CURLcode rc = curl_easy_perform(h);
  long code = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
  done.code = static_cast<int>(code);
  // Tested before the general error, since an overflowing sink would otherwise show up as a plain
  // write error.
  if (sink.over || rc == CURLE_FILESIZE_EXCEEDED) {
    engineLog(kLogError, "HttpClient: the answer of %s is longer than the %zu bytes allowed",
              job.url.c_str(), job.maxBody);
    done.error = "answer body over its bound of " + std::to_string(job.maxBody) + " bytes";
    // The swap also frees the memory, which clear would not.
    std::vector<char>().swap(done.body);
  } else if (rc != CURLE_OK) {
    done.error = error[0] ? error : curl_easy_strerror(rc);
  } else if (code >= 400) {
    // The body is kept, so the callback can read the server's error answer. A 302 falls to the
    // success branch below.
    done.error = "HTTP status " + std::to_string(code);
  } else {
    done.succeed = true;
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(h);
  return done;
}

void HttpClient::dispatchResponseCallbacks(float) {
  std::deque<Done> finished;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Swapping frees the lock before any callback runs, so a callback can call send without
    // deadlock.
    finished.swap(m_done);
  }
  retain();  // a callback may destroy the instance
  for (Done& done : finished) {
    HttpRequest* request = done.request;
    if (s_pClient != this) {  // destroyed by a callback: the rest is dropped
      request->release();
      continue;
    }
    HttpResponse* response = new HttpResponse(request);
    response->setSucceed(done.succeed);
    response->setResponseCode(done.code);
    response->setResponseData(std::move(done.body));
    response->setErrorBuffer(done.error);
    if (!done.succeed)
      engineLog(kLogWarn, "HttpClient: %s failed: %s", request->getUrl(), done.error.c_str());
    // Lowered before the callback, so getPendingCount there no longer counts this request; a send
    // from the callback raises it again and keeps the step scheduled.
    --m_nPending;
    Object* target = request->getTarget();
    SEL_HttpResponse selector = request->getSelector();
    if (target && selector) (target->*selector)(this, response);
    response->release();
    request->release();
  }
  if (m_nPending == 0) stopDelivery();
  release();
}

void HttpClient::stopDelivery() {
  if (!m_bScheduled) return;
  m_bScheduled = false;
  Director::sharedDirector()->getScheduler()->unscheduleSelector(
      schedule_selector(HttpClient::dispatchResponseCallbacks), this);
}

}  // namespace engine
