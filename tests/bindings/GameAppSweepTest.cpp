// Sweeps of the game module's application, scene, layer and panel classes
// driven by their package fragment (GuiSweep.lua parses it): every class
// table with its base and members, nil in every class argument, every
// member of a destroyed object, a wrong kind in every argument position and
// delete of what the script did not make.
#include <gtest/gtest.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <string>

#include "platform/engine/FileUtils.h"
#include "platform/network/HttpClient.h"
#include "qzcore/loader/WriteAblePath.h"
#include "qzgame/app/QZChatVoice.h"
#include "qzgame/app/QZMainTimer.h"
#include "qzgame/app/QZUIManager.h"
#include "tests/bindings/GuiModuleSupport.h"
#include "tests/support/TempDir.h"

namespace {

// Live objects of each class, made the way scripts make them; the
// minimaps are stopped at the end (the scheduler holds them until then).
const char* kOptions = R"(return {
  numbers = {uint16_t = true},
  plausible = {
    Color4B = function() return Color4B(1, 2, 3, 4) end,
    Color4F = function() return Color4F(0.1, 0.2, 0.3, 1) end,
  },
  owned = {QZGameApp = true, QZGameRichVoiceSprite = true},
  skip = {["QZGameApp.exitGame"] = true, ["QZGameApp.initStorageContext"] = true,
          ["QZGameApp.doUpdate"] = true, ["QZGameScene.registerTouchDelegate"] = true,
          ["QZUIManager.initialize"] = true},
  make = {
    QZCustomDynamicLayer = function() return QZUIManager:getPopupLayer() end,
    QZPopupLayer = function() return QZUIManager:getPopupLayer() end,
    QZModalLayer = function() return QZUIManager:getModalLayer() end,
    QZUIManager = function() return nil end,
    QZProgressColorBar = function()
      return QZProgressColorBar:create(Size(20, 4), 1, Color4F(1, 0, 0, 1), Color4F(0, 0, 1, 1))
    end,
    QZImage = function() return QZImage:create() end,
    QZInnerModelPreviewPanel = function() return QZInnerModelPreviewPanel:create() end,
    SquareClipper = function() return SquareClipper:create(10, 10) end,
    CircleClipper = function() return CircleClipper:create(10, 10, 5) end,
    QZGuideClippingNode = function() return QZGuideClippingNode:create() end,
    MiniMapPanel = function()
      local m = MiniMapPanel:create()
      MINIMAPS[#MINIMAPS + 1] = m
      return m
    end,
    QZGameScene = function() return GAME_SCENE end,
    QZGameApp = function() return QZGameApp:new_local() end,
    QZGameRichTextField = function() return QZGameRichTextField:create() end,
    QZGameRichVoiceSprite = function() return QZGameRichVoiceSprite:new_local("hi") end,
    QZMDPMovieMgr = function() return nil end,
    QZMainTimer = function() return QZMainTimer:getInstance() end,
    QZQuestScrollBox = function() return QZQuestScrollBox:create(60, 40, 10) end,
    GUIReader = function() return GUIReader:shareReader() end,
    QZHttpUpload = function() return QZHttpUpload:create() end,
    QZChatVoice = function() return QZChatVoice:getInstance() end,
    QZStreamBuffer = function() return QZStreamBuffer:alloc_buffer() end,
    Texture2D = function() return nil end,
    MDPMovie = function() return MDPMovie:create() end,
    QZWidget = function() return QZWidget:create() end,
    Layer = function() return QZUIManager:getGameLayer() end,
  }})";

class GameAppSweepTest : public guimoduletest::GuiModuleTest {
 protected:
  void SetUp() override {
    GuiModuleTest::SetUp();
    QZUIManager::initialize(scene());
    setWriteAblePath((m_dir.path() + "/").c_str());
    engine::FileUtils::sharedFileUtils()->setWritablePath(m_dir.path());
    luaRun(
        "MINIMAPS = {} function ShowLoadingPanel() end "
        "GAME_SCENE = QZGameScene:create() scene:addChild(GAME_SCENE)");
    const std::string text = qztest::sourceFile("qzgame/bindings/game/GameApp.pkg");
    ASSERT_FALSE(text.empty());
    const std::string chunk = qztest::sourceFile("tests/bindings/GuiSweep.lua");
    ASSERT_EQ(luaL_loadbuffer(L(), chunk.data(), chunk.size(), "GuiSweep"), 0)
        << lua_tostring(L(), -1);
    ASSERT_EQ(luaL_loadstring(L(), kOptions), 0);
    ASSERT_EQ(lua_pcall(L(), 0, 1, 0), 0) << lua_tostring(L(), -1);
    lua_pushstring(L(), text.c_str());
    ASSERT_EQ(lua_pcall(L(), 2, 1, 0), 0) << lua_tostring(L(), -1);
    lua_setglobal(L(), "SWEEP");
  }
  void TearDown() override {
    luaRun("for _, m in ipairs(MINIMAPS) do m:destruct() end");
    QZChatVoice::getInstance()->stopVoice();
    QZMainTimer::destroyInstance();
    engine::HttpClient::destroyInstance();
    frame();  // the autorelease pool lets go of the sweep's objects
    GuiModuleTest::TearDown();
  }
  std::string sweep(const char* name, int* count = nullptr) {
    return qztest::runSweep(L(), name, count);
  }

  QZTempDir m_dir{"qzappsweep"};
};

TEST_F(GameAppSweepTest, ClassTablesNilArgumentsDestroyedObjectsWrongKindsAndDeletes) {
  int classes = 0, destroyed = 0, wrong = 0, deletes = 0;
  // QZCoreApp is a declared type without a class table of its own.
  EXPECT_EQ(sweep("classes", &classes), "QZGameApp: base is not QZCoreApp");
  EXPECT_EQ(classes, 21);
  EXPECT_EQ(sweep("nilArguments"), "");
  EXPECT_EQ(sweep("destroyed", &destroyed), "");
  EXPECT_GT(destroyed, 60);
  EXPECT_EQ(sweep("wrongKinds", &wrong), "");
  EXPECT_GT(wrong, 250);
  EXPECT_EQ(sweep("notOwned", &deletes), "");
  EXPECT_GE(deletes, 9);
}

TEST_F(GameAppSweepTest, EveryMemberTakesPlausibleArgumentsOnLiveAndNewObjects) {
  EXPECT_EQ(sweep("plausibleCalls"), "");
}

}  // namespace
