// Transfer set-ups on a real easy handle against the loopback server: what
// the server receives for each method, the optional steps, handle reuse and
// body files.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include "qznet/curl/QZCurlRequest.h"
#include "qznet/curl/QZCurlResponse.h"
#include "qznet/curl/QZCurlTransfer.h"
#include "tests/support/AssetFixtures.h"
#include "tests/support/QZTestHttpServer.h"
#include "tests/support/TempDir.h"

namespace {

// Byte i is (i * 31 + 7) mod 256, so the text begins 7, 38, 69. As 31 is odd, a run of 256 bytes
// holds each byte value once, zero included. That exposes code that stops at a terminator, and a
// range shifted by less than 256 bytes no longer matches.
std::string pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + 7) & 0xff);
  return s;
}

// Each test gets its own server, easy handle, request and response. The transfer under test runs
// through perform(), or on m_handle directly when a single set-up step is checked by itself.
class CurlTransfer : public ::testing::Test {
 protected:
  // libcurl wants its global set-up before the first easy handle exists, so it is done once for
  // the suite and undone after the last test.
  static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_ALL); }
  static void TearDownTestSuite() { curl_global_cleanup(); }

  void SetUp() override {
    ASSERT_TRUE(m_server.start());
    m_handle = QZCurlTransfer::curl_easy_init_configure();
    ASSERT_NE(nullptr, m_handle);
    m_dir = m_tmp.path();
    m_req = QZCurlRequest::allocObject();
    m_res = QZCurlResponse::allocObject();
    m_res->setCurlRequest(m_req);
  }
  void TearDown() override {
    m_req->release();
    m_res->release();
    QZCurlTransfer::curl_easy_cleanup_configure(m_handle);
    m_server.stop();
  }

  // One transfer as the client runs it: reset, set-up, perform, body file.
  bool perform() {
    // libcurl keeps options on a handle from one transfer to the next, so the reset has to come
    // before the set-up and not after it.
    QZCurlTransfer::curl_easy_reset_configure(m_handle);
    // Emptied for each transfer, so that body() compares the bytes of this answer and not those of
    // two in a row.
    m_res->getResponseData().clear();
    curl_slist* headers = nullptr;
    // The set-up hands the header list back to the caller because libcurl does not copy it. The
    // list has to outlive curl_easy_perform.
    bool ok = QZCurlTransfer::curl_set_task(m_handle, m_req, m_res, &headers);
    if (ok) {
      ok = curl_easy_perform(m_handle) == CURLE_OK;
      // curl_easy_getinfo writes a long through the pointer, so the variable must have exactly
      // this type. After a failed set-up m_code keeps its old value, which does no harm because ok
      // is already false.
      long code = 0;
      curl_easy_getinfo(m_handle, CURLINFO_RESPONSE_CODE, &code);
      m_code = code;
    }
    // Null is accepted here, which covers a set-up that failed before it built a list.
    curl_slist_free_all(headers);
    // Reached on failed set-ups too, so the body file is settled on each path. CURLE_OK tells only
    // that an exchange took place, and libcurl by default reports it for a 404 as well, hence the
    // test for 200 or 206.
    return QZCurlTransfer::finishBodyFile(m_req, ok && (m_code == 200 || m_code == 206));
  }
  // Hands out a copy. With no request received it is an empty record, so a comparison fails
  // instead of reading past the end.
  QZTestHttpRecord last() {
    std::vector<QZTestHttpRecord> all = m_server.requests();
    return all.empty() ? QZTestHttpRecord() : all.back();
  }
  // Built from the iterators and not from a C string, so zero bytes in the answer survive.
  std::string body() {
    const std::vector<unsigned char>& b = m_res->getResponseData();
    return std::string(b.begin(), b.end());
  }

  QZTestHttpServer m_server;
  CURL* m_handle = nullptr;
  QZCurlRequest* m_req = nullptr;
  QZCurlResponse* m_res = nullptr;
  QZTempDir m_tmp;
  std::string m_dir;
  // Status of the latest transfer that was performed. It is 0 when no HTTP answer came.
  long m_code = 0;
};

// Compares names exactly, case included, and gives the first match. The result for a missing name
// is the largest size_t, so it would pass as the right-hand side of EXPECT_LT. Callers therefore
// check first that the header is there.
size_t index_of(const QZTestHttpRecord& r, const std::string& name) {
  for (size_t i = 0; i < r.headers.size(); ++i)
    if (r.headers[i].first == name) return i;
  return std::string::npos;
}

// Runs one table of methods and body sources over the same handle and request. A row that leaves
// something behind would therefore show up in the next one.
TEST_F(CurlTransfer, EachMethodSendsWhatItShould) {
  m_server.set_answer("/m", QZTestHttpAnswer::ok("answer"));
  const std::string payload = pattern(2048);
  const std::string upload = m_dir + "/upload.bin";
  qztest::write_file(upload, payload);

  struct Case {
    QZCurlRequest::HttpRequestType type;
    QZCurlRequest::DataStreamType stream;
    const char* method;
    // Whether the request must carry the Connection and Keep-alive lines. In this table the GET
    // and PUT rows do, the POST and DELETE rows do not.
    bool keep_alive_lines;
    std::string body;
  } cases[] = {
      {QZCurlRequest::HTTP_GET, QZCurlRequest::STREAM_MEMORY, "GET", true, ""},
      {QZCurlRequest::HTTP_POST, QZCurlRequest::STREAM_MEMORY, "POST", false, payload},
      {QZCurlRequest::HTTP_POST, QZCurlRequest::STREAM_FILE, "POST", false, payload},
      {QZCurlRequest::HTTP_PUT, QZCurlRequest::STREAM_MEMORY, "PUT", true, payload},
      {QZCurlRequest::HTTP_PUT, QZCurlRequest::STREAM_FILE, "PUT", true, payload},
      {QZCurlRequest::HTTP_DELETE, QZCurlRequest::STREAM_MEMORY, "DELETE", false, ""},
  };
  for (const Case& c : cases) {
    // The enumerator is used as a truth value here, so the label reads "from memory" for the value
    // 0 alone.
    SCOPED_TRACE(std::string(c.method) + (c.stream ? " from file" : " from memory"));
    // The six rows share one request object. Without this a file row's path or a memory row's data
    // would still be set in the row after it.
    m_req->clear();
    m_req->setURL(m_server.url("/m"));
    m_req->setRequestType(c.type);
    m_req->setDataStreamType(c.stream);
    m_req->setHeaders({"X-Own: 1"});
    // The body comes from the path in file rows and from the request data in memory rows. GET and
    // DELETE have an empty body and leave both unset.
    if (c.stream == QZCurlRequest::STREAM_FILE)
      m_req->setLocalPath(upload);
    else if (!c.body.empty())
      m_req->setRequestData(c.body.data(), c.body.size());
    ASSERT_TRUE(perform());
    EXPECT_EQ("answer", body());
    QZTestHttpRecord r = last();
    EXPECT_EQ(c.method, r.method);
    EXPECT_EQ("/m", r.target);
    EXPECT_EQ(c.body, r.body);
    EXPECT_EQ("1", r.header("X-Own"));
    EXPECT_FALSE(r.has_header("Range"));
    if (c.keep_alive_lines) {
      EXPECT_EQ("keep-alive", r.header("Connection"));
      EXPECT_EQ("300", r.header("Keep-alive"));
      // Order matters as well as presence: the two connection lines come first and the caller's
      // own headers follow.
      EXPECT_LT(index_of(r, "Connection"), index_of(r, "Keep-alive"));
      EXPECT_LT(index_of(r, "Keep-alive"), index_of(r, "X-Own"));
    } else {
      EXPECT_FALSE(r.has_header("Keep-alive"));
    }
    if (c.type == QZCurlRequest::HTTP_PUT) {
      // The length is announced up front for both sources, so the PUT body does not go out in
      // chunks of unstated size.
      EXPECT_EQ("2048", r.header("Content-Length"));
    }
    EXPECT_EQ(nullptr, m_req->getBodyFile());  // closed when the transfer ended
  }
  // The memory body of a PUT is still whole afterwards (a retry sends it again).
  m_req->clear();
  m_req->setURL(m_server.url("/m"));
  m_req->setRequestType(QZCurlRequest::HTTP_PUT);
  m_req->setRequestData(payload.data(), payload.size());
  // The data is not set again between the two calls. If the first upload used up the request's
  // bytes, the second would send fewer than 2048.
  ASSERT_TRUE(perform());
  ASSERT_TRUE(perform());
  EXPECT_EQ(payload, last().body);
  EXPECT_EQ(2048u, m_req->getRequestDataSize());
}

// No request data is set at all. For a POST without fields libcurl turns to its read callback, so
// the empty size has to be stated, and a Content-Length of 0 shows that it was.
TEST_F(CurlTransfer, EmptyPostSendsAnEmptyBody) {
  m_server.set_answer("/p", QZTestHttpAnswer::ok("ok"));
  m_req->setURL(m_server.url("/p"));
  m_req->setRequestType(QZCurlRequest::HTTP_POST);
  ASSERT_TRUE(perform());
  EXPECT_EQ("POST", last().method);
  EXPECT_EQ("0", last().header("Content-Length"));
  EXPECT_FALSE(last().has_header("X-Own"));
}

// The end given to applyRange is exclusive while the last byte in a Range header is inclusive, so
// 500 to 1000 becomes bytes=500-999, which is 500 bytes. An end of -1, or one below the start as
// in 700 to 500, leaves the range open. A start of 0 sends no header, even with an end of 1000.
TEST_F(CurlTransfer, RangeStepSendsTheWantedBytes) {
  const std::string res = pattern(3000);
  m_server.set_answer("/r", QZTestHttpAnswer::ok(res));
  struct Case {
    int64_t from, to;
    const char* range;
    size_t first, count;
  } cases[] = {
      {0, -1, "", 0, 3000},
      {500, -1, "bytes=500-", 500, 2500},
      {500, 1000, "bytes=500-999", 500, 500},
      {0, 1000, "", 0, 3000},
      {700, 500, "bytes=700-", 700, 2300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    // Checks the step by itself without curl_set_task, which is why the URL and the target buffer
    // are set by hand.
    EXPECT_TRUE(QZCurlTransfer::applyRange(m_handle, c.from, c.to));
    // The URL is a temporary, which is fine because libcurl copies string options when they are
    // set.
    curl_easy_setopt(m_handle, CURLOPT_URL, m_server.url("/r").c_str());
    curl_easy_setopt(m_handle, CURLOPT_WRITEDATA, &m_res->getResponseData());
    m_res->getResponseData().clear();
    ASSERT_EQ(CURLE_OK, curl_easy_perform(m_handle));
    EXPECT_EQ(c.range, last().header("Range"));
    EXPECT_EQ(res.substr(c.first, c.count), body());
    // Clears the range for the next row. The row from 0 to 1000 follows a ranged one and expects
    // no header.
    QZCurlTransfer::curl_easy_reset_configure(m_handle);
  }
  EXPECT_FALSE(QZCurlTransfer::applyRange(m_handle, -1, -1));
  EXPECT_FALSE(QZCurlTransfer::applyRange(nullptr, 0, -1));
}

// Three requests go over one handle, each leaving something that must not reach the next: a body
// and a header line from the POST, then an offset from the resumed GET.
TEST_F(CurlTransfer, ReusedHandleStartsClean) {
  const std::string res = pattern(1500);
  m_server.set_answer("/u", QZTestHttpAnswer::ok(res));
  // A POST with a header line, then a resumed GET, then a fresh GET.
  m_req->setURL(m_server.url("/u"));
  m_req->setRequestType(QZCurlRequest::HTTP_POST);
  m_req->setRequestData("abc", 3);
  m_req->setHeaders({"X-Post: 1"});
  ASSERT_TRUE(perform());
  m_req->clear();
  m_req->setURL(m_server.url("/u"));
  m_req->setRequestType(QZCurlRequest::HTTP_GET);
  // The resume flag and the start value are set together, and the server then sees an open range
  // from byte 1000.
  m_req->setResume(true);
  m_req->setRangeFromValue(1000);
  ASSERT_TRUE(perform());
  EXPECT_EQ("bytes=1000-", last().header("Range"));
  m_req->clear();
  m_req->setURL(m_server.url("/u"));
  m_req->setRequestType(QZCurlRequest::HTTP_GET);
  ASSERT_TRUE(perform());
  // The last GET must look like the first on a new handle, and the full 1500 bytes show that the
  // old offset is gone from the answer too.
  QZTestHttpRecord r = last();
  EXPECT_EQ("GET", r.method);
  EXPECT_TRUE(r.body.empty());
  EXPECT_FALSE(r.has_header("Range"));
  EXPECT_FALSE(r.has_header("X-Post"));
  EXPECT_FALSE(r.has_header("Content-Length"));
  EXPECT_EQ(res, body());
}

TEST_F(CurlTransfer, RequestTypesThatAreNotPerformedFailTheSetUp) {
  for (int type : {3, 5, 7}) {
    m_req->setURL(m_server.url("/x"));
    m_req->setRequestType(static_cast<QZCurlRequest::HttpRequestType>(type));
    curl_slist* headers = nullptr;
    EXPECT_FALSE(QZCurlTransfer::curl_set_task(m_handle, m_req, m_res, &headers)) << type;
    // A refused type leaves the caller's list pointer null, so this loop has nothing to free.
    EXPECT_EQ(nullptr, headers);
  }
  EXPECT_FALSE(QZCurlTransfer::curl_set_task(nullptr, m_req, m_res, nullptr));
  EXPECT_FALSE(QZCurlTransfer::curl_set_task(m_handle, nullptr, m_res, nullptr));
  EXPECT_FALSE(QZCurlTransfer::curl_set_task(m_handle, m_req, nullptr, nullptr));
  // Set-up alone sends nothing. The count would also reveal a refused request that was performed
  // anyway.
  EXPECT_EQ(0u, m_server.request_count());
}

// The target holds an older file from the start. A failed download must leave it as it was, and a
// good one must replace it whole, with the part file gone in both cases.
TEST_F(CurlTransfer, DownloadToFileReplacesTheTargetOnlyOnSuccess) {
  const std::string target = m_dir + "/asset.bin";
  qztest::write_file(target, "previous good file");
  m_server.set_answer("/missing", QZTestHttpAnswer::status_only(404));
  m_server.set_answer("/asset", QZTestHttpAnswer::ok(pattern(70000)));
  m_req->setRequestType(QZCurlRequest::HTTP_GET);
  m_req->setDataStreamType(QZCurlRequest::STREAM_FILE);
  m_req->setLocalPath(target);
  m_req->setURL(m_server.url("/missing"));
  EXPECT_FALSE(perform());
  EXPECT_EQ("previous good file", QZTempDir::read(target));
  EXPECT_NE(0, access(QZCurlTransfer::partPath(target).c_str(), F_OK));  // no leftover
  // Only the URL changes. Type, stream and local path stay in the request because perform() does
  // not clear it.
  m_req->setURL(m_server.url("/asset"));
  EXPECT_TRUE(perform());
  // 70000 bytes are more than libcurl passes to one write callback with its default buffer, so the
  // file has to be put together from several pieces.
  EXPECT_EQ(pattern(70000), QZTempDir::read(target));
  EXPECT_NE(0, access(QZCurlTransfer::partPath(target).c_str(), F_OK));
  EXPECT_TRUE(m_res->getResponseData().empty());  // the body went to the file

  // A folder that does not exist fails the set-up.
  m_req->setLocalPath(m_dir + "/no/such/folder/file.bin");
  curl_slist* headers = nullptr;
  EXPECT_FALSE(QZCurlTransfer::curl_set_task(m_handle, m_req, m_res, &headers));
  curl_slist_free_all(headers);
}

// Applies the account and proxy steps to a bare handle and reads the resulting headers from the
// server's record. The same server plays both the origin and the proxy.
TEST_F(CurlTransfer, AccountAndProxyStepsSendCredentials) {
  m_server.set_answer("/auth", QZTestHttpAnswer::ok("ok"));
  AccountInfo account;
  EXPECT_TRUE(QZCurlTransfer::applyAccountInfo(m_handle, &account));  // no user: nothing set
  EXPECT_FALSE(QZCurlTransfer::applyAccountInfo(m_handle, nullptr));
  account.m_strUser = "user";
  account.m_strPassword = "secret";
  account.m_bBasic = true;
  ASSERT_TRUE(QZCurlTransfer::applyAccountInfo(m_handle, &account));
  curl_easy_setopt(m_handle, CURLOPT_URL, m_server.url("/auth").c_str());
  curl_easy_setopt(m_handle, CURLOPT_WRITEDATA, &m_res->getResponseData());
  ASSERT_EQ(CURLE_OK, curl_easy_perform(m_handle));
  // Basic credentials are the base64 form of name, colon and password, here user:secret.
  EXPECT_EQ("Basic dXNlcjpzZWNyZXQ=", last().header("Authorization"));

  // Through the fixture as an HTTP proxy.
  QZCurlTransfer::curl_easy_reset_configure(m_handle);
  ProxyInfo proxy;
  proxy.m_strHost = "127.0.0.1";
  proxy.m_wPort = m_server.port();
  proxy.m_nUseMode = 2;
  proxy.m_strUser = "pu";
  proxy.m_strPassword = "pp";
  ASSERT_TRUE(QZCurlTransfer::applyProxyInfo(m_handle, &proxy));
  // Names under .invalid never resolve, so the transfer can succeed only if the proxy takes the
  // request. A proxy is sent the whole URL as its target, which the next check relies on.
  curl_easy_setopt(m_handle, CURLOPT_URL, "http://assets.invalid/file.bin");
  curl_easy_setopt(m_handle, CURLOPT_WRITEDATA, &m_res->getResponseData());
  ASSERT_EQ(CURLE_OK, curl_easy_perform(m_handle));
  EXPECT_EQ("http://assets.invalid/file.bin", last().target);
  EXPECT_EQ("Basic cHU6cHA=", last().header("Proxy-Authorization"));

  proxy.m_nProxyType = 3;  // unknown kind
  EXPECT_FALSE(QZCurlTransfer::applyProxyInfo(m_handle, &proxy));
  // The unknown kind is still set for this call and the next. Both succeed, so the kind is refused
  // only where the proxy would really be used.
  proxy.m_nUseMode = 1;  // no proxy
  EXPECT_TRUE(QZCurlTransfer::applyProxyInfo(m_handle, &proxy));
  proxy.m_nUseMode = 0;  // the proxy when enabled
  EXPECT_TRUE(QZCurlTransfer::applyProxyInfo(m_handle, &proxy));
}

// libcurl can read file URLs itself, so the limit has to come from the handle's options. A false
// result proves little, as such a transfer has no HTTP status. The empty buffer and the error text
// show that nothing was read.
TEST_F(CurlTransfer, OnlyWebSchemesAreFetched) {
  const std::string secret = m_dir + "/secret.txt";
  qztest::write_file(secret, "local");
  m_req->setRequestType(QZCurlRequest::HTTP_GET);
  m_req->setURL("file://" + secret);
  EXPECT_FALSE(perform());
  EXPECT_TRUE(m_res->getResponseData().empty());
  EXPECT_STRNE("", QZCurlTransfer::curl_error_text(m_handle));
}

// The arguments follow libcurl's read callback: buffer, item size, item count and user pointer,
// with 0 returned for the end of the body. Ten bytes read as 4 and then up to 8 come out as 4, 6
// and 0.
TEST(CurlCallbacks, ReadBodyBytesCopiesWhatFitsAndKeepsTheRest) {
  QZCurlRequest* r = QZCurlRequest::allocObject();
  r->setRequestData("0123456789", 10);
  QZCurlRequest::UploadCursor* cur = r->rewindUpload();
  char buf[8] = {};
  EXPECT_EQ(4u, QZCurlTransfer::readBodyBytes(buf, 1, 4, cur));
  EXPECT_EQ("0123", std::string(buf, 4));
  EXPECT_EQ(6u, QZCurlTransfer::readBodyBytes(buf, 1, 8, cur));
  EXPECT_EQ("456789", std::string(buf, 6));
  EXPECT_EQ(0u, QZCurlTransfer::readBodyBytes(buf, 1, 8, cur));
  // Progress is kept in the cursor, so the request's own data is still complete and can be sent
  // again.
  EXPECT_EQ(10u, r->getRequestDataSize());
  r->release();
}

TEST(CurlTestServer, ServesAFolderWithRangesAndRefusesEscapes) {
  QZTempDir tmp;
  const std::string dir = tmp.path();
  qztest::write_file(dir + "/a.txt", "hello folder");
  QZTestHttpServer server;
  ASSERT_TRUE(server.start());
  server.serve_folder("/files/", dir);
  // This test does not use the fixture, so it makes its own global set-up and pairs it with the
  // clean-up below.
  curl_global_init(CURL_GLOBAL_ALL);
  CURL* h = QZCurlTransfer::curl_easy_init_configure();
  std::vector<unsigned char> out;
  // Returns the status and leaves the body in out, which is overwritten by the next call.
  auto get = [&](const std::string& path, const char* range) {
    out.clear();
    QZCurlTransfer::curl_easy_reset_configure(h);
    curl_easy_setopt(h, CURLOPT_URL, server.url(path).c_str());
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &out);
    // libcurl normally folds "/../" out of a path before sending. Without this option the escape
    // below would leave as /a.txt and never put the folder check to the test.
    curl_easy_setopt(h, CURLOPT_PATH_AS_IS, 1L);
    if (range) curl_easy_setopt(h, CURLOPT_RANGE, range);
    curl_easy_perform(h);
    long code = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
    return code;
  };
  EXPECT_EQ(200, get("/files/a.txt", nullptr));
  EXPECT_EQ("hello folder", std::string(out.begin(), out.end()));
  // "hello " takes bytes 0 to 5, so an open range from 6 gives "folder".
  EXPECT_EQ(206, get("/files/a.txt", "6-"));
  EXPECT_EQ("folder", std::string(out.begin(), out.end()));
  EXPECT_EQ(404, get("/files/../a.txt", nullptr));
  EXPECT_EQ(404, get("/files/none.txt", nullptr));
  QZCurlTransfer::curl_easy_cleanup_configure(h);
  curl_global_cleanup();
  server.stop();
}

}  // namespace
