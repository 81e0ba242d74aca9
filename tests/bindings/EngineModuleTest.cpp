// The engine's own script module from a Lua script: a scene with a sprite
// and a label placed with Point values, read back; value types with their
// fields; type checks of the generated members.
#include <gtest/gtest.h>

extern "C" {
#include <lua.h>
}

#include <string>
#include <vector>

#include "platform/engine/Director.h"
#include "platform/engine/LuaEngine.h"
#include "platform/engine/ScriptEngineProtocol.h"
#include "platform/render/FontRenderer.h"
#include "platform/render/TextureCache.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/bindings/LuaRun.h"

namespace {

// Drives nodes, sprites and labels from Lua and reads their state back through the getters, mostly
// joined into one string. SetUp fixes the view size and the font metrics before it takes the
// default script engine. TearDown purges the engine first, then runs one loop pass and drains the
// pool so that released objects can go, and clears the texture cache after that. Fixed metrics are
// a global switch and are turned off again for later tests.
struct EngineModuleTest : ::testing::Test {
  void SetUp() override {
    rendertest::useView(64, 64);
    engine::FontRenderer::setFixedMetrics(true);
    script = engine::LuaEngine::defaultEngine();
    engine::ScriptEngineManager::setScriptEngine(script);
    L = script->getLuaStack()->getLuaState();
  }
  void TearDown() override {
    engine::LuaEngine::purgeDefaultEngine();
    engine::Director::sharedDirector()->mainLoop(0);
    rendertest::drainPool();
    engine::TextureCache::sharedTextureCache()->removeAllTextures();
    engine::FontRenderer::setFixedMetrics(false);
  }
  std::string run(const std::string& code) { return qztest::runLua(L, code); }
  engine::LuaEngine* script = nullptr;
  lua_State* L = nullptr;
};

TEST_F(EngineModuleTest, ScriptBuildsASceneAndReadsItBack) {
  // Four by four pixels of four bytes each, 64 bytes in all; the sprite's content size of 4 and 4
  // comes from this image.
  std::vector<uint8_t> pixels(4 * 4 * 4, 255);
  std::string png = rendertest::writePng("engine_module_sprite.png", 4, 4, pixels);
  lua_pushstring(L, png.c_str());
  lua_setglobal(L, "SPRITE_FILE");
  // The 7 in addChild is the tag that getChildByTag looks up, and rawequal shows that the lookup
  // yields the very Lua value the script already holds.
  std::string got = run(R"(
    local scene = Scene:create()
    local sprite = Sprite:create(SPRITE_FILE)
    sprite:setPosition(Point(10, 20))
    sprite:setAnchorPoint(Point(0, 0))
    sprite:setColor(Color3B(255, 128, 0))
    sprite:setOpacity(200)
    scene:addChild(sprite, 1, 7)
    local label = LabelTTF:create("hello", "Arial", 12)
    label:setPosition(30.5, 40)
    scene:addChild(label)
    Director:sharedDirector():runWithScene(scene)
    local s = scene:getChildByTag(7)
    local p, c = s:getPosition(), s:getColor()
    local size = s:getContentSize()
    return table.concat({p.x, p.y, c.r, c.g, c.b, s:getOpacity(), size.width, size.height,
                         label:getPosition().x, label:getString(), scene:getChildrenCount(),
                         tostring(rawequal(s, sprite))}, " "))");
  EXPECT_EQ(got, "10 20 255 128 0 200 4 4 30.5 hello 2 true");
  engine::Director::sharedDirector()->mainLoop(0);
  // The width is cast to int because Lua writes a whole number without decimals, while
  // std::to_string of a float would add six.
  EXPECT_EQ(run("local d = Director:sharedDirector() "
                "return d:getRunningScene():getChildrenCount() .. ' ' .. d:getWinSize().width"),
            "2 " + std::to_string(
                       static_cast<int>(engine::Director::sharedDirector()->getWinSize().width)));
}

TEST_F(EngineModuleTest, ValueTypesAndSpaceConversions) {
  // Writing 9 through r.size changes r itself, so size is a reference into the rectangle. The node
  // at (100, 50) takes (1, 1) to (101, 51) and back to 1.
  EXPECT_EQ(run(R"(
    local r = Rect(1, 2, 3, 4)
    local c = Color4F:new_local(0.5, 1, 0, 1)
    local n = Node:create()
    n:setPosition(Point(100, 50))
    local w = n:convertToWorldSpace(Point(1, 1))
    local back = n:convertToNodeSpace(w)
    r.size.width = 9
    return table.concat({r.origin.y, r.size.width, c.r, w.x, w.y, back.x}, " "))"),
            "2 9 0.5 101 51 1");
  EXPECT_NE(run("Node:create():setPosition(nil)").find("error in function 'setPosition'"),
            std::string::npos);
  EXPECT_NE(run("Node:create():addChild(Point(1, 1))").find("'Node' expected"), std::string::npos);
  EXPECT_EQ(run("local a = Node:create() local b = Node:create() a:addChild(b) b:addChild(a) "
                "return tostring(a:getParent())"),
            "nil")
      << "a node never becomes its own descendant";
}

TEST_F(EngineModuleTest, OutOfRangeNumbersMakeNoLabel) {
  EXPECT_EQ(run("return tostring(LabelTTF:create('a', 'Arial', 1e300)) .. ' ' .. "
                "tostring(LabelTTF:create('a', 'Arial', 0/0)) .. ' ' .. "
                "tostring(LabelTTF:create('a', 'Arial', -math.huge))"),
            "nil nil nil");
  // A bad size given to an existing label raises no error, and setString(nil) empties the text,
  // which leaves just the bar.
  EXPECT_EQ(run("local l = LabelTTF:create('a', 'Arial', 12) l:setFontSize(1e30) "
                "l:setFontSize(0/0) l:setString(nil) return l:getString() .. '|'"),
            "|");
}

}  // namespace
