/*
 * Gives each GUI test a running scene on a test view, with a generated atlas, a Lua engine and a
 * hand-driven clock. SetUp builds these in order and leaves the scene entered; a test then sends
 * touches, runs frames and reads back pixels or Lua globals; TearDown empties the director and
 * checks that no touch delegate is left. Time moves through frame(), which advances the UI clock
 * and the director by the same step. The touch helpers meet in sendTouch, which turns scene
 * coordinates into window ones, and the Lua helpers share the default engine's state.
 */
#include "tests/gui/support/QZGuiTest.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <vector>

#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/LuaEngine.h"
#include "platform/engine/LuaStack.h"
#include "platform/engine/Scene.h"
#include "platform/engine/ScriptEngineProtocol.h"
#include "platform/engine/TouchDispatcher.h"
#include "platform/render/FontRenderer.h"
#include "platform/render/GLView.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteFrame.h"
#include "platform/render/Texture2D.h"
#include "qzcore/loader/QZObjectHandler.h"
#include "qzcore/loader/QZUISpriteFrameCache.h"
#include "qzgui/base/QZUIClock.h"
#include "qzgui/base/QZWidgetLibrary.h"
#include "tests/support/PackageWriter.h"
#include "tests/support/TempDir.h"

namespace guitest {

const char* const kAtlas = "ui/test";
const RGBA kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255}, kNone{0, 0, 0, 0};

namespace {

constexpr int kAtlasW = 64, kAtlasH = 16;

// The rectangle must lie inside the atlas, as nothing is clipped. Pixels are four bytes each in
// rows of kAtlasW: (1, 8) starts at byte (8 * 64 + 1) * 4 = 2052.
void fill(std::vector<uint8_t>& px, int x, int y, int w, int h, RGBA c) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) {
      uint8_t* p = &px[(static_cast<size_t>(j) * kAtlasW + i) * 4];
      p[0] = uint8_t(c.r), p[1] = uint8_t(c.g), p[2] = uint8_t(c.b), p[3] = uint8_t(c.a);
    }
}

std::string atlasBytes() {
  std::vector<uint8_t> px(kAtlasW * kAtlasH * 4, 0);
  fill(px, 0, 0, 8, 8, kRed);
  fill(px, 8, 0, 8, 8, kGreen);
  fill(px, 16, 0, 8, 8, kBlue);
  fill(px, 24, 0, 8, 8, kWhite);
  fill(px, 32, 0, 8, 8, RGBA{200, 100, 50, 128});
  fill(px, 40, 0, 12, 12, kBlue);
  // Painted over the blue box just before it, so the order matters: a 4 x 4 red centre remains
  // with 4 blue pixels on each side.
  fill(px, 44, 4, 4, 4, kRed);
  fill(px, 0, 8, 1, 1, kRed);
  fill(px, 1, 8, 1, 1, kGreen);
  fill(px, 2, 8, 1, 1, kBlue);
  fill(px, 3, 8, 1, 1, kWhite);
  QZMpkSpec spec;
  // Each entry repeats the x, y, width and height of its fill above, so both must change together;
  // "pattern" takes in the four single pixels as one 4 x 1 frame at (0, 8).
  spec.frames = {{"red", 0, 0, 0, 0, 8, 8, 0},    {"green", 0, 0, 8, 0, 8, 8, 0},
                 {"blue", 0, 0, 16, 0, 8, 8, 0},  {"white", 0, 0, 24, 0, 8, 8, 0},
                 {"tint", 0, 0, 32, 0, 8, 8, 0},  {"box", 0, 0, 40, 0, 12, 12, 0},
                 {"pattern", 0, 0, 0, 8, 4, 1, 0}};
  spec.image = QZPackageWriter::png(kAtlasW, kAtlasH, px, true);
  return QZPackageWriter::mpk(spec);
}

// The folder of the atlas file, written once per process.
const std::string& resourceFolder() {
  // A static object, so the folder goes at exit.
  static const QZTempDir dir("qzgui");
  static const bool s_bWritten = (dir.write(std::string(kAtlas) + ".mpk", atlasBytes()), true);
  (void)s_bWritten;
  return dir.path();
}

}  // namespace

std::string frameName(const char* name) {
  return std::string(kAtlas) + "/" + name + ".png";
}

engine::SpriteFrame* atlasFrame(const char* name) {
  return QZUISpriteFrameCache::getInstance()->spriteFrameByName(frameName(name).c_str());
}

engine::Sprite* atlasSprite(const char* name) {
  engine::SpriteFrame* f = atlasFrame(name);
  // EXPECT does not stop the test, so a missing frame also returns null and the caller has to
  // allow for it.
  EXPECT_NE(f, nullptr) << name;
  if (f == nullptr) return nullptr;
  engine::Sprite* s = engine::Sprite::createWithSpriteFrame(f);
  s->setAnchorPoint(engine::Point(0, 0));
  return s;
}

// ---- draw probe ----------------------------------------------------------------

QZDrawProbe* QZDrawProbe::create(std::function<void()> onDraw) {
  QZDrawProbe* p = new QZDrawProbe();
  p->m_fnDraw = std::move(onDraw);
  p->autorelease();
  return p;
}

void QZDrawProbe::draw() {
  if (m_fnDraw) m_fnDraw();
}

// ---- fixture ----------------------------------------------------------------------

void QZGuiTest::SetUp() {
  rendertest::useView(kWidth, kHeight);
  engine::Director* director = engine::Director::sharedDirector();
  director->setOpenGLView(engine::GLView::sharedOpenGLView());
  ASSERT_TRUE(QZGUI::initWidgetLibrary());
  engine::FontRenderer::setFixedMetrics(true);

  engine::FileUtils::sharedFileUtils()->setSearchPaths({resourceFolder() + "/"});
  QZUISpriteFrameCache* atlases = QZUISpriteFrameCache::getInstance();
  atlases->loadMPKFile(kAtlas);
  engine::SpriteFrame* f = atlasFrame("red");
  ASSERT_NE(f, nullptr) << "the test atlas did not load";
  // Nearest sampling keeps touching swatches, such as red at x 0..8 and green at 8..16, from
  // blending at their edges, so pixel checks can be exact. It is set on the texture, which the
  // frames share.
  f->getTexture()->setAliasTexParameters();

  QZObjectHandler::setInvoker(nullptr);
  engine::ScriptEngineManager::setScriptEngine(engine::LuaEngine::defaultEngine());

  m_uClock = kClockStart;
  QZGUI::setUISecondNow(m_uClock);
  m_pScene = engine::Scene::create();
  m_pScene->retain();
  director->runWithScene(m_pScene);
  director->mainLoop(0);  // the scene enters
  ASSERT_TRUE(m_pScene->isRunning());
}

void QZGuiTest::TearDown() {
  engine::Director* director = engine::Director::sharedDirector();
  // An empty scene takes over so that the test's widgets leave the running scene; the delegate
  // count below is meaningful only after that.
  director->replaceScene(engine::Scene::create());
  director->mainLoop(0);  // the test's scene exits and is cleaned up
  safeRelease(m_pScene);
  EXPECT_EQ(registeredDelegates(), 0u) << "a widget stayed registered after leaving the scene";
  // The director ends (schedules, actions and delegates dropped) and starts
  // afresh in the next test.
  director->end();
  director->mainLoop(0);
  QZUISpriteFrameCache::getInstance()->removeFromMPK(kAtlas);
  engine::LuaEngine::purgeDefaultEngine();
  rendertest::drainPool();
}

void QZGuiTest::frame(uint32_t ms) {
  m_uClock += ms;
  // The clock is set before the loop so the frame sees the new time. The clock counts milliseconds
  // and the loop takes seconds: 16 becomes 0.016.
  QZGUI::setUISecondNow(m_uClock);
  engine::Director::sharedDirector()->mainLoop(static_cast<float>(ms) / 1000.0f);
}

void QZGuiTest::frames(int count, uint32_t ms) {
  for (int i = 0; i < count; ++i) frame(ms);
}

void QZGuiTest::setClock(uint32_t ms) {
  m_uClock = ms;
  QZGUI::setUISecondNow(ms);
}

namespace {
typedef void (engine::TouchDispatcher::*TouchPhase)(int, const int[], const float[], const float[]);
void sendTouch(TouchPhase phase, float x, float y, int id) {
  engine::Director* director = engine::Director::sharedDirector();
  const int ids[1] = {id};
  const float xs[1] = {x};
  // Tests give y upwards from the bottom, the dispatcher takes it downwards from the top: in a
  // window 100 high, 20 is sent as 80.
  const float ys[1] = {director->getWinSize().height - y};
  (director->getTouchDispatcher()->*phase)(1, ids, xs, ys);
}
}  // namespace

void QZGuiTest::touchBegin(float x, float y, int id) {
  sendTouch(&engine::TouchDispatcher::handleTouchesBegin, x, y, id);
}

void QZGuiTest::touchMove(float x, float y, int id) {
  sendTouch(&engine::TouchDispatcher::handleTouchesMove, x, y, id);
}

void QZGuiTest::touchEnd(float x, float y, int id) {
  sendTouch(&engine::TouchDispatcher::handleTouchesEnd, x, y, id);
}

void QZGuiTest::touchCancel(float x, float y, int id) {
  sendTouch(&engine::TouchDispatcher::handleTouchesCancel, x, y, id);
}

// No frame runs between the two phases or after them; call frame() for work that waits for one.
void QZGuiTest::tap(float x, float y, int id) {
  touchBegin(x, y, id);
  touchEnd(x, y, id);
}

unsigned QZGuiTest::registeredDelegates() const {
  return engine::Director::sharedDirector()->getTouchDispatcher()->delegateCount();
}

RGBA QZGuiTest::pixel(int x, int y) const {
  return rendertest::pixelAt(x, y);
}

// ---- Lua ----------------------------------------------------------------------------

engine::LuaStack* QZGuiTest::lua() const {
  return engine::LuaEngine::defaultEngine()->getLuaStack();
}

lua_State* QZGuiTest::L() const {
  return lua()->getLuaState();
}

void QZGuiTest::luaRun(const std::string& code) {
  EXPECT_EQ(lua()->executeString(code.c_str()), 0) << code;
}

int QZGuiTest::luaHandler(const std::string& functionExpression) {
  lua_State* l = L();
  // Prefixing "return" makes the expression a chunk whose value lua_pcall leaves on the stack. If
  // loading or running fails, the message is at the top instead.
  std::string chunk = "return " + functionExpression;
  if (luaL_loadstring(l, chunk.c_str()) != 0 || lua_pcall(l, 0, 1, 0) != 0) {
    ADD_FAILURE() << lua_tostring(l, -1);
    lua_settop(l, 0);
    return 0;
  }
  int id = engine::LuaStack::refFunction(l, -1);
  lua_settop(l, 0);
  EXPECT_GT(id, 0) << functionExpression << " is not a function";
  return id;
}

bool QZGuiTest::luaHandlerAlive(int handler) const {
  lua_State* l = L();
  // Relies on exactly one value being pushed, function or not, so that the single pop leaves the
  // stack level.
  engine::LuaStack::pushFunctionByHandler(l, handler);
  bool alive = lua_isfunction(l, -1);
  lua_pop(l, 1);
  return alive;
}

double QZGuiTest::luaNumber(const char* global) const {
  lua_State* l = L();
  lua_getglobal(l, global);
  // An unset or non-numeric global reads as 0, the same as one that holds 0.
  double value = lua_tonumber(l, -1);
  lua_pop(l, 1);
  return value;
}

std::string QZGuiTest::luaString(const char* global) const {
  lua_State* l = L();
  lua_getglobal(l, global);
  const char* text = lua_tostring(l, -1);
  // Copied before the pop, since Lua owns the text and may free it once the value is off the
  // stack. A nil global gives an empty string.
  std::string value = text ? text : "";
  lua_pop(l, 1);
  return value;
}

void QZGuiTest::luaSetObject(const char* global, engine::Object* object, const char* typeName) {
  lua()->pushObject(object, typeName);
  lua_setglobal(L(), global);
}

}  // namespace guitest
