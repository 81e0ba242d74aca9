// The game module's application, scene, layer stack, panels, timer, voice
// clips, uploads, effect movies and layout reader from real Lua on the
// widget tests' fixture (a running scene on the headless view).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "common/log/QZLog.h"
#include "platform/engine/Array.h"
#include "platform/engine/AudioEngine.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/GUIReader.h"
#include "platform/render/ClippingNode.h"
#include "platform/render/DrawNode.h"
#include "platform/render/LayerColor.h"
#include "platform/network/HttpClient.h"
#include "qzcore/core/qzEventDispatcher.h"
#include "qzcore/loader/qzAsyncWorker.h"
#include "qzcore/loader/WriteAblePath.h"
#include "qzgame/app/QZGameApp.h"
#include "qzgame/app/MiniMapPanel.h"
#include "qzgame/app/QZChatVoice.h"
#include "qzgame/app/QZGuideClippingNode.h"
#include "qzgame/app/QZMainTimer.h"
#include "qzgame/app/QZUIManager.h"
#include "qznet/QZNetParser.h"
#include "tests/bindings/GameAppSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/QZTestGameServer.h"
#include "tests/support/QZTestHttpServer.h"
#include "tests/support/TempDir.h"
#include "tests/worldsupport/WorldTestApp.h"

namespace {

using guimoduletest::Case;

class GameAppTest : public guimoduletest::GameLayersTest {
 protected:
  void TearDown() override {
    QZMainTimer::destroyInstance();
    m_pApp.reset();
    GameLayersTest::TearDown();
  }
  // The running application of the timer and clock cases.
  void startApp() { m_pApp.reset(new worldtest::WorldTestApp()); }
  void step(uint32_t ms = 500) {
    m_pApp->frame(ms);
    frame(ms);
  }

  // Makes a test's folder the writable folder until the guard goes. The
  // application writes there as it runs (its log), so it ends first, and
  // the folder before is given back: else the folder is made again after
  // the test removed it.
  class WritableFolder {
   public:
    WritableFolder(GameAppTest* test, const QZTempDir& dir)
        : m_pTest(test),
          m_strOld(getWriteAblePath()),
          m_strOldEngine(engine::FileUtils::sharedFileUtils()->getWritablePath()) {
      setWriteAblePath((dir.path() + "/").c_str());
      engine::FileUtils::sharedFileUtils()->setWritablePath(dir.path());
    }
    ~WritableFolder() {
      m_pTest->m_pApp.reset();
      setWriteAblePath(m_strOld.c_str());
      engine::FileUtils::sharedFileUtils()->setWritablePath(m_strOldEngine);
    }

   private:
    GameAppTest* m_pTest;
    std::string m_strOld;
    std::string m_strOldEngine;
  };

  std::unique_ptr<worldtest::WorldTestApp> m_pApp;
};

// The layers of the stack with widgets on them: the dynamic layers' own
// child operations (scripts told of a removal), dialogs given back.
TEST_F(GameAppTest, LayersWithWidgets) {
  const Case cases[] = {
      {"local w = QZWidget:create() local r = {tostring(QZUIManager:show(w) == w), "
       "tostring(w:getParent() == QZUIManager:getNormalLayer()), "
       "tostring(QZUIManager:show(nil))} return table.concat(r, ' ')",
       "true true nil"},
      {"local d = QZWidget:create() local r = {tostring(QZUIManager:showModal(d) == d), "
       "tostring(QZUIManager:showModal(nil)), tolua.type(QZUIManager:getModalLayer()), "
       "tostring(d:getParent() == QZUIManager:getModalLayer())} "
       "QZUIManager:removeModal(d) r[#r + 1] = tostring(d:getParent()) "
       "local t = QZWidget:create() QZUIManager:showModal(t, true, true) "
       "r[#r + 1] = tostring(t:getParent() == QZUIManager:getModalTopLayer()) "
       "return table.concat(r, ' ')",
       "true nil QZModalLayer true nil true"},
      {"local m = QZUIManager:getModalLayer() local a, b = QZWidget:create(), QZWidget:create() "
       "m:showModal(a) m:showModal(b, 7, false) "
       "local r = {m:getChildrenCount(), b:getZOrder(), b:getTag()} m:removeModal(a) "
       "r[#r + 1] = m:getChildrenCount() m:removeModal(nil) m:showModal(nil) "
       "return table.concat(r, ' ')",
       "2 7 1 1"},
      {"events = '' local l = QZCustomDynamicLayer:new() local a, b, c = QZWidget:create(), "
       "QZWidget:create(), QZWidget:create() l:addChild(a) l:addChild(b, 3) l:addChild(c, 4, 9) "
       "local r = {l:getChildrenCount(), tostring(l:isVisible()), b:getZOrder(), c:getTag()} "
       "l:removeChild(a, true) r[#r + 1] = events l:removeAllChildrenWithCleanup(true) "
       "r[#r + 1] = events r[#r + 1] = tostring(l:isVisible()) l:addChild(nil) "
       "l:removeChild(nil, true) l:delete() return table.concat(r, ' ')",
       "3 true 3 9 22:userdata, 22:userdata, false"},
      {"local p = QZUIManager:getPopupLayer() QZUIManager:showPopup(QZWidget:create()) "
       "return tolua.type(p) .. ' ' .. p:getChildrenCount() .. ' ' .. tostring(p.addChild ~= nil)",
       "QZPopupLayer 1 true"},
      {"QZUIManager:showGuide(QZWidget:create()) QZUIManager:hideLowerLayer() "
       "QZUIManager:showLowerLayer() QZUIManager:addDragLayer(QZWidget:create()) "
       "QZUIManager:doNeedSort() QZUIManager:doHandle() QZUIManager:showGame(QZWidget:create()) "
       "return QZUIManager:getGuideLayer():getChildrenCount() .. ' ' .. "
       "QZUIManager:getGameLayer():getChildrenCount()",
       "1 1"},
  };
  expectCases("", cases);
}

// The scene, the minimap and guide mask with their defaults, the bar in the
// native argument order, the image holder and the preview panel.
TEST_F(GameAppTest, SceneAndPanels) {
  luaRun("function ShowLoadingPanel() end");
  EXPECT_EQ(run("local s = QZGameScene:create() scene:addChild(s) "
                "return tolua.type(s) .. ' ' .. tostring(s:getParent() == scene)"),
            "QZGameScene true");
  EXPECT_EQ(run("m = MiniMapPanel:create() scene:addChild(m) local s = m:getContentSize() "
                "return s.width .. 'x' .. s.height"),
            "130x130");
  EXPECT_EQ(RaderWidth, 130);
  EXPECT_EQ(RaderHeight, 130);
  EXPECT_FLOAT_EQ(Sprite_Scale, 0.5f);
  MiniMapPanel* minimap = object<MiniMapPanel>("m");
  ASSERT_NE(minimap, nullptr);
  EXPECT_EQ(run("m:setMinimapTexture(nil) m:setMinimapBox(nil) m:destruct() return 'ok'"), "ok");
  EXPECT_EQ(minimap->getFrame(), nullptr);

  EXPECT_EQ(run("g = QZGuideClippingNode:create() g:setVisRect(Rect(10, 5, 8, 4)) "
                "g2 = QZGuideClippingNode:create(Color4B(1, 2, 3, 160)) return 'ok'"),
            "ok");
  for (const char* name : {"g", "g2"}) {
    QZGuideClippingNode* guide = object<QZGuideClippingNode>(name);
    ASSERT_NE(guide, nullptr);
    engine::Array* children = guide->getClipper()->getChildren();
    ASSERT_EQ(children->count(), 1u);
    auto* colour = dynamic_cast<engine::LayerColor*>(children->objectAtIndex(0));
    ASSERT_NE(colour, nullptr);
    const bool plain = std::string(name) == "g";
    EXPECT_EQ(colour->getColor().r, plain ? 0 : 1);
    EXPECT_EQ(colour->getOpacity(), plain ? 100 : 160);
  }
  // The hole from setVisRect(rect): the stencil moved to its origin.
  EXPECT_FLOAT_EQ(object<QZGuideClippingNode>("g")->getStencil()->getPositionX(), 10.f);

  const Case cases[] = {
      // size, border width, bar colour, border colour (no label)
      {"local b = QZProgressColorBar:create(Size(40, 6), 2, Color4F(1, 0, 0, 1), "
       "Color4F(0, 0, 1, 1)) b:setProgress(3, 4) local r = {b:getValue(), b:getMax(), "
       "b:getPercent()} b:setPercent(50) r[#r + 1] = b:getValue() return table.concat(r, ' ')",
       "3 4 0.75 2"},
      {"local i = QZImage:create() local s = QZGraySprite:create(F'red') i:setContent(s) "
       "local r = {tostring(i:getContent() == s), i:getChildrenCount()} i:setContent(nil) "
       "r[#r + 1] = tostring(i:getContent()) r[#r + 1] = i:getChildrenCount() "
       "i:setColor(Color3B(1, 2, 3)) return table.concat(r, ' ', 1, 4)",
       "true 1 nil 0"},
      {"local p = QZInnerModelPreviewPanel:create() p:setDate(0, 2) p:setSex(1) "
       "return p:getSex() .. ' ' .. p:getBody() .. ' ' .. p:getWing()",
       "1 0 0"},
      {"local c = CircleClipper:create(20, 20, 10) c:setSprite(QZGraySprite:create(F'red')) "
       "c:setSprite(nil) "
       "local q = SquareClipper:create(20, 10) q:setSprite(nil) return tolua.type(c) .. ' ' .. "
       "tolua.type(q)",
       "CircleClipper SquareClipper"},
  };
  expectCases("", cases);
}

// Rows tapped through the real touch dispatcher reach the script handler;
// the box's touch-delegate base is a read-only value.
TEST_F(GameAppTest, QuestBoxTaps) {
  luaRun(
      "q = QZQuestScrollBox:create(60, 40, 10) q:setPosition(Point(10, 10)) scene:addChild(q) "
      "for i = 1, 3 do q:appendNode(Node:create()) end "
      "q:registerScriptTapHandler(function(row) tapped = (tapped or '') .. row .. ',' end)");
  frame();
  tap(20, 45);  // the top row
  tap(20, 35);  // the second
  tap(20, 15);  // below the last row
  EXPECT_EQ(luaString("tapped"), "0,1,");
  const Case cases[] = {
      {"return tolua.type(q.__TouchDelegate__)", "TouchDelegate"},
      {"q:deleteNodeAt(0) local n = Node:create() q:insertNode(n, 1) "
       "local r = {q:getNodeLength(), q:getNodeIndex(n), tostring(q:getNodeByIndex(1) == n), "
       "tostring(q:getNodeByIndex(9)), q:getNodeIndex(nil)} q:deleteLastNode() "
       "r[#r + 1] = q:getNodeLength() q:appendNode(nil) q:insertNode(nil, 0) "
       "r[#r + 1] = q:getNodeLength() q:deleteAllNode() r[#r + 1] = q:getNodeLength() "
       "return table.concat(r, ' ')",
       "3 1 true nil -1 2 2 0"},
  };
  expectCases("", cases);
  luaRun("q:unregisterScriptTapHandler()");
  tap(20, 45);
  EXPECT_EQ(luaString("tapped"), "0,1,");
}

// The timer's entries registered, counted down and cancelled by the
// function given; the cancelled entries' references are released.
TEST_F(GameAppTest, TimerRegisteredCancelledAndCounted) {
  startApp();
  luaRun(
      "log = '' t = QZMainTimer:getInstance() "
      "function a(n) log = log .. 'a' .. n .. ',' end "
      "function b(n) log = log .. 'b' .. n .. ',' end "
      "t:registerScriptHandler(a, 0.5, 3) t:registerScriptHandler(b, 1) "
      "t:registerScriptHandler(b, 0.5, 10)");
  QZMainTimer* timer = QZMainTimer::getInstance();
  ASSERT_EQ(timer->entryCount(), 3u);
  const std::vector<int32_t> ids = timer->getHandlers();
  step();
  EXPECT_EQ(luaString("log"), "a2,b9,");
  // Both entries of b end after the next tick, which still calls it.
  luaRun("t:unregisterScriptHandler(b) t:unregisterScriptHandler(function() end)");
  EXPECT_EQ(timer->entryCount(), 3u);
  step();
  EXPECT_EQ(luaString("log"), "a2,b9,a1,b0,b8,");
  EXPECT_EQ(timer->entryCount(), 1u);
  step();
  step();
  EXPECT_EQ(luaString("log"), "a2,b9,a1,b0,b8,a0,");
  EXPECT_EQ(timer->entryCount(), 0u);
  for (int32_t id : ids) EXPECT_FALSE(luaHandlerAlive(id)) << id;
  EXPECT_EQ(run("local ok, e = pcall(t.unregisterScriptHandler, t, 1) return e"),
            "error in function 'unregisterScriptHandler'.\n     argument #2 is 'number'; "
            "'LUA_FUNCTION' expected.\n");
}

// A clip played by name ends after its duration and calls the handler
// with its id; a clip of a refused name plays nothing.
TEST_F(GameAppTest, ClipsPlayed) {
  QZTempDir dir("qzvoicebind");
  dir.write("tmp/n.mp3", "ID3");
  WritableFolder writable(this, dir);
  engine::AudioEngine::end();
  luaRun(
      "v = QZChatVoice:getInstance() "
      "v:play('n', 4, 500, function(id) ended = (ended or '') .. id .. ',' end) "
      "v:play(nil, 5, 0, function(id) ended = (ended or '') .. 'x' end)");
  EXPECT_EQ(run("return tostring(v:isVoiceExist(1)) .. ' ' .. tostring(ended)"), "false nil");
  luaRun("v:play('n', 6, 500, function(id) ended = ended .. id .. ',' end)");
  frames(40);
  EXPECT_EQ(luaString("ended"), "4,6,");
  EXPECT_EQ(run("v:stopVoice() v:play(nil, 0, function() end) "
                "local ok, e = pcall(v.upload, v, 1, 2, 'x', 3, 'n', true) "
                "return tostring(ok) .. ' ' .. tostring(e)"),
            "true nil");
  // A service the script made and let go of while its clip is being saved
  // lives until the save is done; what it registered goes with it.
  startApp();
  static const bool s_events = [] {
    theQZEventDispatcher.registerEventTable(g_GameEventTable, g_nGameEventTableCount);
    return true;
  }();
  (void)s_events;
  luaRun(
      "local m = QZStreamBuffer:alloc_buffer(16) m:writeUnsignedInt(9) "
      "m:writeUnsignedShort(1) m:writeChar(65) local own = QZChatVoice:new() "
      "own:play(m, 10, function() end) own:delete() m:release()");
  const std::string clip = dir.file("tmp/9.mp3");
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!engine::FileUtils::sharedFileUtils()->isFileExist(clip) &&
         std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  for (int i = 0; i < 20; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    step(16);
  }
  QZChatVoice::getInstance()->stopVoice();
  QZAsyncWorker::shareInstance()->close();
  for (int i = 0; i < g_nGameEventTableCount; ++i) g_GameEventTable[i].m_vHandlers.clear();
  engine::AudioEngine::end();
}

// A recorded clip sent from a script in both message forms reaches the
// game server.
TEST_F(GameAppTest, ClipsSent) {
  QZTempDir dir("qzvoicesend");
  const std::string clip = "ID3clip";
  dir.write("tmp/rec1.mp3", clip);
  WritableFolder writable(this, dir);
  startApp();
  qztest::QZTestGameServer server;
  ASSERT_TRUE(server.start());
  ASSERT_TRUE(m_pApp->initial("127.0.0.1", server.port()));
  ASSERT_TRUE(server.waitHandshakes(1, 10000));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (QZNetParser::shareInstance()->getCurNetworkState() != NET_STATE_VERIFIED &&
         std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  luaRun(
      "local v = QZChatVoice:getInstance() v:upload(7, 3, 'Bram', -2, 'rec1', true) "
      "v:upload(7, 4, 9, 5, 'rec1')");
  ASSERT_TRUE(server.waitPackets(2, 5000));
  const auto packets = server.packets();
  ASSERT_EQ(packets.size(), 2u);
  const std::string first(packets[0].body.begin(), packets[0].body.end());
  const std::string second(packets[1].body.begin(), packets[1].body.end());
  EXPECT_EQ(first.substr(0, 4), std::string("\x07\x03\x04\x00", 4));
  EXPECT_EQ(first.substr(4, 4), "Bram");
  EXPECT_EQ(second.substr(0, 3), "\x07\x04\x09");
  EXPECT_EQ(first.substr(first.size() - clip.size()), clip);
  EXPECT_EQ(second.substr(second.size() - clip.size()), clip);
}

// An upload from a script reaches the loopback server; the reply reaches
// the handler.
TEST_F(GameAppTest, AnUpload) {
  QZTestHttpServer server;
  ASSERT_TRUE(server.start());
  server.set_answer("/up", QZTestHttpAnswer::ok("thanks"));
  QZTempDir dir("qzupbind");
  const std::string path = dir.write("shot.png", "PNGBYTES");
  luaRun("u = QZHttpUpload:create() u:retain() u:uploadFile('" + server.url("/up") + "', '" + path +
         "', 'shot', function(tag, body) reply = tag .. ':' .. tostring(body) end)");
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (luaString("reply").empty() && std::chrono::steady_clock::now() < end) {
    frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(luaString("reply"), "shot:thanks");
  ASSERT_EQ(server.request_count(), 1u);
  EXPECT_EQ(server.requests()[0].body, "PNGBYTES");
  luaRun("u:release()");
  engine::HttpClient::destroyInstance();
}

// Effect movies with only an id and a point go to the normal layer with
// their defaults; a parent given takes them.
TEST_F(GameAppTest, EffectMovies) {
  const Case cases[] = {
      {"local m = QZMDPMovieMgr:playMDPMovie(3, Point(4, 5)) return tolua.type(m) .. ' ' .. "
       "tostring(m:getParent() == QZUIManager:getNormalLayer()) .. ' ' .. m:getLoops() .. ' ' "
       ".. m:getInterval() .. ' ' .. m:getPositionX()",
       "MDPMovie true 1 200 4"},
      {"local n = Node:create() local m = QZMDPMovieMgr:playSkillMDPMovie(3, Point(0, 0), n, 2, "
       "50, false) return tostring(m:getParent() == n) .. ' ' .. m:getLoops() .. ' ' .. "
       "m:getInterval()",
       "true 2 50"},
  };
  expectCases("", cases);
}

// The layout reader is the engine module's class, with the widget
// library's reading of a layout file.
TEST_F(GameAppTest, LayoutReader) {
  QZTempDir dir("qzreaderbind");
  dir.write("layouts/one.json",
            "{\"version\":\"1.2.0.0\",\"designWidth\":100,\"designHeight\":50,\"widgetTree\":"
            "{\"classname\":\"Panel\",\"options\":{\"name\":\"root\"},\"children\":[]}}");
  engine::FileUtils* files = engine::FileUtils::sharedFileUtils();
  const std::vector<std::string> paths = files->getSearchPaths();
  files->addSearchPath(dir.path() + "/");
  const Case cases[] = {
      {"local w = GUIReader:shareReader():qzwidgetFromJsonFile('layouts/one.json') "
       "return tolua.type(w) .. ' ' .. w:getName()",
       "QZWidget root"},
      {"return tostring(GUIReader:shareReader():qzwidgetFromJsonFile('layouts/none.json'))", "nil"},
      {"local r = GUIReader:shareReader() return tostring(r == GUIReader:shareReader()) .. ' ' .. "
       "tostring(getmetatable(GUIReader) == Object) .. ' ' .. tostring(r.retain ~= nil)",
       "true true true"},
      {"local ok, e = pcall(function() GUIReader:shareReader():delete() end) return e",
       "[string \"...\"]:2: object not owned by the script in function 'delete'"},
      {"local r = GUIReader:new() local same = r == GUIReader:shareReader() r:delete() "
       "GUIReader() collectgarbage() return tostring(same)",
       "false"},
  };
  expectCases("", cases);
  files->setSearchPaths(paths);
}

// An application object of the script's own is never the running one and
// leaves its services alone, collected or released; booleans from 1/0.
TEST_F(GameAppTest, ScriptMadeApplicationLeavesTheRunningOneAlone) {
  startApp();
  QZCoreApp* running = g_pCoreApp;
  step(100);
  const uint32_t before = running->getTime();
  const Case cases[] = {
      {"local a = QZGameApp:new() local r = {tolua.type(a), tostring(QZGameApp:sharedInstance()), "
       "a:getTime(), type(a:sendLoginInfoMsg('n', 'p')), tostring(a:initial('h', 1))} "
       "a:release() a:delete() return table.concat(r, ' ')",
       "QZGameApp nil 0 boolean false"},
      {"local a = QZGameApp() a = QZGameApp:new_local() a = nil collectgarbage() "
       "local ok, e = pcall(function() local b = QZGameApp:new() b:delete() b:getTime() end) "
       "return e",
       "[string \"...\"]:2: invalid 'self' in function 'getTime'"},
  };
  expectCases("", cases);
  EXPECT_EQ(g_pCoreApp, running);
  step(100);
  EXPECT_EQ(running->getTime(), before + 100);
  QZLogCapture log;
  QZSingleton<QZLog>::get_instance().error(" ... still logging");
  EXPECT_TRUE(log.contains("", "still logging"));
}

// A process-wide object destroyed is made anew by its accessor, never
// handed out freed.
TEST_F(GameAppTest, DestroyedSingletonsAreMadeAnew) {
  engine::GUIReader::shareReader()->release();
  engine::GUIReader::shareReader()->storeFileDesignSize("a.json", engine::Size(4, 2));
  EXPECT_FLOAT_EQ(engine::GUIReader::shareReader()->getFileDesignSize("a.json").width, 4.f);
  QZChatVoice::getInstance()->release();
  EXPECT_EQ(QZChatVoice::getInstance()->getClipId(), 0u);
  QZMainTimer::getInstance()->registerScriptHandler(luaHandler("function() end"), 1, 1);
  QZMainTimer::destroyInstance();
  EXPECT_EQ(QZMainTimer::getInstance()->entryCount(), 0u);
}

}  // namespace
