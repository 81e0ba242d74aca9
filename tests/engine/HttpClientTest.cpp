// The engine's HTTP client against the loopback test server: transfers on
// the worker, answers only in the frame loop, targets kept until then.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/Director.h"
#include "platform/network/HttpClient.h"
#include "platform/network/HttpRequest.h"
#include "platform/network/HttpResponse.h"
#include "tests/support/LogCapture.h"
#include "tests/support/QZTestHttpServer.h"

namespace {

// Sends requests through the shared HttpClient to a local test server and records what comes back.
// Transfers go on outside the frame loop, but callbacks run only inside Director::mainLoop, so a
// test has to run frames before it can see an answer. The fixture holds the server, the list of
// recorded answers and the flag that tells when a Receiver was destroyed. Object lifetimes matter
// throughout: requests keep their target, and the pool keeps requests until it is cleared.
struct Answer {
  std::string tag;
  bool succeed;
  int code;
  std::string body;
};

// Callback target that copies each response into the test's list. It writes through bare pointers,
// also from its destructor, so the list and the flag must outlive its last reference.
class Receiver : public engine::Object {
 public:
  explicit Receiver(std::vector<Answer>* answers, bool* destroyed)
      : m_pAnswers(answers), m_pDestroyed(destroyed) {}
  ~Receiver() override { *m_pDestroyed = true; }
  void onDone(engine::Object* client, engine::Object* response) {
    EXPECT_EQ(client, engine::HttpClient::getInstance());
    auto* r = dynamic_cast<engine::HttpResponse*>(response);
    // A failed ASSERT returns from this callback only: no answer is recorded, and the test then
    // fails when its wait runs out.
    ASSERT_NE(r, nullptr);
    // The body is copied by range, not as a C string, so zero bytes survive and the Answer does
    // not depend on the response's lifetime.
    const std::vector<char>& data = *r->getResponseData();
    m_pAnswers->push_back({r->getHttpRequest()->getTag(), r->isSucceed(), r->getResponseCode(),
                           std::string(data.begin(), data.end())});
  }

 private:
  std::vector<Answer>* m_pAnswers;
  bool* m_pDestroyed;
};

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_server.start()); }
  // Destroying the client and clearing the pool here drops references to targets while the
  // fixture's members still exist; a Receiver's destructor writes to m_bDestroyed. A bound of 0
  // brings back the default for the next test.
  void TearDown() override {
    engine::HttpClient::setMaxBodySize(0);
    engine::HttpClient::destroyInstance();
    engine::AutoreleasePool::sharedPool()->clear();
  }

  // Builds one request and queues it. The request is not released here, so tests clear the pool
  // before they expect the target to be gone.
  void send(engine::Object* target, const std::string& url, const std::string& tag,
            const std::string& body,
            engine::HttpRequest::Type type = engine::HttpRequest::kHttpPost) {
    engine::HttpRequest* request = engine::HttpRequest::create();
    request->setRequestType(type);
    request->setUrl(url.c_str());
    request->setTag(tag.c_str());
    // Pointer and size are passed together, so a body may hold zero bytes.
    request->setRequestData(body.data(), body.size());
    request->setResponseCallback(target, httpresponse_selector(Receiver::onDone));
    engine::HttpClient::getInstance()->send(request);
  }
  // Frames until the condition holds (at most 5 s).
  bool runFramesUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The condition is tested before the first frame, so nothing runs if it already holds. Each
    // round delivers what has arrived, then sleeps briefly to let transfers go on.
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      engine::Director::sharedDirector()->mainLoop(0.016f);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  QZTestHttpServer m_server;
  std::vector<Answer> m_answers;
  bool m_bDestroyed = false;
};

TEST_F(HttpClientTest, PostsTheBodyAndAnswersInTheFrameLoop) {
  m_server.set_answer("/up", QZTestHttpAnswer::ok("stored"));
  Receiver* receiver = new Receiver(&m_answers, &m_bDestroyed);
  // 5 + 1 + 5 = 11 bytes. The explicit length is needed, as the string would otherwise end at the
  // zero after "photo".
  const std::string body("photo\0bytes", 11);
  send(receiver, m_server.url("/up?x=1"), "shot", body);
  receiver->release();  // the request keeps it
  EXPECT_FALSE(m_bDestroyed);
  ASSERT_TRUE(m_server.wait_for_requests(1, 5000));
  // The server has the request by now; the pause gives the transfer time to finish, so that the
  // empty list below shows an answer held back, not one still on its way.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(m_answers.empty());  // nothing without a frame
  ASSERT_TRUE(runFramesUntil([&] { return !m_answers.empty(); }));
  // Drops the pool's remaining references, so the target goes with the last of them.
  engine::AutoreleasePool::sharedPool()->clear();
  EXPECT_TRUE(m_bDestroyed);
  const QZTestHttpRecord r = m_server.requests()[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.target, "/up?x=1");
  EXPECT_EQ(r.body, body);
  ASSERT_EQ(m_answers.size(), 1u);
  EXPECT_EQ(m_answers[0].tag, "shot");
  EXPECT_TRUE(m_answers[0].succeed);
  EXPECT_EQ(m_answers[0].code, 200);
  EXPECT_EQ(m_answers[0].body, "stored");
  EXPECT_EQ(engine::HttpClient::getInstance()->getPendingCount(), 0);
}

// Covers four ways to fail: a server error, a closed port, a scheme that is not HTTP and an
// unknown path. Each still gets its callback, in the order sent, which is why answers can be
// checked by index. The code is the HTTP status if a server replied and 0 if none did.
TEST_F(HttpClientTest, FailuresAnswerWithoutSuccess) {
  m_server.set_answer("/err", QZTestHttpAnswer::status_only(500));
  Receiver* receiver = new Receiver(&m_answers, &m_bDestroyed);
  send(receiver, m_server.url("/err"), "a", "x");
  send(receiver, "http://127.0.0.1:1/closed", "b", "x");
  send(receiver, "file:///etc/hostname", "c", "");
  send(receiver, m_server.url("/none"), "d", "", engine::HttpRequest::kHttpGet);
  ASSERT_TRUE(runFramesUntil([&] { return m_answers.size() == 4; }));
  EXPECT_EQ(m_answers[0].code, 500);
  for (const Answer& a : m_answers) EXPECT_FALSE(a.succeed) << a.tag;
  EXPECT_EQ(m_answers[1].code, 0);
  EXPECT_EQ(m_answers[2].code, 0);
  EXPECT_EQ(m_answers[3].code, 404);
  // The two are /err and /none; "b" went to another port.
  EXPECT_EQ(m_server.request_count(), 2u);  // the file URL never left
  receiver->release();
}

TEST_F(HttpClientTest, StoppingDropsWhatIsPending) {
  QZTestHttpAnswer slow = QZTestHttpAnswer::ok("late");
  // Longer than the 2 s allowed below, so the test fails if destroyInstance() waits for a running
  // transfer to be answered.
  slow.delay_ms = 3000;
  m_server.set_answer("/slow", slow);
  Receiver* receiver = new Receiver(&m_answers, &m_bDestroyed);
  send(receiver, m_server.url("/slow"), "a", "");
  send(receiver, m_server.url("/slow"), "b", "");
  receiver->release();
  // Makes sure that a transfer has really begun before the client is stopped.
  ASSERT_TRUE(m_server.wait_for_requests(1, 5000));
  const auto start = std::chrono::steady_clock::now();
  engine::HttpClient::destroyInstance();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  engine::AutoreleasePool::sharedPool()->clear();
  // Holds only if both unanswered requests have let go of their target.
  EXPECT_TRUE(m_bDestroyed);
  EXPECT_TRUE(m_answers.empty());
}

// An answer body is held in memory up to a bound (256 MiB unless set):
// a longer one fails with a clear error, an empty body and a log line,
// whether its length was announced or not.
TEST_F(HttpClientTest, AnswersLongerThanTheBoundFail) {
  EXPECT_EQ(engine::HttpClient::getMaxBodySize(), size_t(256) << 20);
  engine::HttpClient::setMaxBodySize(1000);
  QZTestHttpAnswer unannounced = QZTestHttpAnswer::ok(std::string(5000, 'u'));
  // Without an announced length the excess shows only while the body arrives, so this takes a
  // different path from /long.
  unannounced.announce_length = false;
  // The bound is inclusive: 1000 bytes pass and 1001 fail.
  m_server.set_answer("/fits", QZTestHttpAnswer::ok(std::string(1000, 'f')));
  m_server.set_answer("/long", QZTestHttpAnswer::ok(std::string(1001, 'l')));
  m_server.set_answer("/unannounced", unannounced);
  Receiver* receiver = new Receiver(&m_answers, &m_bDestroyed);
  QZLogCapture log;
  send(receiver, m_server.url("/fits"), "fits", "", engine::HttpRequest::kHttpGet);
  send(receiver, m_server.url("/long"), "long", "", engine::HttpRequest::kHttpGet);
  send(receiver, m_server.url("/unannounced"), "unannounced", "", engine::HttpRequest::kHttpGet);
  receiver->release();
  ASSERT_TRUE(runFramesUntil([&] { return m_answers.size() == 3; }));
  EXPECT_TRUE(m_answers[0].succeed);
  EXPECT_EQ(m_answers[0].body, std::string(1000, 'f'));
  for (int i = 1; i < 3; ++i) {
    EXPECT_FALSE(m_answers[i].succeed) << m_answers[i].tag;
    EXPECT_EQ(m_answers[i].body, "") << m_answers[i].tag;
  }
  // One line for each of the two failures, and none for the body that fits.
  EXPECT_EQ(log.count("engine", "is longer than the 1000 bytes allowed"), 2);
  engine::HttpClient::setMaxBodySize(0);
  EXPECT_EQ(engine::HttpClient::getMaxBodySize(), size_t(256) << 20);
}

// A callback that destroys the client: the answers still undelivered in
// that frame are dropped without a call, as stopping drops them.
class Destroyer : public engine::Object {
 public:
  explicit Destroyer(std::vector<std::string>* calls) : m_pCalls(calls) {}
  void onDone(engine::Object*, engine::Object* response) {
    auto* r = dynamic_cast<engine::HttpResponse*>(response);
    m_pCalls->push_back(r->getHttpRequest()->getTag());
    // Runs inside the client's own delivery, so the client goes away while the frame is still
    // handing out its answers.
    engine::HttpClient::destroyInstance();
  }

 private:
  std::vector<std::string>* m_pCalls;
};

TEST_F(HttpClientTest, ACallbackThatDestroysTheClientEndsTheDelivery) {
  m_server.set_answer("/a", QZTestHttpAnswer::ok("a"));
  std::vector<std::string> calls;
  Destroyer* target = new Destroyer(&calls);
  for (const char* tag : {"1", "2", "3"}) {
    // Built by hand because send() always binds Receiver::onDone.
    engine::HttpRequest* request = engine::HttpRequest::create();
    request->setRequestType(engine::HttpRequest::kHttpGet);
    request->setUrl(m_server.url("/a").c_str());
    request->setTag(tag);
    request->setResponseCallback(target, httpresponse_selector(Destroyer::onDone));
    engine::HttpClient::getInstance()->send(request);
  }
  // From here the requests alone keep the target alive, and after the pool is cleared the pool no
  // longer holds the requests either.
  target->release();
  engine::AutoreleasePool::sharedPool()->clear();
  // All three answered before the frame that delivers them.
  ASSERT_TRUE(m_server.wait_for_requests(3, 5000));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  engine::Director::sharedDirector()->mainLoop(0.016f);
  // More frames show that the dropped answers do not turn up later.
  for (int i = 0; i < 5; ++i) engine::Director::sharedDirector()->mainLoop(0.016f);
  EXPECT_EQ(calls, std::vector<std::string>{"1"});
}

}  // namespace
