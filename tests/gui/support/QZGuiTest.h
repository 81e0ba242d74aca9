#pragma once
// The fixture of the widget tests: widgets in a running scene on the real
// engine, drawn on the shared headless GL view, touched through the real
// touch dispatcher, calling real Lua functions.
//
//   class ButtonTest : public guitest::QZGuiTest {};
//   TEST_F(ButtonTest, Taps) {
//     QZWidget* w = QZWidget::create(Point(10, 10), Size(20, 20));
//     scene()->addChild(w);                       // running: enterScene ran
//     int id = luaHandler("function(sender) taps = (taps or 0) + 1 end");
//     tap(15, 15);                                // scene points, y up
//     frame();                                    // UI clock +16 ms, one frame
//     EXPECT_EQ(luaNumber("taps"), 1);
//     EXPECT_TRUE(near(pixel(15, 15), kRed));
//   }
//
// What SetUp gives every test:
// - the shared GLView, frame = design = kWidth x kHeight points (one point
//   is one pixel, exact fit), attached to the director; the widget
//   library initialised (QZGUI::initWidgetLibrary: the grey program);
// - a running Scene (scene()), stepped by frame(ms): the UI clock
//   (QZGUI::setUISecondNow) moves on by ms, then Director::mainLoop(ms/1000)
//   runs the scheduler and the actions, draws the scene and drains the
//   autorelease pool. The clock starts at kClockStart; setClock sets it;
// - the test UI atlas kAtlas ("ui/test"), written once per process with
//   QZPackageWriter::mpk and loaded through QZUISpriteFrameCache::loadMPKFile;
//   frame(...) names below, sampled nearest so that pixels are exact;
// - the Lua engine installed as the script engine (a fresh state per test)
//   and QZObjectHandler's invoker cleared, so handlers run real Lua code;
// - FontRenderer::setFixedMetrics(true), so that text sizes are exact.
// TearDown replaces the scene (its widgets exit and are destroyed, dropping
// their handler ids) before the Lua state closes, and checks that no touch
// delegate is left registered.
#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/engine/Geometry.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "tests/render/RenderTestSupport.h"

struct lua_State;

namespace engine {
class LuaStack;
class Sprite;
class SpriteFrame;
}  // namespace engine

namespace guitest {

using rendertest::near;
using rendertest::RGBA;

// Frames of the test atlas (8 x 8 solid unless said otherwise):
// "red", "green", "blue", "white", "tint" (200, 100, 50 at alpha 128),
// "box" (12 x 12: a 4-point blue border around a red 4 x 4 centre; cap
// insets (4, 4, 4, 4)) and "pattern" (4 x 1: red, green, blue, white).
extern const char* const kAtlas;  // "ui/test"
// The full frame name: "ui/test/" + name + ".png".
std::string frameName(const char* name);
engine::SpriteFrame* atlasFrame(const char* name);
// An engine sprite over an atlas frame (autoreleased), anchor (0, 0).
engine::Sprite* atlasSprite(const char* name);

extern const RGBA kRed, kGreen, kBlue, kWhite, kBlack, kNone;

// A node that calls a function when it is drawn (to read GL state between
// the draws of a frame); content size as given, anchor (0, 0).
class QZDrawProbe : public engine::Node {
 public:
  static QZDrawProbe* create(std::function<void()> onDraw);
  void draw() override;

 private:
  std::function<void()> m_fnDraw;
};

class QZGuiTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 128;
  static constexpr int kHeight = 96;
  static constexpr uint32_t kClockStart = 1000;

  void SetUp() override;
  void TearDown() override;

  engine::Scene* scene() const { return m_pScene; }

  // One frame: UI clock + ms, then the director's frame of ms.
  void frame(uint32_t ms = 16);
  void frames(int count, uint32_t ms = 16);
  // Sets the UI clock (no frame).
  void setClock(uint32_t ms);
  uint32_t clock() const { return m_uClock; }

  // Touches through TouchDispatcher::handleTouches*, given in scene points
  // (origin bottom-left, y up) and handed over as view points (y down).
  void touchBegin(float x, float y, int id = 1);
  void touchMove(float x, float y, int id = 1);
  void touchEnd(float x, float y, int id = 1);
  void touchCancel(float x, float y, int id = 1);
  // Began and ended at the same point.
  void tap(float x, float y, int id = 1);
  unsigned registeredDelegates() const;

  // The pixel at a scene point of the last drawn frame.
  RGBA pixel(int x, int y) const;

  // ---- Lua ----
  engine::LuaStack* lua() const;
  lua_State* L() const;
  // Runs script text; fails the test on a script error.
  void luaRun(const std::string& code);
  // A new handler id (LuaStack::refFunction) of the function the
  // expression evaluates to, e.g. "function(sender) n = n + 1 end".
  int luaHandler(const std::string& functionExpression);
  // Whether a function still stands behind the handler id.
  bool luaHandlerAlive(int handler) const;
  double luaNumber(const char* global) const;
  std::string luaString(const char* global) const;
  // Sets a global to the script value of an engine object (its one script
  // value, so `sender == global` holds in a handler).
  void luaSetObject(const char* global, engine::Object* object, const char* typeName);

 private:
  engine::Scene* m_pScene = nullptr;
  uint32_t m_uClock = kClockStart;
};

}  // namespace guitest
