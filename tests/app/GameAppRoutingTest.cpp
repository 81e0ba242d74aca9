// The application's start, routing and events: server messages from a
// loopback game server through the pump and as bodies handed to
// onServerMessage, through the world's real handlers into the start
// script's "onServerMessage"; events 2 and 5 as data events; the actor
// names; the language text; the server address from the scripts.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "common/base/QZStreamBuffer.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/LuaEngine.h"
#include "platform/engine/ScriptEngineProtocol.h"
#include "platform/render/GLView.h"
#include "qzcore/core/qzEventDispatcher.h"
#include "qzgame/app/QZGameApp.h"
#include "qzgame/world/QZGameWorld.h"
#include "qznet/QZNetParser.h"
#include "qzgui/base/QZTextFormat.h"
#include "qzgui/base/QZTextManager.h"
#include "qzgui/base/QZUIClock.h"
#include "tests/actor/LiveActor.h"
#include "tests/app/GameAppEnv.h"
#include "tests/support/LogCapture.h"
#include "tests/support/QZTestGameServer.h"
#include "tests/support/ServerMsgWriter.h"

using qztest::ServerMsg;

namespace {

// One message: its bytes and what the scripts must see ("" for nothing).
struct Route {
  const char* what;
  std::vector<uint8_t> bytes;
  // A text that ends in ":" is matched only as a prefix; see matches.
  std::string seen;
};

std::vector<Route> routes() {
  ServerMsg walk(0, 9);  // handled (an unknown actor's walk)
  walk.u64(999).u16(5).u16(6).u8(2);
  ServerMsg unhandled0(0, 99);
  unhandled0.u32(7);
  ServerMsg buff(4, 1);  // handled (the actor is unknown)
  buff.u64(999).u32(1);
  ServerMsg skill(5, 6);  // handled: the skill reset
  ServerMsg skillOther(5, 99);
  skillOther.u16(3);
  ServerMsg drop(15, 2);
  drop.u32(1).u32(2);
  ServerMsg traffic(35, 3);
  traffic.i32(4).i32(5);
  ServerMsg chat(7, 3);
  chat.u32(0xABCD);
  // A message the scripts receive shows as "msg category.sub:count", where the count is the bytes
  // left to read. The unhandled 0.99 keeps its one u32 and gives 4; 5.99 keeps a u16 and gives 2.
  // The skill reset reaches the scripts as a data event instead. A body of one byte has no sub id
  // and shows as 0.
  return {
      {"category 0 handled", walk.bytes(), ""},
      {"category 0 not handled", unhandled0.bytes(), "msg 0.99:4"},
      {"category 4 handled", buff.bytes(), ""},
      {"category 5 handled", skill.bytes(), "data(12)"},
      {"category 5 not handled", skillOther.bytes(), "msg 5.99:2"},
      {"category 15", drop.bytes(), "msg 15.2:"},
      {"category 35", traffic.bytes(), "msg 35.3:"},
      {"category 7", chat.bytes(), "msg 7.3:4"},
      {"one byte", {7}, "msg 7.0:0"},
  };
}

// The scripts' texts, "" for none, joined by ";".
std::string joinedSeen() {
  // takeSeen empties the record, so each call returns only what came since the last one.
  std::string s;
  for (const std::string& t : apptest::takeSeen()) s += (s.empty() ? "" : ";") + t;
  return s;
}

// "msg 15.2:" accepts "msg 15.2:0" as well as "msg 15.2:8". A text shorter than the prefix
// compares unequal, so an empty record does not pass. An empty want must match exactly: nothing
// may have reached the scripts.
bool matches(const std::string& seen, const std::string& want) {
  // A handler that reads its fields leaves a count the table does not fix.
  if (!want.empty() && want.back() == ':') return seen.compare(0, want.size(), want) == 0;
  return seen == want;
}

void routeBody(const std::vector<uint8_t>& bytes) {
  QZStreamBuffer* pBody = QZStreamBuffer::alloc_buffer(0);
  // An empty vector may have a null data pointer, so nothing is appended and the buffer stays
  // without a category.
  if (!bytes.empty()) pBody->append(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
  apptest::app()->onServerMessage(pBody);
  // Gives back the reference held since alloc_buffer; the body must not be used after this.
  pBody->release();
}

// Gives each test its own server and a verified connection. The server starts first because the
// port is known only then, and the client stops before the server does, so it has no lost
// connection to react to.
class GameAppPeer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(apptest::connect(server.port()));
  }
  void TearDown() override {
    apptest::disconnect();
    server.stop();
  }
  qztest::QZTestGameServer server;
};

// An actor that counts the world's name switches.
class NameCountingActor : public actortest::LiveActor {
 public:
  // Static because the world makes the actor through a plain function pointer, which leaves the
  // test no instance to hold a counter. Tests set it to zero before they count.
  static int s_nCalls;
  static BaseActor* make(unsigned long long qwId) {
    NameCountingActor* a = new NameCountingActor(qwId);
    // A failed init gives up the reference from new at once. On success autorelease takes it over,
    // so the caller must retain the actor to keep it.
    if (!a->init()) {
      a->release();
      return nullptr;
    }
    a->autorelease();
    return a;
  }
  void setNameShow(bool bShow) override {
    ++s_nCalls;
    LiveActor::setNameShow(bShow);
  }

 private:
  explicit NameCountingActor(unsigned long long qwId) : LiveActor(qwId, false) {}
};
int NameCountingActor::s_nCalls = 0;

}  // namespace

TEST(GameAppStart, BootsTheLibraryAndRunsTheStartScript) {
  engine::Director* pDirector = engine::Director::sharedDirector();
  EXPECT_EQ(pDirector->getOpenGLView(), engine::GLView::sharedOpenGLView());
  // 0.025 seconds a frame is 40 frames a second.
  EXPECT_DOUBLE_EQ(pDirector->getAnimationInterval(), 0.025);
  EXPECT_FALSE(pDirector->isDisplayStats());
  const engine::Size design = engine::GLView::sharedOpenGLView()->getDesignResolutionSize();
  EXPECT_FLOAT_EQ(design.width, 800);
  EXPECT_FLOAT_EQ(design.height, 480);
  EXPECT_EQ(engine::GLView::sharedOpenGLView()->getResolutionPolicy(), engine::kResolutionNoBorder);
  const QZGUI::QZTextFormat* pFormat = QZGUI::QZTextManager::GetDefaultTextFormat();
  ASSERT_NE(pFormat, nullptr);
  EXPECT_STREQ(pFormat->getFontNameText(), "SimSun");
  EXPECT_EQ(pFormat->m_nFontSize, 18);
  EXPECT_EQ(pFormat->m_nColor, 0xFFFFFF);
  const std::string sWritable = engine::FileUtils::sharedFileUtils()->getWritablePath();
  // The folder was set before surfaceReady, so this also shows that the start leaves it in place
  // and makes it the sole search path.
  EXPECT_EQ(sWritable, apptest::writable());
  EXPECT_EQ(engine::FileUtils::sharedFileUtils()->getSearchPaths(),
            std::vector<std::string>{sWritable});
  EXPECT_EQ(engine::ScriptEngineManager::getScriptEngine(), engine::LuaEngine::defaultEngine());
  // The start script ran once, after the three modules were opened.
  EXPECT_TRUE(apptest::lua("assert(startCount == 1)"));
  EXPECT_TRUE(apptest::lua("assert(type(QZTextFormat) == 'table')"));
  EXPECT_TRUE(apptest::lua("assert(type(QZCBPReader) == 'table')"));
  EXPECT_TRUE(apptest::lua("assert(type(QZGameWorld) == 'table')"));
}

TEST(GameAppStart, EachFrameSetsTheUiClockToTheApplicationTime) {
  apptest::frame();
  // The two are compared for equality, with no tolerance: the UI clock must take over the
  // application's time, not read a clock of its own.
  EXPECT_EQ(QZGUI::getUISecondNow(), apptest::app()->getTime());
  EXPECT_EQ(apptest::app()->getGameWorld(), QZGameWorld::shareInstance());
  EXPECT_EQ(apptest::app()->getScene(), nullptr);
}

// No frame runs between the call and the check, so onServerMessage has to route the body and reach
// the scripts before it returns.
TEST(GameAppRouting, EveryCategoryAsBodies) {
  for (const Route& r : routes()) {
    routeBody(r.bytes);
    const std::string sSeen = joinedSeen();
    EXPECT_TRUE(matches(sSeen, r.seen)) << r.what << ": " << sSeen;
  }
  QZLogCapture capture;
  routeBody({});
  EXPECT_EQ(joinedSeen(), "");
  EXPECT_TRUE(capture.contains("", "server message without a category dropped"));
}

TEST_F(GameAppPeer, EveryCategoryThroughThePump) {
  for (const Route& r : routes()) {
    ASSERT_TRUE(server.sendPacket(r.bytes)) << r.what;
    // A marker after each message shows that everything before it arrived.
    ASSERT_TRUE(server.sendPacket({7, 250}));
    std::string sSeen;
    // The condition also collects: takeSeen empties the record at each call, so the texts are
    // added up in sSeen over as many frames as the message needs. Texts starting with "data(6,"
    // report the socket's state and not the message, so they are skipped. The wait ends when the
    // marker is the last text; the length test keeps size() - 11 from wrapping below zero.
    ASSERT_TRUE(apptest::framesUntil([&] {
      for (const std::string& t : apptest::takeSeen())
        if (t.compare(0, 7, "data(6,") != 0) sSeen += (sSeen.empty() ? "" : ";") + t;
      return sSeen.size() >= 11 && sSeen.compare(sSeen.size() - 11, 11, "msg 7.250:0") == 0;
    })) << r.what;
    // Takes off the marker and then the separator before it: "msg 5.99:2;msg 7.250:0" becomes "msg
    // 5.99:2". For a route that shows nothing the marker stands alone and the result is empty.
    sSeen.erase(sSeen.size() - 11);
    if (!sSeen.empty() && sSeen.back() == ';') sSeen.pop_back();
    EXPECT_TRUE(matches(sSeen, r.seen)) << r.what << ": " << sSeen;
  }
}

TEST(GameAppEvents, SocketStateAndSelectionReachTheScriptsAsDataEvents) {
  // Delivers and drops what earlier tests left queued, so the exact lists below hold only this
  // test's events.
  apptest::frame();
  apptest::takeSeen();
  QZEventDispatcher& bus = QZSingleton<QZEventDispatcher>::get_instance();
  // The event's text becomes a number for the scripts, and a text that is not one becomes 0. Both
  // events wait in the queue until the frame and arrive in the order they were pushed.
  bus.pushEvent(QZ_SOCKET_STATE_CHANGE, "3");
  bus.pushEvent(QZ_SOCKET_STATE_CHANGE, "not a number");
  apptest::frame();
  EXPECT_EQ(apptest::takeSeen(), (std::vector<std::string>{"data(6,3)", "data(6,0)"}));
  // Event 2 is on the throttled queue: it may take a frame or two.
  bus.pushEvent(QZ_SELECT_ACTOR_CHANGE);
  std::vector<std::string> vSeen;
  ASSERT_TRUE(apptest::framesUntil([&] {
    for (const std::string& s : apptest::takeSeen()) vSeen.push_back(s);
    return !vSeen.empty();
  }));
  // The number the scripts get is not the event's own: the selection is event 2 but arrives as
  // data 5.
  EXPECT_EQ(vSeen, std::vector<std::string>{"data(5)"});
}

TEST(GameAppNames, ShowingNamesTwiceTouchesTheActorsOnce) {
  // The maker is replaced before the appear message is routed, so the actor the world makes for id
  // 4242 is one that counts.
  QZGameWorld::setActorMaker(QZGameWorld::kMonsterClass, &NameCountingActor::make);
  ServerMsg appear(0, 2);
  appear.u8(5).u64(4242).text("wolf").u16(3).u16(4).u32(3).u8(2);
  appear.u32(0).u8(7).u32(400).u32(40).u32(500).u32(50).u16(600).u16(900);
  appear.u32(0).u32(0).u32(0).u32(0xFF0000).u8(0).u8(0).u8(0);
  routeBody(appear.bytes());
  ASSERT_NE(QZGameWorld::shareInstance()->findActor(4242), nullptr);
  // Later actors are made the usual way again; the one already in the world keeps counting.
  QZGameWorld::resetActorMakers();
  // Making the actor may already have switched its name, so counting starts here.
  NameCountingActor::s_nCalls = 0;
  // The test starts from the current setting and not from a fixed one, because the application is
  // shared. The first call changes the value and reaches the actor; the second repeats it and must
  // not. Putting the old value back is a real change again, which makes the count 2.
  const bool bShown = apptest::app()->getShowName();
  apptest::app()->setShowName(!bShown);
  apptest::app()->setShowName(!bShown);
  EXPECT_EQ(NameCountingActor::s_nCalls, 1);
  EXPECT_EQ(apptest::app()->getShowName(), !bShown);
  apptest::app()->setShowName(bShown);
  EXPECT_EQ(NameCountingActor::s_nCalls, 2);
  QZGameWorld::shareInstance()->clearActors();
  apptest::takeSeen();
}

TEST(GameAppLanguage, GoldIsCutAtACharacter) {
  struct Case {
    const char* script;
    const char* gold;
  };
  // The cases depend on their order: the last two expect the text that the fourth one left. The
  // limit is 31 bytes, so 40 letters are cut to 31, and of eleven three-byte characters (33 bytes)
  // ten remain, 30 bytes, with no broken character at the end. Lua reads \228\184\173 as decimal
  // byte values, the same bytes as \xE4\xB8\xAD in C++.
  const Case aCases[] = {
      {"Lang = { gold = 'Gold' }", "Gold"},
      {"Lang = { gold = string.rep('g', 40) }", "ggggggggggggggggggggggggggggggg"},
      // 30 ASCII bytes and a three-byte character: the character is left out.
      {"Lang = { gold = string.rep('x', 30) .. '\\228\\184\\173' }",
       "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
      {"Lang = { gold = string.rep('\\228\\184\\173', 11) }",
       "\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4"
       "\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD"},
      // No table, or no text: the text stays.
      {"Lang = nil",
       "\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4"
       "\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD"},
      {"Lang = { gold = 5 }",
       "\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4"
       "\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD"},
  };
  for (const Case& c : aCases) {
    ASSERT_TRUE(apptest::lua(c.script));
    QZLogCapture capture;
    initLanguageFromLua();
    EXPECT_STREQ(LANG_GOLD, c.gold) << c.script;
  }
  QZLogCapture capture;
  ASSERT_TRUE(apptest::lua("Lang = 'no table'"));
  initLanguageFromLua();
  EXPECT_TRUE(capture.contains("", "no text Lang.gold"));
  // Leaves the scripts a usable table for later tests. LANG_GOLD itself is not read again here.
  apptest::lua("Lang = { gold = 'Gold' }");
}

TEST(GameAppServer, AddressComesFromTheScripts) {
  struct Case {
    const char* script;
    const char* line;
  };
  // 0 and 65536 lie just outside the valid ports 1 to 65535. 1e300 fits no integer and 0/0 is not
  // a number, so the range has to be checked before any conversion. The text '80' is refused
  // although Lua itself could turn it into a number.
  const Case aCases[] = {
      {"QZGlobalData_ServerIp = nil; QZGlobalData_ServerPort = 80", "holds no host"},
      {"QZGlobalData_ServerIp = ''; QZGlobalData_ServerPort = 80", "holds no host"},
      {"QZGlobalData_ServerIp = '127.0.0.1'; QZGlobalData_ServerPort = 0", "no port"},
      {"QZGlobalData_ServerIp = '127.0.0.1'; QZGlobalData_ServerPort = 65536", "no port"},
      {"QZGlobalData_ServerIp = '127.0.0.1'; QZGlobalData_ServerPort = 1e300", "no port"},
      {"QZGlobalData_ServerIp = '127.0.0.1'; QZGlobalData_ServerPort = 0/0", "no port"},
      {"QZGlobalData_ServerIp = '127.0.0.1'; QZGlobalData_ServerPort = '80'", "no port"},
  };
  for (const Case& c : aCases) {
    ASSERT_TRUE(apptest::lua(c.script));
    QZLogCapture capture;
    // The arguments name a usable address, yet the call must fail: the scripts' globals decide,
    // and the arguments do not stand in for them.
    EXPECT_FALSE(apptest::app()->initial("127.0.0.1", 80)) << c.script;
    EXPECT_TRUE(capture.contains("", c.line)) << c.script;
  }
}
