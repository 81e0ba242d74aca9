// Uploads to the loopback test server, the reply reaching a real Lua
// handler in the frame loop.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <set>
#include <thread>

#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/Director.h"
#include "platform/engine/LuaEngine.h"
#include "platform/network/HttpClient.h"
#include "qzgame/app/QZHttpUpload.h"
#include "tests/support/LogCapture.h"
#include "tests/support/QZTestHttpServer.h"
#include "tests/support/TempDir.h"

extern "C" {
#include <lua.h>
}

namespace {

// Posts files through one QZHttpUpload object and turns the engine's main loop until Lua handlers
// have appended a string for each reply to the global table replies, which the tests read back
// through the Lua stack. SetUp runs this script anew, so a test starts with an empty table and
// counts its replies from 1. A handler is passed to an upload as an integer id, so it must be
// turned into one with handler() first. The tests of URL formats and check numbers need no reply
// and turn no frames.
const char* kHandlers = R"lua(
replies = {}
function handlerA(tag, body) replies[#replies + 1] = "A:" .. tostring(tag) .. ":" .. tostring(body) end
function handlerB(tag, body) replies[#replies + 1] = "B:" .. tostring(tag) .. ":" .. tostring(body) end
)lua";

class HttpUploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_server.start());
    m_pStack = engine::LuaEngine::defaultEngine()->getLuaStack();
    ASSERT_EQ(m_pStack->executeString(kHandlers), 0);
    m_upload = QZHttpUpload::create();
    // This reference outlives the autorelease pool's own; TearDown gives it back.
    m_upload->retain();
  }
  void TearDown() override {
    engine::HttpClient::destroyInstance();
    m_upload->release();
    engine::AutoreleasePool::sharedPool()->clear();
  }
  // The id is a reference of its own, so it stays usable after the pop has put the Lua stack back
  // as it was.
  int handler(const char* name) {
    lua_State* L = m_pStack->getLuaState();
    lua_getglobal(L, name);
    const int id = engine::LuaStack::refFunction(L, -1);
    lua_pop(L, 1);
    return id;
  }
  // One value is popped whatever the id, so this relies on the push leaving a value for a released
  // id too.
  bool isHandler(int id) {
    lua_State* L = m_pStack->getLuaState();
    engine::LuaStack::pushFunctionByHandler(L, id);
    const bool is = lua_isfunction(L, -1);
    lua_pop(L, 1);
    return is;
  }
  // Indexes start at 1, and a slot not yet filled gives "". The text is copied before the pop,
  // because Lua's pointer is good only while the value is on the stack.
  std::string reply(int i) {
    lua_State* L = m_pStack->getLuaState();
    lua_getglobal(L, "replies");
    lua_rawgeti(L, -1, i);
    std::string out = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 2);
    return out;
  }
  int replyCount() {
    lua_State* L = m_pStack->getLuaState();
    lua_getglobal(L, "replies");
    const int n = static_cast<int>(lua_objlen(L, -1));
    lua_pop(L, 1);
    return n;
  }
  // Here n is the total since SetUp, not the number still to come. The five seconds are real time,
  // while each turn tells the engine that 0.016 s have passed.
  bool framesUntilReplies(int n) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (replyCount() < n) {
      if (std::chrono::steady_clock::now() > end) return false;
      engine::Director::sharedDirector()->mainLoop(0.016f);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  QZTestHttpServer m_server;
  QZTempDir m_dir;
  engine::LuaStack* m_pStack = nullptr;
  QZHttpUpload* m_upload = nullptr;
};

TEST_F(HttpUploadTest, FilesArriveWholeAndRepliesReachTheLastHandler) {
  // The explicit length of 6 keeps the zero byte and the one after it; without it the string would
  // end after "PNG".
  const std::string bytes = std::string("\x89PNG\0\x01", 6) + std::string(3000, 'p');
  const std::string path = m_dir.write("shot.png", bytes);
  const std::string longReply(200, 'r');
  m_server.set_answer("/file", QZTestHttpAnswer::ok(longReply));
  m_server.set_answer("/photo", QZTestHttpAnswer::ok("ok"));
  QZLogCapture log;
  const int a = handler("handlerA"), b = handler("handlerB");
  ASSERT_TRUE(m_upload->uploadFile(m_server.url("/file").c_str(), path.c_str(), "f", a));
  ASSERT_TRUE(m_upload->uploadPhoto(path.c_str(), (m_server.url("/photo") + "?c=%06u&p=%%").c_str(),
                                    "p", 123456789u, -42, b));
  EXPECT_FALSE(isHandler(a));  // replaced, so released
  EXPECT_TRUE(isHandler(b));
  ASSERT_TRUE(framesUntilReplies(2));
  ASSERT_EQ(m_server.request_count(), 2u);
  // Both uploads send the same file, so this holds in whichever order they arrived.
  for (const QZTestHttpRecord& r : m_server.requests()) {
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.body, bytes);
  }
  const QZTestHttpRecord photo =
      m_server.requests()[0].path() == "/photo" ? m_server.requests()[0] : m_server.requests()[1];
  // The check number of (123456789, -42), as the upload server computes it.
  EXPECT_EQ(photo.target, "/photo?c=976093&p=%");
  // Both replies go to the handler given last; the long one arrives whole.
  std::set<std::string> got{reply(1), reply(2)};
  EXPECT_EQ(got, (std::set<std::string>{"B:f:" + longReply, "B:p:ok"}));
  EXPECT_TRUE(log.contains("engine", "f completed"));
  EXPECT_TRUE(log.contains("engine", "HTTP Status Code: 200, tag = p"));
  // The log cuts the reply to 63 characters and " ...", while the handler above received all 200.
  EXPECT_TRUE(log.contains("engine", std::string(63, 'r') + " ..."));
  EXPECT_FALSE(log.contains("engine", std::string(64, 'r')));
  m_upload->release();  // the object's own handler goes with it
  // TearDown releases m_upload once more, so it needs a live object here.
  m_upload = QZHttpUpload::create();
  m_upload->retain();
  EXPECT_FALSE(isHandler(b));
}

TEST_F(HttpUploadTest, ErrorsAndMissingFiles) {
  m_server.set_answer("/err", QZTestHttpAnswer::status_only(500));
  m_server.set_answer("/file", QZTestHttpAnswer::ok(""));
  const int h = handler("handlerA");
  // A file that does not exist still starts an upload, with an empty body. The status 500 reaches
  // the handler as nil, unlike the empty text of a successful reply below.
  ASSERT_TRUE(
      m_upload->uploadFile(m_server.url("/err").c_str(), m_dir.file("none").c_str(), "e", h));
  ASSERT_TRUE(framesUntilReplies(1));
  EXPECT_EQ(reply(1), "A:e:nil");
  // Passing the id already held must not release it: the second reply still reaches handlerA.
  ASSERT_TRUE(
      m_upload->uploadFile(m_server.url("/file").c_str(), m_dir.file("none").c_str(), "m", h));
  ASSERT_TRUE(framesUntilReplies(2));
  EXPECT_EQ(reply(2), "A:m:");  // empty body, empty reply text
  for (const QZTestHttpRecord& r : m_server.requests()) EXPECT_EQ(r.body, "");
  // Called directly, so the reply is there without turning a frame.
  m_upload->onHttpRequestCompleted(nullptr, nullptr);
  EXPECT_EQ(reply(3), "A:nil:nil");
}

TEST_F(HttpUploadTest, PhotoUrlFormatsOutsideTheRuleSendNothing) {
  const char* refused[] = {"http://h/%s",  "http://h/%d/%d", "http://h/none", "http://h/%n",
                           "http://h/%ld", "http://h/%",     "http://h/%*d",  nullptr};
  QZLogCapture log;
  for (const char* format : refused) {
    EXPECT_FALSE(QZHttpUpload::isPhotoUrlFormat(format)) << (format ? format : "null");
    EXPECT_FALSE(m_upload->uploadPhoto("x", format, "t", 1, 2, 0));
  }
  // Escaped percent signs do not count towards the one integer conversion allowed, and a width is
  // accepted.
  EXPECT_TRUE(QZHttpUpload::isPhotoUrlFormat("http://h/%%x%05d%%"));
  EXPECT_TRUE(QZHttpUpload::isPhotoUrlFormat("%x"));
  // The format itself is valid, but 9 + 120 characters and the check number 34 make 131.
  const std::string tooLong = "http://h/" + std::string(120, 'a') + "%u";
  EXPECT_FALSE(m_upload->uploadPhoto("x", tooLong.c_str(), "t", 1, 2, 0));
  EXPECT_TRUE(log.contains("", "refuses the URL format"));
  EXPECT_TRUE(log.contains("", "longer than 127"));
  EXPECT_EQ(engine::HttpClient::getInstance()->getPendingCount(), 0);
}

// The check number: (first mod 9973) * ((second as unsigned 32-bit mod
// 997) + 31) + first mod 89, kept to six digits; the values as the upload
// server computes them.
TEST_F(HttpUploadTest, CheckNumbers) {
  struct Case {
    unsigned int first;
    int second;
    unsigned int check;
  };
  // For {9972, 996}: 9972 * (996 + 31) + 4 = 10241248, which keeps 241248. For -42, the unsigned
  // value 4294967254 mod 997 is 924, so 1022 * 955 + 83 = 976093.
  const Case cases[] = {
      {0u, 0, 0u},
      {1u, 0, 32u},
      {999999u, 77, 291576u},
      {9972u, 996, 241248u},
      {123456789u, -42, 976093u},
      {0xFFFFFFFFu, -1, 67692u},
      {0xFFFFFFFFu, 0x7FFFFFFF, 610188u},
  };
  for (const Case& c : cases)
    EXPECT_EQ(QZHttpUpload::checkNumber(c.first, c.second), c.check) << c.first << " " << c.second;
}

}  // namespace
