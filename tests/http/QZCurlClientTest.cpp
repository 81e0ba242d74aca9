// The HTTP client worker against the loopback server: success and retry
// rules, resume of broken-off bodies, file targets, the batches of the multi
// mode, prompt close, result callbacks and the one-off queries.
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "qznet/curl/QZCurlClient.h"
#include "qznet/curl/QZCurlTransfer.h"
#include "tests/support/HighDescriptors.h"
#include "tests/support/LogCapture.h"
#include "tests/support/QZTestHttpServer.h"
#include "tests/support/TempDir.h"

// Drives the process-wide QZCurlClient with requests built by get and get_to, and judges the
// outcome from both sides: the response that wait_result polls from the client's queue, and the
// requests that the scripted server recorded. The tests call init themselves, because SetUp only
// starts the server; TearDown closes the client, so a mode chosen by one test does not reach the
// next. A response goes back through cleanResult, which empties it together with its request, so
// whatever a test wants to know about either has to be read before that call.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Byte i is (i * 131 + 17) mod 256, so the text starts 17, 148, 23. As 131 is odd, all 256 values
// appear before the sequence repeats, and a body joined at a wrong offset differs from the
// expected one unless the error is a multiple of 256. A shorter pattern is a prefix of a longer
// one.
std::string pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + 17) & 0xff);
  return s;
}

// A file that cannot be opened reads as an empty string, the same as an empty file; tests that
// care about absence ask access() instead.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Descriptors of this process open on files under folder.
int open_files_under(const std::string& folder) {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (dirent* e = readdir(d)) {
      char link[512];
      std::string fd = std::string("/proc/self/fd/") + e->d_name;
      // readlink writes no terminating null, so the target is built from the returned length. The
      // entries "." and ".." are no links: readlink fails on them and k > 0 skips them.
      ssize_t k = readlink(fd.c_str(), link, sizeof(link) - 1);
      // Only the start of the path is compared. Linux appends " (deleted)" to the link of an
      // unlinked file, so a file that was removed but is still held open counts as well.
      if (k > 0 && std::string(link, static_cast<size_t>(k)).compare(0, folder.size(), folder) == 0)
        ++n;
    }
    closedir(d);
  }
  return n;
}

long long ms_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count();
}

// Answers handed to a result callback on the worker thread.
std::mutex g_cbMutex;
// Success flag and calling thread, one pair per callback. The worker appends and the test thread
// reads, both under g_cbMutex; the vector outlives a test, so SetUp empties it.
std::vector<std::pair<bool, std::thread::id>> g_cbAnswers;

// A response handed to a callback does not show up in getResult, so the callback itself has to
// give it back. The flag is copied first because cleanResult resets it, and the lock is dropped
// before the client is called.
void on_result(QZCurlResponse* res) {
  {
    std::lock_guard<std::mutex> lock(g_cbMutex);
    g_cbAnswers.emplace_back(res->isSucceed(), std::this_thread::get_id());
  }
  QZCurlClient::shareInstance()->cleanResult(res);
}

// Server, recorded requests and temp folder are new for each test, while the client behind
// shareInstance stays the same object for the whole process.
class CurlClient : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_server.start());
    m_dir = m_tmp.path();
    std::lock_guard<std::mutex> lock(g_cbMutex);
    g_cbAnswers.clear();
  }
  void TearDown() override {
    // The order matters: close can still queue the answer of a transfer it cut short, so the queue
    // is drained after it, and the server stops last, when the worker no longer talks to it. An
    // answer left in the queue would be taken for the first result of the next test.
    client()->close();
    while (QZCurlResponse* r = client()->getResult()) client()->cleanResult(r);
    m_server.stop();
  }
  static QZCurlClient* client() { return QZCurlClient::shareInstance(); }

  // retries counts the attempts after the first: with 2 the server sees at most 3 requests. After
  // send the request comes back through the response, and cleanResult on that response returns it
  // to its pool.
  QZCurlRequest* get(const std::string& path, int retries = 0) {
    QZCurlRequest* r = QZCurlRequest::allocObject();
    r->setURL(m_server.url(path));
    r->setRequestType(QZCurlRequest::HTTP_GET);
    r->setRetryCount(retries);
    return r;
  }
  // A GET whose body goes to the file at target (to memory when empty).
  QZCurlRequest* get_to(const std::string& path, int retries, const std::string& target) {
    QZCurlRequest* r = get(path, retries);
    // Stream type and path go together; a request left alone keeps STREAM_MEMORY, the default of a
    // fresh record.
    if (!target.empty()) {
      r->setDataStreamType(QZCurlRequest::STREAM_FILE);
      r->setLocalPath(target);
    }
    return r;
  }
  // The next queued answer; null after a bounded wait.
  QZCurlResponse* wait_result(int ms = 10000) {
    // getResult returns null at once when nothing is queued, hence the polling. The steady clock
    // keeps the limit right when the system time is changed, and the limit turns a hung worker
    // into a failed test.
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
      if (QZCurlResponse* r = client()->getResult()) return r;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return nullptr;
  }
  // Copies the bytes out, so the string stays valid after cleanResult has emptied the response.
  static std::string body(QZCurlResponse* r) {
    return std::string(r->getResponseData().begin(), r->getResponseData().end());
  }

  QZTestHttpServer m_server;
  QZTempDir m_tmp;
  std::string m_dir;
};

// A 503 is tried again while retries are left, a 404 is final. So /503 with 2 retries costs 3
// requests, /404 costs 1 in spite of its 2 retries, and /flaky stops at its first good answer
// after 2 of 3 possible requests.
TEST_F(CurlClient, RetriesFollowTheRules) {
  ASSERT_TRUE(client()->init(QZCurlClient::MODE_MULTI));
  struct Case {
    const char* path;
    std::vector<QZTestHttpAnswer> script;
    int retries;
    // Requests the server must have seen: the first one plus the retries really used.
    size_t attempts;
    bool succeed;
    int code;
  } cases[] = {
      {"/503", {QZTestHttpAnswer::status_only(503)}, 2, 3, false, 503},
      {"/404", {QZTestHttpAnswer::status_only(404)}, 2, 1, false, 404},
      {"/flaky",
       {QZTestHttpAnswer::status_only(503), QZTestHttpAnswer::ok("fine")},
       2,
       2,
       true,
       200},
      {"/none", {QZTestHttpAnswer::status_only(503)}, 0, 1, false, 503},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.path);
    m_server.set_script(c.path, c.script);
    client()->send(get(c.path, c.retries));
    QZCurlResponse* r = wait_result();
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(c.succeed, r->isSucceed());
    EXPECT_EQ(c.code, r->getResponseCode());
    // Counted per path, so the requests of earlier cases need not be cleared.
    EXPECT_EQ(c.attempts, m_server.request_count(c.path));
    if (c.succeed) {
      EXPECT_EQ("fine", body(r));
    } else {
      EXPECT_FALSE(r->getErrorBuffer().empty());
    }
    client()->cleanResult(r);
  }
}

// The first answer breaks off after 1000 of 5000 bytes. The client keeps those, asks for
// "bytes=1000-" and appends the other 4000; the joined body must equal the pattern, in memory as
// well as in a file.
TEST_F(CurlClient, BrokenOffGetResumesAtTheRightOffset) {
  ASSERT_TRUE(client()->init(QZCurlClient::MODE_MULTI));
  const auto res = std::make_shared<const std::string>(pattern(5000));
  QZTestHttpAnswer broken = QZTestHttpAnswer::ok(res);
  broken.break_after = 1000;
  QZTestHttpAnswer ignoring = QZTestHttpAnswer::ok(res);
  // The whole 5000 bytes come back although only the tail was asked for; added to the 1000 already
  // held they would make a wrong body of 6000.
  ignoring.honour_range = false;
  m_server.set_script("/mem", {broken, QZTestHttpAnswer::ok(res)});
  m_server.set_script("/file", {broken, QZTestHttpAnswer::ok(res)});
  // A server that breaks off and then ignores the range: continuing is
  // refused, so the next attempt starts again from the first byte.
  m_server.set_script("/ignoring", {broken, ignoring});

  const std::string target = m_dir + "/f.bin";
  struct Case {
    const char* path;
    bool to_file;
    int retries;
    // The Range header expected on each attempt, in order, with "" for none. The length of the
    // list is also the expected number of attempts, which is why /ignoring needs 2 retries for its
    // 3 entries.
    std::vector<std::string> ranges;
  } cases[] = {
      {"/mem", false, 1, {"", "bytes=1000-"}},
      {"/file", true, 1, {"", "bytes=1000-"}},
      {"/ignoring", false, 2, {"", "bytes=1000-", ""}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.path);
    // requests() lists all paths together, so the records of the previous case have to go first.
    m_server.clear_requests();
    client()->send(get_to(c.path, c.retries, c.to_file ? target : ""));
    QZCurlResponse* r = wait_result();
    ASSERT_NE(nullptr, r);
    EXPECT_TRUE(r->isSucceed()) << r->getErrorBuffer();
    EXPECT_EQ(c.to_file ? std::string() : *res, body(r));
    if (c.to_file) {
      EXPECT_EQ(*res, read_file(target));
    }
    std::vector<QZTestHttpRecord> recs = m_server.requests();
    // Has to stop the test on a mismatch, since the loop below indexes c.ranges by the position in
    // recs.
    ASSERT_EQ(c.ranges.size(), recs.size());
    for (size_t i = 0; i < recs.size(); ++i) EXPECT_EQ(c.ranges[i], recs[i].header("Range")) << i;
    client()->cleanResult(r);
  }
}

TEST_F(CurlClient, EachFailureCarriesItsOwnErrorText) {
  ASSERT_TRUE(client()->init(QZCurlClient::MODE_MULTI));
  // Started and stopped again only to obtain a port on which nobody listens.
  QZTestHttpServer gone;
  ASSERT_TRUE(gone.start());
  const std::string dead = gone.url("/x");
  gone.stop();
  QZTestHttpAnswer broken = QZTestHttpAnswer::ok(pattern(4000));
  broken.break_after = 100;
  m_server.set_answer("/broken", broken);
  QZCurlRequest* a = get("/unused");
  a->setURL(dead);
  QZCurlRequest* b = get("/broken");
  client()->send(a);
  client()->send(b);
  for (int i = 0; i < 2; ++i) {
    QZCurlResponse* r = wait_result();
    ASSERT_NE(nullptr, r);
    EXPECT_FALSE(r->isSucceed());
    const std::string& text = r->getErrorBuffer();
    // The two transfers may end in either order, so the answer is matched by its request pointer.
    // That has to happen before cleanResult, which detaches the request from the response.
    if (r->getCurlRequest() == a) {
      // Leaves out the first letter to match both "connect" and "Connect" in libcurl's wording.
      EXPECT_NE(std::string::npos, text.find("onnect")) << text;
    } else {
      // libcurl's text for a body that ends early names the bytes still missing, here 4000 - 100 =
      // 3900.
      EXPECT_NE(std::string::npos, text.find("remaining")) << text;
      EXPECT_EQ(100u, r->getResponseData().size());  // the bytes that did arrive
    }
    client()->cleanResult(r);
  }
}

// The body of a 503 is not part of the resource. If its bytes were kept, the second attempt would
// ask for a range and the result would begin with the error page.
TEST_F(CurlClient, ErrorPageIsDroppedAndTheNextAttemptStartsAtZero) {
  ASSERT_TRUE(client()->init(QZCurlClient::MODE_MULTI));
  const std::string res = pattern(3000);
  m_server.set_script("/e", {QZTestHttpAnswer::status_only(503), QZTestHttpAnswer::ok(res)});
  client()->send(get("/e", 1));
  QZCurlResponse* r = wait_result();
  ASSERT_NE(nullptr, r);
  EXPECT_TRUE(r->isSucceed());
  EXPECT_EQ(res, body(r));
  ASSERT_EQ(2u, m_server.request_count());
  EXPECT_FALSE(m_server.requests()[1].has_header("Range"));
  client()->cleanResult(r);
}

// The body is collected in the file named by partPath, and the old target must survive all
// attempts: one broken after 100 bytes, then two 503s, the last entry of the script serving the
// third request too.
TEST_F(CurlClient, FailedDownloadLeavesTheTargetUntouched) {
  ASSERT_TRUE(client()->init(QZCurlClient::MODE_MULTI));
  const std::string target = m_dir + "/keep.bin";
  {
    std::ofstream out(target, std::ios::binary);
    out << "the good copy";
  }
  QZTestHttpAnswer broken = QZTestHttpAnswer::ok(pattern(4000));
  broken.break_after = 100;
  m_server.set_script("/bad", {broken, QZTestHttpAnswer::status_only(503)});
  QZCurlRequest* req = get("/bad", 2);
  req->setDataStreamType(QZCurlRequest::STREAM_FILE);
  req->setLocalPath(target);
  client()->send(req);
  QZCurlResponse* r = wait_result();
  ASSERT_NE(nullptr, r);
  EXPECT_FALSE(r->isSucceed());
  EXPECT_EQ(3u, m_server.request_count("/bad"));
  EXPECT_EQ("the good copy", read_file(target));
  // access returns non-zero when the file does not exist: the part file is removed once the last
  // attempt has failed.
  EXPECT_NE(0, access(QZCurlTransfer::partPath(target).c_str(), F_OK));
  // Checked before cleanResult, which clears the request anyway and would hide a file the transfer
  // had left open.
  EXPECT_EQ(nullptr, req->getBodyFile());
  EXPECT_EQ(0, open_files_under(m_dir));
  client()->cleanResult(r);
}

// Answers held in memory stay within the client's bound and the request's
// own; beyond it a transfer fails at once, with a log line and no retry,
// whether the server announced the length or not. Files are not bound.
TEST_F(CurlClient, AnswersInMemoryStayWithinTheirBound) {
  // The limit is static and outlives the test. Resetting it in a destructor also covers the case
  // that an ASSERT leaves the test early.
  struct Restore {
    ~Restore() { QZCurlClient::setMemoryBodyLimit(0); }
  } restore;
  EXPECT_EQ(QZCurlClient::kDefaultMemoryBodyLimit, QZCurlClient::getMemoryBodyLimit());
  // 256 << 20 is 268,435,456 bytes, or 256 MiB.
  EXPECT_EQ(uint64_t(256) << 20, QZCurlClient::kDefaultMemoryBodyLimit);
  QZCurlClient::setMemoryBodyLimit(1000);
  EXPECT_EQ(1000u, QZCurlClient::getMemoryBodyLimit());
  auto answer = [](size_t n, bool announced) {
    QZTestHttpAnswer a = QZTestHttpAnswer::ok(pattern(n));
    // Without an announced length the client can notice the excess only while the bytes come in;
    // with one, the header already tells.
    a.announce_length = announced;
    return a;
  };
  m_server.set_answer("/long", answer(5000, true));
  m_server.set_answer("/long-unannounced", answer(5000, false));
  m_server.set_answer("/exact", answer(1000, true));
  m_server.set_answer("/exact-unannounced", answer(1000, false));
  m_server.set_answer("/short", answer(100, true));
  const std::string target = m_dir + "/long.bin";
  // The bound in force is the smaller of the client's 1000 and the request's own, if it has one,
  // and it is inclusive: 1000 bytes pass against 1000, and 100 against 100. With own = 100000 the
  // bound stays at 1000, so the 5000 bytes of /long fail.
  struct Case {
    int mode;
    const char* path;
    uint64_t own;  // the request's own bound, 0 for none
    bool to_file;
    bool succeed;
  } cases[] = {
      {QZCurlClient::MODE_MULTI, "/long", 0, false, false},
      {QZCurlClient::MODE_MULTI, "/long-unannounced", 0, false, false},
      {QZCurlClient::MODE_MULTI, "/exact", 0, false, true},
      {QZCurlClient::MODE_MULTI, "/exact-unannounced", 0, false, true},
      {QZCurlClient::MODE_MULTI, "/short", 50, false, false},     // its own bound
      {QZCurlClient::MODE_MULTI, "/short", 100, false, true},     // exactly its own bound
      {QZCurlClient::MODE_MULTI, "/long", 100000, false, false},  // cannot raise the client's
      {QZCurlClient::MODE_MULTI, "/long", 0, true, true},         // into a file
      {QZCurlClient::MODE_EASY, "/long", 0, false, false},
      {QZCurlClient::MODE_EASY, "/long-unannounced", 0, false, false},
      {QZCurlClient::MODE_EASY, "/exact-unannounced", 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " mode " + std::to_string(c.mode) + " own " +
                 std::to_string(c.own));
    // A running client keeps its mode whatever init is given, so a change of mode needs a close
    // first. For cases of the same mode, init just returns true again.
    if (client()->getMode() != c.mode) client()->close();
    ASSERT_TRUE(client()->init(c.mode));
    // A capture per case, so that the log line of an earlier failure cannot satisfy this one.
    QZLogCapture log;
    m_server.clear_requests();
    // Two retries are granted on purpose: only then does a single recorded request show that an
    // oversized body is not tried again.
    QZCurlRequest* req = get_to(c.path, 2, c.to_file ? target : "");
    req->setMaxBodySize(c.own);
    client()->send(req);
    QZCurlResponse* r = wait_result();
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(c.succeed, r->isSucceed()) << r->getErrorBuffer();
    EXPECT_EQ(1u, m_server.request_count()) << "never tried again";
    if (c.succeed) {
      if (c.to_file)
        EXPECT_EQ(pattern(5000), read_file(target));
      else
        EXPECT_EQ(pattern(c.own == 100 ? 100 : 1000), body(r));
    } else {
      // Unlike a transfer that was broken off, which keeps the bytes that arrived, an oversized
      // one leaves none behind.
      EXPECT_TRUE(r->getResponseData().empty());
      EXPECT_NE(std::string::npos, r->getErrorBuffer().find("bound")) << r->getErrorBuffer();
      EXPECT_TRUE(log.contains("ANDROID_E", "is longer than the"));
    }
    client()->cleanResult(r);
  }
}

TEST_F(CurlClient, ElevenQueuedRequestsRunAsABatchOfTenThenOne) {
  // Each answer waits long enough that ten requests started together reach
  // the server before any of them is answered, even on a loaded machine.
  const int kAnswerMs = 2000;
  QZTestHttpAnswer slow = QZTestHttpAnswer::ok("x");
  slow.delay_ms = kAnswerMs;
  m_server.set_answer("/b", slow);
  // Queued before init, so that all eleven are waiting when the worker starts. Sent to a running
  // client, the first few could go off as a smaller batch.
  for (int i = 0; i < 11; ++i) client()->send(get("/b"));
  ASSERT_TRUE(client()->init(QZCurlClient::MODE_MULTI));
  for (int i = 0; i < 11; ++i) {
    QZCurlResponse* r = wait_result();
    ASSERT_NE(nullptr, r);
    EXPECT_TRUE(r->isSucceed());
    client()->cleanResult(r);
  }
  std::vector<QZTestHttpRecord> recs = m_server.requests();
  ASSERT_EQ(11u, recs.size());
  std::vector<Clock::time_point> at;
  for (auto& rec : recs) at.push_back(rec.received);
  // Sorted because the order of the records need not be the order of arrival.
  std::sort(at.begin(), at.end());
  // Answers leave the server 2000 ms after a request. Ten arrivals within 1950 ms therefore cannot
  // have waited for an answer, and an eleventh at 1980 ms or later must have. The 50 and 20 ms
  // allow for timing jitter.
  EXPECT_LT(ms_between(at[0], at[9]), kAnswerMs - 50);   // ten start together
  EXPECT_GE(ms_between(at[0], at[10]), kAnswerMs - 20);  // the eleventh after they ended
}

// Results are handed out when the whole batch has ended, so even a fast answer becomes visible
// only after the slow one is done.
TEST_F(CurlClient, FastTransfersWaitForTheSlowOneOfTheirBatch) {
  ASSERT_TRUE(client()->init(QZCurlClient::MODE_MULTI));
  QZTestHttpAnswer slow = QZTestHttpAnswer::ok("slow");
  slow.delay_ms = 600;
  m_server.set_answer("/slow", slow);
  m_server.set_answer("/fast", QZTestHttpAnswer::ok("fast"));
  const auto start = Clock::now();
  // The slow request goes first: if the worker starts before the others are queued, the first
  // batch still contains it and the time check below holds. With the nine fast ones it makes up a
  // full batch of ten.
  client()->send(get("/slow"));
  for (int i = 0; i < 9; ++i) client()->send(get("/fast"));
  QZCurlResponse* first = wait_result();
  ASSERT_NE(nullptr, first);
  EXPECT_GE(ms_between(start, Clock::now()), 550);
  client()->cleanResult(first);
  for (int i = 0; i < 9; ++i) {
    QZCurlResponse* r = wait_result();
    ASSERT_NE(nullptr, r);
    client()->cleanResult(r);
  }
}

// Transfers whose sockets are numbered above the 1,024 descriptors a
// select() set can hold: the process holds that many already. The worker
// waits on them like on any other, and a close wakes it at once.
TEST_F(CurlClient, TransfersOnDescriptorsAboveTheSelectSetSize) {
  // Has to live until the end of the test: while it holds the low numbers, new sockets get high
  // ones.
  QZHighDescriptors high;
  if (!high.skipReason().empty()) GTEST_SKIP() << high.skipReason();
  ASSERT_TRUE(high.error().empty()) << high.error();

  const auto res = std::make_shared<const std::string>(pattern(20000));
  QZTestHttpAnswer paced = QZTestHttpAnswer::ok(res);
  paced.delay_ms = 100;
  // 20,000 bytes in pieces of 5000 make four pieces 20 ms apart, so the worker has to wait on each
  // socket several times.
  paced.pace_bytes = 5000;
  paced.pace_ms = 20;
  m_server.set_answer("/paced", paced);
  ASSERT_TRUE(client()->init(QZCurlClient::MODE_MULTI));
  for (int i = 0; i < QZCurlClient::kMultiHandles; ++i) client()->send(get("/paced"));
  for (int i = 0; i < QZCurlClient::kMultiHandles; ++i) {
    QZCurlResponse* r = wait_result();
    ASSERT_NE(nullptr, r);
    EXPECT_TRUE(r->isSucceed()) << r->getErrorBuffer();
    EXPECT_EQ(*res, body(r));
    client()->cleanResult(r);
  }
  // An answer that comes after half a second: the worker sleeps on the
  // socket until it is readable, a handful of waits, not one every few
  // milliseconds.
  QZTestHttpAnswer late = QZTestHttpAnswer::ok("late");
  late.delay_ms = 500;
  m_server.set_answer("/late", late);
  // The counter is static and already includes the waits of earlier transfers, so only the
  // difference counts. Polling every 5 ms would add about 100 waits during the 500 ms delay, far
  // above the 10 allowed below.
  const uint64_t before = QZCurlClient::getWaitCount();
  client()->send(get("/late"));
  QZCurlResponse* r = wait_result();
  ASSERT_NE(nullptr, r);
  EXPECT_EQ("late", body(r));
  client()->cleanResult(r);
  EXPECT_LE(QZCurlClient::getWaitCount() - before, 10u);
  client()->close();
}

TEST_F(CurlClient, CloseDuringASlowTransferReturnsPromptly) {
  // 1 << 20 is 1,048,576 bytes; at 1000 bytes every 200 ms that takes about 1049 steps, or 210 s.
  QZTestHttpAnswer slow = QZTestHttpAnswer::ok(pattern(1 << 20));
  slow.pace_bytes = 1000;
  slow.pace_ms = 200;
  m_server.set_answer("/slow", slow);
  m_server.set_answer("/again", QZTestHttpAnswer::ok("again"));
  const std::string target = m_dir + "/slow.bin";
  for (int mode : {QZCurlClient::MODE_MULTI, QZCurlClient::MODE_EASY}) {
    SCOPED_TRACE(mode);
    m_server.clear_requests();
    ASSERT_TRUE(client()->init(mode));
    QZCurlRequest* req = get("/slow", 2);
    req->setDataStreamType(QZCurlRequest::STREAM_FILE);
    req->setLocalPath(target);
    client()->send(req);
    // Makes sure that close meets a transfer in progress and not a request still in the queue; the
    // short sleep after it lets some of the body arrive.
    ASSERT_TRUE(m_server.wait_for_requests(1, 5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto start = Clock::now();
    client()->close();
    // The transfer would need more than 200 s; a loaded machine may take a
    // few seconds to stop the worker.
    EXPECT_LT(ms_between(start, Clock::now()), 10000);
    // No waiting here: when close returns, the answer of the transfer it cut short is already
    // queued.
    QZCurlResponse* r = client()->getResult();
    ASSERT_NE(nullptr, r);
    EXPECT_FALSE(r->isSucceed());
    // The request had 2 retries left, but closing ends the attempts as well.
    EXPECT_EQ(1u, m_server.request_count());  // not retried
    EXPECT_NE(0, access(QZCurlTransfer::partPath(target).c_str(), F_OK));
    EXPECT_NE(0, access(target.c_str(), F_OK));
    EXPECT_EQ(0, open_files_under(m_dir));
    client()->cleanResult(r);
    // The client starts again after a close.
    ASSERT_TRUE(client()->init(mode));
    client()->send(get("/again"));
    r = wait_result();
    ASSERT_NE(nullptr, r);
    EXPECT_EQ("again", body(r));
    client()->cleanResult(r);
    // Needed before the next round, because init does not change the mode of a running client.
    client()->close();
  }
}

// In this mode a 206 is a failure and the 2 retries granted to each request go unused, even for a
// 503, which the multi mode would try again.
TEST_F(CurlClient, SingleHandleModeAcceptsOnly200AndNeverRetries) {
  ASSERT_TRUE(client()->init(QZCurlClient::MODE_EASY));
  // init on a running client reports success but keeps the mode it was started with.
  EXPECT_TRUE(client()->init(QZCurlClient::MODE_MULTI));  // changes nothing
  EXPECT_EQ(QZCurlClient::MODE_EASY, client()->getMode());
  QZTestHttpAnswer partial = QZTestHttpAnswer::ok("part");
  partial.status = 206;
  m_server.set_answer("/206", partial);
  m_server.set_answer("/200", QZTestHttpAnswer::ok("whole"));
  m_server.set_answer("/503", QZTestHttpAnswer::status_only(503));
  struct Case {
    const char* path;
    bool succeed;
    int code;
  } cases[] = {{"/200", true, 200}, {"/206", false, 206}, {"/503", false, 503}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.path);
    client()->send(get(c.path, 2));
    QZCurlResponse* r = wait_result();
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(c.succeed, r->isSucceed());
    EXPECT_EQ(c.code, r->getResponseCode());
    EXPECT_EQ(1u, m_server.request_count(c.path));
    client()->cleanResult(r);
  }
  client()->close();
  // The same 206 answer counts as success on the multi handle.
  ASSERT_TRUE(client()->init(QZCurlClient::MODE_MULTI));
  client()->send(get("/206"));
  QZCurlResponse* r = wait_result();
  ASSERT_NE(nullptr, r);
  EXPECT_TRUE(r->isSucceed());
  client()->cleanResult(r);
}

// A request that cannot be set up still yields one response, so a sender who counts answers is not
// left waiting. It comes through the queue even if the request has a callback.
TEST_F(CurlClient, FailedSetUpIsAnsweredThroughTheQueue) {
  EXPECT_EQ(nullptr, client()->getResult());
  ASSERT_TRUE(client()->init(QZCurlClient::MODE_MULTI));
  for (int type : {3, 5}) {
    QZCurlRequest* req = get("/x");
    req->setRequestType(static_cast<QZCurlRequest::HttpRequestType>(type));
    // Set to show that it is not called for a failed set-up; g_cbAnswers has to be empty at the
    // end.
    req->setResultCallBack(&on_result);
    req->setRetryCount(2);
    client()->send(req);
    QZCurlResponse* r = wait_result();
    ASSERT_NE(nullptr, r) << type;
    EXPECT_FALSE(r->isSucceed());
    EXPECT_EQ(req, r->getCurlRequest());
    client()->cleanResult(r);
  }
  // A folder that does not exist: the set-up fails, nothing reaches the server.
  QZCurlRequest* req = get("/x", 2);
  req->setDataStreamType(QZCurlRequest::STREAM_FILE);
  req->setLocalPath(m_dir + "/missing/folder/x.bin");
  client()->send(req);
  QZCurlResponse* r = wait_result();
  ASSERT_NE(nullptr, r);
  EXPECT_FALSE(r->isSucceed());
  client()->cleanResult(r);
  // Covers all three requests: neither their first attempt nor their 2 retries reached the server.
  EXPECT_EQ(0u, m_server.request_count());
  std::lock_guard<std::mutex> lock(g_cbMutex);
  EXPECT_TRUE(g_cbAnswers.empty());
}

TEST_F(CurlClient, ResultCallbackRunsOnTheWorkerThread) {
  ASSERT_TRUE(client()->init(QZCurlClient::MODE_MULTI));
  m_server.set_answer("/cb", QZTestHttpAnswer::ok("cb"));
  m_server.set_answer("/cb404", QZTestHttpAnswer::status_only(404));
  // A failed transfer is handed to the callback just like a successful one, in contrast to a
  // failed set-up.
  for (const char* path : {"/cb", "/cb404"}) {
    QZCurlRequest* req = get(path);
    req->setResultCallBack(&on_result);
    client()->send(req);
  }
  // Waits up to 2000 * 5 ms = 10 s. The lock is released before each sleep, or the worker could
  // not append its answer.
  for (int i = 0; i < 2000; ++i) {
    {
      std::lock_guard<std::mutex> lock(g_cbMutex);
      if (g_cbAnswers.size() == 2) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::lock_guard<std::mutex> lock(g_cbMutex);
  ASSERT_EQ(2u, g_cbAnswers.size());
  // The two answers may come in either order, so only their difference is checked.
  EXPECT_NE(g_cbAnswers[0].first, g_cbAnswers[1].first);  // one success, one failure
  for (auto& a : g_cbAnswers) EXPECT_NE(std::this_thread::get_id(), a.second);
  EXPECT_EQ(nullptr, client()->getResult());
}

TEST_F(CurlClient, OneOffQueriesAnswerOnlyWhileStarted) {
  m_server.set_answer("/q", QZTestHttpAnswer::ok("twelve bytes"));
  std::string text = "untouched";
  // Before init the queries give up at once with false and 0. They send nothing, as the count of 2
  // requests further down shows.
  EXPECT_FALSE(client()->getHeaderInfo(m_server.url("/q").c_str(), text));
  EXPECT_EQ(0.0, client()->getTargetSize(m_server.url("/q").c_str()));
  ASSERT_TRUE(client()->init(QZCurlClient::MODE_MULTI));
  text.clear();
  ASSERT_TRUE(client()->getHeaderInfo(m_server.url("/q").c_str(), text));
  // "twelve bytes" is 12 characters long, counting the space.
  EXPECT_NE(std::string::npos, text.find("Content-Length: 12"));
  EXPECT_EQ(12.0, client()->getTargetSize(m_server.url("/q").c_str()));
  ASSERT_EQ(2u, m_server.request_count("/q"));
  // Asking by HEAD brings the headers without the body.
  EXPECT_EQ("HEAD", m_server.requests()[0].method);
  // A port with nobody listening: a clear failure, the text emptied.
  QZTestHttpServer gone;
  ASSERT_TRUE(gone.start());
  const std::string dead = gone.url("/q");
  gone.stop();
  text = "x";
  EXPECT_FALSE(client()->getHeaderInfo(dead.c_str(), text));
  EXPECT_TRUE(text.empty());
  EXPECT_NE(std::string::npos, client()->versionInfo().find("libcurl"));
}

// A TLS peer with a self-signed certificate (openssl s_server) is refused.
TEST_F(CurlClient, HttpsRefusesAnUntrustedPeer) {
  if (system("command -v openssl >/dev/null 2>&1") != 0) GTEST_SKIP() << "no openssl program";
  const std::string key = m_dir + "/key.pem", cert = m_dir + "/cert.pem";
  const std::string make =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " + key +
      " -out " + cert + " >/dev/null 2>&1";
  ASSERT_EQ(0, system(make.c_str()));
  QZTestHttpServer probe;  // a free port
  ASSERT_TRUE(probe.start());
  // Only the number is kept; the probe has to stop before openssl can listen on the same port.
  const uint16_t port = probe.port();
  probe.stop();
  const std::string accept = "127.0.0.1:" + std::to_string(port);
  // posix_spawnp needs the closing null pointer. The other entries point into accept, key and
  // cert, which have to outlive the call.
  const char* argv[] = {"openssl", "s_server",   "-accept", accept.c_str(), "-key", key.c_str(),
                        "-cert",   cert.c_str(), "-www",    "-quiet",       nullptr};
  posix_spawn_file_actions_t io;
  posix_spawn_file_actions_init(&io);
  // Keeps the child off the input of the test run and its messages out of the test output.
  posix_spawn_file_actions_addopen(&io, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // Returns the error number itself instead of setting errno, so 0 means started.
  const int spawned =
      posix_spawnp(&pid, "openssl", &io, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&io);
  ASSERT_EQ(0, spawned);
  bool listening = false;
  const auto deadline =
      Clock::now() + std::chrono::seconds(10);  // a loaded machine starts it slowly
  // s_server sends no signal when it is ready, so connecting is tried until it works. Each try
  // uses a new socket, because one whose connect failed cannot be relied on for another.
  while (!listening && Clock::now() < deadline) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    listening = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    close(fd);
    if (!listening) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (listening) {
    ASSERT_TRUE(client()->init(QZCurlClient::MODE_MULTI));
    QZCurlRequest* req = get("/");
    req->setURL("https://" + accept + "/");
    client()->send(req);
    QZCurlResponse* r = wait_result();
    // An EXPECT with a null check, not an ASSERT, so that a missing answer still leads to the kill
    // and waitpid below.
    EXPECT_NE(nullptr, r);
    if (r) {
      EXPECT_FALSE(r->isSucceed());
      EXPECT_NE(std::string::npos, r->getErrorBuffer().find("certificate")) << r->getErrorBuffer();
      EXPECT_TRUE(r->getResponseData().empty());
      client()->cleanResult(r);
    }
  }
  kill(pid, SIGTERM);
  // Reaps the child, which would otherwise stay behind as a zombie.
  waitpid(pid, nullptr, 0);
  // Checked last, so that the child is ended even if it never began to listen.
  EXPECT_TRUE(listening);
}

}  // namespace
