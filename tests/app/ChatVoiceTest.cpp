// Voice clips end to end: clips from the loopback game server through the
// parser, saved on the file worker into a temporary writable folder,
// played by the recording audio engine, their real Lua handler called
// after the clip's duration of stepped frames; clips sent to the server
// checked field by field.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "common/base/QZStreamBuffer.h"
#include "platform/engine/AudioEngine.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/LuaEngine.h"
#include "platform/engine/ScriptEngineProtocol.h"
#include "qzcore/core/ITaskContext.h"
#include "qzcore/core/qzEventDispatcher.h"
#include "qzcore/loader/WriteAblePath.h"
#include "qzcore/loader/qzAsyncWorker.h"
#include "qzgame/app/QZChatVoice.h"
#include "qzgame/bindings/ScriptModules.h"
#include "qznet/QZNetParser.h"
#include "tests/core/TestCoreApp.h"
#include "tests/support/LogCapture.h"
#include "tests/support/QZTestGameServer.h"
#include "tests/support/TempDir.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

EVENT_DEFINE s_voiceEvents[] = {
    {QZChatVoice::kVoiceLoadComplete, "QZ_VOICE_LOAD_COMPLETE", 0, {}, false}};

// Category 30 carries a received clip: id, size, bytes.
class VoiceApp : public qztest::TestCoreApp {
 public:
  void onServerMessage(QZStreamBuffer* msg) override {
    const int category = msg->readUnsignedChar();
    msg->readUnsignedChar();
    if (category == 30) QZChatVoice::getInstance()->play(msg, duration, handler);
  }
  int duration = 2500;
  int handler = 0;
};

std::string clipBody(uint32_t id, const std::string& bytes, int announced = -1) {
  std::string b(reinterpret_cast<const char*>(&id), 4);
  const uint16_t n = static_cast<uint16_t>(announced < 0 ? bytes.size() : announced);
  b.append(reinterpret_cast<const char*>(&n), 2);
  return b + bytes;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ChatVoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool s_registered = [] {
      theQZEventDispatcher.registerEventTable(s_voiceEvents, 1);
      return true;
    }();
    (void)s_registered;
    setWriteAblePath((m_dir.path() + "/").c_str());
    engine::FileUtils::sharedFileUtils()->setWritablePath(m_dir.path());
    engine::AudioEngine::end();
    qztest::steppedNow() = 1000;
    QZTimeSystem::setClockForTest(qztest::steppedClock);
    engine::ScriptEngineManager::setScriptEngine(engine::LuaEngine::defaultEngine());
    m_pStack = engine::LuaEngine::defaultEngine()->getLuaStack();
    static lua_State* s_pOpened = nullptr;  // the modules, once per script state
    if (s_pOpened != m_pStack->getLuaState()) {
      s_pOpened = m_pStack->getLuaState();
      openScriptModules(s_pOpened);
    }
    ASSERT_EQ(m_pStack->executeString("ended = {}"), 0);
  }
  void TearDown() override {
    QZChatVoice::getInstance()->stopVoice();
    QZAsyncWorker::shareInstance()->close();
    theQZEventDispatcher.processAllEvents();
    s_voiceEvents[0].m_vHandlers.clear();
    QZTimeSystem::setClockForTest(nullptr);
    engine::AudioEngine::end();
  }
  int handler(const char* label) {
    const std::string code =
        std::string("return function(id) ended[#ended + 1] = '") + label + ":' .. id end";
    lua_State* L = m_pStack->getLuaState();
    EXPECT_EQ(luaL_dostring(L, code.c_str()), 0);
    const int id = engine::LuaStack::refFunction(L, -1);
    lua_settop(L, 0);
    return id;
  }
  std::string ended() {
    lua_State* L = m_pStack->getLuaState();
    lua_getglobal(L, "ended");
    std::string out;
    for (int i = 1; i <= static_cast<int>(lua_objlen(L, 1)); ++i) {
      lua_rawgeti(L, 1, i);
      out += std::string(out.empty() ? "" : " ") + lua_tostring(L, -1);
      lua_pop(L, 1);
    }
    lua_settop(L, 0);
    return out;
  }
  // One frame: the core's (messages, events) then the engine's (scheduler).
  void frame(float seconds, VoiceApp* app = nullptr) {
    if (app)
      app->frame(static_cast<uint32_t>(seconds * 1000));
    else
      theQZEventDispatcher.processAllEvents();
    engine::Director::sharedDirector()->mainLoop(seconds);
  }
  bool framesUntil(const std::function<bool()>& done, VoiceApp* app = nullptr) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      frame(0.f, app);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  QZStreamBuffer* message(const std::string& body) {
    QZStreamBuffer* m = QZStreamBuffer::alloc_buffer(static_cast<int>(body.size()) + 16);
    m->append(body.data(), static_cast<int>(body.size()));
    return m;
  }
  std::string clipFile(const std::string& name) { return m_dir.file("tmp/" + name + ".mp3"); }
  bool playing() { return QZChatVoice::getInstance()->getEffectId() != 0; }
  std::string effectPath() {
    const auto& effects = engine::AudioEngine::sharedEngine()->getEffects();
    return effects.empty() ? "" : effects.begin()->second.path;
  }

  QZTempDir m_dir{"qzvoice"};
  engine::LuaStack* m_pStack = nullptr;
};

// Holds the file worker in a task of its own until let go, so that the
// tasks queued behind it wait.
class WorkerBlocker : public engine::Object {
 public:
  void block() {
    ITaskContext* task =
        ITaskContext::create(nullptr, nullptr, ITaskContext::LOAD_FILE, 0, this, nullptr);
    task->m_pfnCallback = callfuncO_selector(WorkerBlocker::hold);
    task->m_btWorkerCallback = 1;
    QZAsyncWorker::shareInstance()->submit(task);
  }
  bool waitHeld() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!m_bHeld.load()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  void letGo() { m_bGo = true; }

 private:
  void hold(engine::Object*) {
    m_bHeld = true;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!m_bGo.load() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::atomic<bool> m_bHeld{false};
  std::atomic<bool> m_bGo{false};
};

// A connection to the loopback server, verified.
struct Connected {
  qztest::QZTestGameServer server;
  VoiceApp app;
  bool open() {
    if (!server.start() || !app.initial("127.0.0.1", server.port())) return false;
    if (!server.waitHandshakes(1, 10000)) return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (QZNetParser::shareInstance()->getCurNetworkState() != NET_STATE_VERIFIED) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
};

TEST_F(ChatVoiceTest, AClipFromTheServerIsSavedPlayedAndEndsAfterItsDuration) {
  Connected net;
  ASSERT_TRUE(net.open());
  net.app.handler = handler("a");
  std::string bytes(4000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  const std::string body = clipBody(77, bytes);
  qztest::Bytes packet = {30, 1};
  packet.insert(packet.end(), body.begin(), body.end());
  ASSERT_TRUE(net.server.sendPacket(packet));
  ASSERT_TRUE(framesUntil([&] { return playing(); }, &net.app));
  EXPECT_EQ(readFile(clipFile("77")), bytes);
  EXPECT_EQ(effectPath(), clipFile("77"));
  EXPECT_EQ(engine::AudioEngine::sharedEngine()->getEffectsVolume(), 1.f);
  EXPECT_TRUE(QZChatVoice::getInstance()->isVoiceExist(77));
  EXPECT_FALSE(QZChatVoice::getInstance()->isVoiceExist(78));
  for (int i = 0; i < 24; ++i) frame(0.1f, &net.app);  // 2.4 s
  EXPECT_EQ(ended(), "");
  for (int i = 0; i < 2; ++i) frame(0.1f, &net.app);  // past 2.5 s
  EXPECT_EQ(ended(), "a:77");
  EXPECT_FALSE(playing());
  EXPECT_TRUE(engine::AudioEngine::sharedEngine()->getEffects().empty());
  for (int i = 0; i < 30; ++i) frame(0.1f, &net.app);
  EXPECT_EQ(ended(), "a:77");  // once
}

TEST_F(ChatVoiceTest, UploadsInBothFormsEndTheClipFirstAndArriveFieldByField) {
  Connected net;
  ASSERT_TRUE(net.open());
  const std::string clip = std::string("ID3\0\x01", 5) + std::string(3000, 'm');
  m_dir.write("tmp/rec1.mp3", clip);
  QZChatVoice::getInstance()->play("rec1", 5, 1000, handler("p"));
  ASSERT_TRUE(playing());
  char target[] = "Bram";
  ASSERT_TRUE(QZChatVoice::getInstance()->upload(7, 3, target, -2, "rec1", true));
  EXPECT_EQ(ended(), "p:5");  // the playing clip ended first
  ASSERT_TRUE(QZChatVoice::getInstance()->upload(7, 4, 9, 123456, "rec1"));
  ASSERT_TRUE(QZChatVoice::getInstance()->upload(7, 5, 9, 1, "missing"));  // sent with size 0
  ASSERT_TRUE(net.server.waitPackets(3, 5000));
  const auto packets = net.server.packets();
  const auto le = [](int32_t v, int n) {
    return std::string(reinterpret_cast<const char*>(&v), static_cast<size_t>(n));
  };
  const std::string first = std::string("\x07\x03", 2) + le(4, 2) + "Bram" + std::string(1, '\0') +
                            le(0, 2) + std::string(1, '\0') + le(-2, 4) +
                            le(static_cast<int32_t>(clip.size()), 2) + clip;
  const std::string second = std::string("\x07\x04\x09", 3) + le(0, 2) + std::string(1, '\0') +
                             std::string(1, '\0') + le(123456, 4) +
                             le(static_cast<int32_t>(clip.size()), 2) + clip;
  const std::string third =
      std::string("\x07\x05\x09", 3) + le(0, 2) + std::string(2, '\0') + le(1, 4) + le(0, 2);
  ASSERT_EQ(packets.size(), 3u);
  EXPECT_EQ(std::string(packets[0].body.begin(), packets[0].body.end()), first);
  EXPECT_EQ(std::string(packets[1].body.begin(), packets[1].body.end()), second);
  EXPECT_EQ(std::string(packets[2].body.begin(), packets[2].body.end()), third);
  for (const auto& p : packets) EXPECT_TRUE(p.body_ok);
}

TEST_F(ChatVoiceTest, RefusedUploads) {
  Connected net;
  ASSERT_TRUE(net.open());
  m_dir.write("tmp/big.mp3", std::string(65536, 'b'));
  m_dir.write("tmp/edge.mp3", std::string(65530, 'e'));  // fits the size field, not a frame
  m_dir.write("tmp/fine.mp3", std::string(60000, 'f'));
  QZLogCapture log;
  char target[] = "x";
  EXPECT_FALSE(QZChatVoice::getInstance()->upload(1, 1, target, 0, "big", false));
  EXPECT_TRUE(log.contains("", "more than 65535"));
  EXPECT_FALSE(QZChatVoice::getInstance()->upload(1, 1, 2, 0, "edge"));
  EXPECT_TRUE(log.contains("", "does not fit a frame"));
  for (const char* name : {"../x", "a/b", "a\\b", "", "..", "x..y"})
    EXPECT_FALSE(QZChatVoice::getInstance()->upload(1, 1, 2, 0, name)) << name;
  EXPECT_FALSE(QZChatVoice::getInstance()->upload(1, 1, 2, 0, nullptr));
  EXPECT_TRUE(log.contains("", "refuses the clip name"));
  EXPECT_TRUE(QZChatVoice::getInstance()->upload(1, 1, 2, 0, "fine"));
  ASSERT_TRUE(net.server.waitPackets(1, 5000));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(net.server.packets().size(), 1u);
  EXPECT_EQ(net.server.packets()[0].body.size(), 3u + 3u + 1u + 4u + 2u + 60000u);
}

TEST_F(ChatVoiceTest, UploadWithoutAConnectionFails) {
  m_dir.write("tmp/c.mp3", "abc");
  QZLogCapture log;
  EXPECT_FALSE(QZChatVoice::getInstance()->upload(1, 1, 2, 0, "c"));
  EXPECT_TRUE(log.contains("", "QZChatVoice:upload pushMsg failure."));
}

TEST_F(ChatVoiceTest, ASecondPlayEndsTheFirstAndStaleSavesComeToNothing) {
  QZStreamBuffer* a = message(clipBody(1, "first"));
  QZStreamBuffer* b = message(clipBody(2, "second"));
  QZChatVoice::getInstance()->play(a, 900, handler("a"));
  QZChatVoice::getInstance()->play(b, 900, handler("b"));  // ends a, whose save is then stale
  a->release();
  b->release();
  EXPECT_EQ(ended(), "a:1");
  ASSERT_TRUE(framesUntil([&] { return playing(); }));
  EXPECT_EQ(effectPath(), clipFile("2"));
  for (int i = 0; i < 20; ++i) frame(0.01f);
  EXPECT_EQ(engine::AudioEngine::sharedEngine()->getEffectsPlayed(), 1u);  // one event, one play
  EXPECT_EQ(ended(), "a:1");
  frame(0.9f);
  EXPECT_EQ(ended(), "a:1 b:2");

  // Stopped while saving: nothing plays, no handler runs.
  QZStreamBuffer* c = message(clipBody(3, "third"));
  QZChatVoice::getInstance()->play(c, 100, handler("c"));
  c->release();
  QZChatVoice::getInstance()->stopVoice();
  EXPECT_FALSE(QZChatVoice::getInstance()->isSaving());
  for (int i = 0; i < 10; ++i) frame(0.1f);
  EXPECT_FALSE(playing());
  // The worker takes tasks in order: once a later clip plays, the stopped
  // save has run and came to nothing.
  QZStreamBuffer* d = message(clipBody(4, "fourth"));
  QZChatVoice::getInstance()->play(d, 100, handler("d"));
  d->release();
  ASSERT_TRUE(framesUntil([&] { return playing(); }));
  EXPECT_EQ(effectPath(), clipFile("4"));
  EXPECT_EQ(engine::AudioEngine::sharedEngine()->getEffectsPlayed(), 2u);
  frame(0.1f);
  EXPECT_EQ(ended(), "a:1 b:2 d:4");
}

TEST_F(ChatVoiceTest, AShortMessageWritesOnlyTheBytesItHeld) {
  QZLogCapture log;
  QZStreamBuffer* m = message(clipBody(9, "only-these", 4000));
  QZChatVoice::getInstance()->play(m, 10, 0);
  m->release();
  ASSERT_TRUE(framesUntil([&] { return playing(); }));
  EXPECT_EQ(readFile(clipFile("9")), "only-these");
  EXPECT_TRUE(log.contains("", "announces 4000 bytes, the message held 10"));

  QZStreamBuffer* empty = message("");
  QZChatVoice::getInstance()->play(empty, 10, 0);  // id 0, no bytes
  empty->release();
  ASSERT_TRUE(framesUntil([&] { return playing() && effectPath() == clipFile("0"); }));
  EXPECT_EQ(readFile(clipFile("0")), "");
}

TEST_F(ChatVoiceTest, PlayingByNameAndItsShortDurations) {
  m_dir.write("tmp/n.mp3", "x");
  QZLogCapture log;
  QZChatVoice::getInstance()->play("../n", 1, 100, handler("bad"));
  EXPECT_FALSE(playing());
  EXPECT_TRUE(log.contains("", "refuses the clip name"));
  QZChatVoice::getInstance()->play("n", 4, 0, handler("n"));
  EXPECT_EQ(effectPath(), clipFile("n"));
  frame(0.016f);
  EXPECT_EQ(ended(), "n:4");  // a duration of 0 ends on the next frame
  QZChatVoice::getInstance()->play("n", 5, 900, handler("m"));
  frame(0.5f);
  EXPECT_EQ(ended(), "n:4");  // 900 ms is not 0 s
  frame(0.5f);
  EXPECT_EQ(ended(), "n:4 m:5");
  QZChatVoice::getInstance()->play("n", 6, 1000, handler("s"));
  QZChatVoice::getInstance()->stopVoice();
  frame(2.f);
  EXPECT_EQ(ended(), "n:4 m:5");  // stopVoice calls no handler
}

// A service the script made and let go of while its clip plays is held by
// the scheduler alone: each call that ends the clip (and so unschedules
// its end) must keep the service alive until it returns.
TEST_F(ChatVoiceTest, AServiceTheScriptLetGoOfLivesThroughItsOwnCalls) {
  m_dir.write("tmp/n.mp3", "x");
  m_dir.write("tmp/up.mp3", "abc");
  struct Case {
    const char* call;
    const char* ended;
  };
  const Case cases[] = {
      {"v:stopVoice()", ""},
      {"v:play('n', 2, 100, second)", "first:1 second:2"},
      {"v:upload(1, 2, 3, 0, 'up')", "first:1"},  // no connection: refused after the clip ended
      {"local m = QZStreamBuffer:alloc_buffer(16) m:writeUnsignedInt(9) m:writeUnsignedShort(0) "
       "v:play(m, 10, second) m:release()",
       "first:1 second:9"},
      {"", "first:1"},  // the clip's own end, from the scheduler
  };
  QZLogCapture log;
  for (const Case& c : cases) {
    ASSERT_EQ(m_pStack->executeString(
                  "ended = {} "
                  "local function tell(label) return function(id) ended[#ended + 1] = label .. ':' "
                  ".. id end end "
                  "second = tell('second') "
                  "local v = QZChatVoice:new() v:play('n', 1, 100, tell('first')) "
                  "v:delete() "  // the scheduler still holds it
                  "_G.v = v"),
              0);
    ASSERT_EQ(m_pStack->executeString(c.call), 0) << c.call;
    ASSERT_EQ(m_pStack->executeString("v = nil second = nil collectgarbage()"), 0);
    EXPECT_TRUE(framesUntil([&] {
      frame(0.05f);
      return ended() == c.ended;
    })) << c.call
        << ": " << ended();
    for (int i = 0; i < 5; ++i) frame(0.05f);
    EXPECT_EQ(ended(), c.ended) << c.call;
  }
}

// A clip from the server ends the clip in progress, whose handler may
// release the very message the new clip comes in: the message is read
// before that handler runs.
TEST_F(ChatVoiceTest, TheEndedClipsHandlerMayReleaseTheNewClipsMessage) {
  m_dir.write("tmp/n.mp3", "x");
  ASSERT_EQ(
      m_pStack->executeString(
          "ended = {} "
          "local m = QZStreamBuffer:alloc_buffer(16) m:writeUnsignedInt(7) "
          "m:writeUnsignedShort(0) "
          "local v = QZChatVoice:getInstance() "
          "v:play('n', 1, 100, function(id) ended[#ended + 1] = 'first:' .. id m:release() end) "
          "v:play(m, 10, function(id) ended[#ended + 1] = 'second:' .. id end)"),
      0);
  EXPECT_EQ(ended(), "first:1");
  EXPECT_TRUE(framesUntil([&] {
    frame(0.05f);
    return ended() == "first:1 second:7";
  })) << ended();
}

// Two services saving at once: the save of one never starts the clip of
// the other, whose file may not be written yet.
TEST_F(ChatVoiceTest, SavesOfTwoServicesNeverStartEachOthersClips) {
  QZChatVoice* a = new QZChatVoice();
  QZChatVoice* b = new QZChatVoice();
  WorkerBlocker* blocker = new WorkerBlocker();
  QZStreamBuffer* five = message(clipBody(5, "five"));
  QZStreamBuffer* twelve = message(clipBody(12, "twelve"));
  a->play(five, 100, 0);
  blocker->block();  // b's save waits behind it
  b->play(twelve, 100, 0);
  five->release();
  twelve->release();
  ASSERT_TRUE(blocker->waitHeld());  // a's save is done and its event posted
  theQZEventDispatcher.processAllEvents();
  EXPECT_NE(a->getEffectId(), 0u);
  EXPECT_EQ(b->getEffectId(), 0u) << "a clip started before its file was written";
  EXPECT_EQ(readFile(clipFile("12")), "");
  blocker->letGo();
  blocker->release();
  EXPECT_TRUE(framesUntil([&] { return b->getEffectId() != 0; }));
  EXPECT_EQ(readFile(clipFile("12")), "twelve");
  EXPECT_EQ(engine::AudioEngine::sharedEngine()->getEffectsPlayed(), 2u);
  a->stopVoice();
  b->stopVoice();
  a->release();
  b->release();
}

// A clip whose file cannot be written whole is not played; the clip still
// ends with its handler, and the line tells why.
TEST_F(ChatVoiceTest, AClipThatCannotBeWrittenWholeIsNotPlayed) {
  ASSERT_EQ(::mkdir(m_dir.file("tmp").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("/dev/full", clipFile("21").c_str()), 0);  // every write fails
  ASSERT_EQ(::mkdir(clipFile("22").c_str(), 0755), 0);           // cannot be opened
  struct Case {
    uint32_t id;
    const char* line;
  };
  const Case cases[] = {{21, "QZChatVoice: clip 21 not written"},
                        {22, "QZChatVoice: clip 22 not written"}};
  for (const Case& c : cases) {
    QZLogCapture log;
    ASSERT_EQ(m_pStack->executeString("ended = {}"), 0);
    QZStreamBuffer* m = message(clipBody(c.id, std::string(6000, 'v')));
    QZChatVoice::getInstance()->play(m, 100, handler("w"));
    m->release();
    EXPECT_TRUE(framesUntil([&] {
      frame(0.05f);
      return !ended().empty();
    })) << c.id;
    EXPECT_EQ(ended(), "w:" + std::to_string(c.id));
    EXPECT_EQ(engine::AudioEngine::sharedEngine()->getEffectsPlayed(), 0u) << c.id;
    EXPECT_TRUE(log.contains("", c.line)) << c.id;
    EXPECT_FALSE(QZChatVoice::getInstance()->isSaving());
  }
  EXPECT_FALSE(QZChatVoice::getInstance()->isVoiceExist(21));  // the partial file is gone
}

// The size field holds at most 65,535 bytes: what follows such a clip in
// its message is not part of it, which the log tells.
TEST_F(ChatVoiceTest, BytesPastTheLargestClipAreLogged) {
  QZLogCapture log;
  const std::string bytes(65535, 'c');
  QZStreamBuffer* m = message(clipBody(31, bytes) + "more");
  QZChatVoice::getInstance()->play(m, 10, 0);
  m->release();
  ASSERT_TRUE(framesUntil([&] { return playing(); }));
  EXPECT_EQ(readFile(clipFile("31")), bytes);
  EXPECT_TRUE(log.contains("", "clip 31 of 65535 bytes is followed by 4 more"));
}

}  // namespace
