// The minimap panel on the real world: actors at known cells give dots of
// their colours in the draw node and in pixels, the picture follows the
// view, the moves postpone the timer, the frame is replaced.
extern "C" {
#include <lua.h>
}
#include <tolua++.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../render/RenderTestSupport.h"
#include "platform/engine/Array.h"
#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/Director.h"
#include "platform/engine/LuaEngine.h"
#include "platform/engine/LuaStack.h"
#include "platform/engine/Scene.h"
#include "platform/engine/ScriptEngineProtocol.h"
#include "platform/engine/TouchDispatcher.h"
#include "platform/render/ClippingNode.h"
#include "platform/render/DrawNode.h"
#include "platform/render/GLView.h"
#include "platform/render/Image.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"
#include "qzcore/core/qzEventDispatcher.h"
#include "qzgame/actor/CharDescription.h"
#include "qzgame/actor/QZActorProperty.h"
#include "qzgame/app/MiniMapPanel.h"
#include "qzgame/bindings/ScriptModules.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/player/LocalPlayer.h"
#include "qzgame/world/QZGameWorld.h"
#include "qzgui/base/QZUIClock.h"
#include "tests/support/LogCapture.h"
#include "tests/worldsupport/WorldFixture.h"

namespace {

struct Dot {
  float x, y;
  engine::Color4B colour;
};

// A 60 x 60 panel at half scale over a 100 x 100 map whose picture is
// 200 x 200 pixels: one cell is one panel point, the player's cell the
// middle (30, 30).
class MiniMapTest : public worldtest::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    m_pLog.reset(new QZLogCapture());  // the actors' missing pictures
    runScript("function QZDataEventDispatcher_dispatchEvent() end");
    rendertest::useView(64, 64);
    loadMap(qztest::MapSpec::open(100, 100));
    world = QZGameWorld::shareInstance();
    world->setMaxHuman(100);
    GameMap::shareInstance()->setCurrentPosition(20, 15);
  }
  void TearDown() override {
    if (panel != nullptr) {
      panel->destruct();
      panel->release();
    }
    LocalPlayer::setMainPlayer(nullptr);
    QZGameWorld::freeShareInstance();
    engine::AutoreleasePool::sharedPool()->clear();
    WorldFixture::TearDown();
  }
  MiniMapPanel* makePanel() {
    panel = MiniMapPanel::create(60, 60, 0.5f);
    panel->retain();
    return panel;
  }
  BaseActor* actor(unsigned long long id, int race, int x, int y, int team = 0) {
    CharDescription d;
    d.nRace = race;
    BaseActor* a = world->createActor(id, x, y, d, true);
    EXPECT_NE(a, nullptr) << id;
    if (a != nullptr) a->setCurrentXY(x, y);
    if (team != 0) {
      QZActorProperty p;
      p.teamId = uint32_t(team);
      world->doPropertyChange(id, p);
    }
    return a;
  }
  void mainPlayer(int x, int y, int team) {
    BaseActor* p = world->createMainActor(1, "hero", uint16_t(x), uint16_t(y), CharDescription(),
                                          QZActorProperty());
    ASSERT_NE(p, nullptr);
    p->setCurrentXY(x, y);
    QZActorProperty prop;
    prop.teamId = uint32_t(team);
    world->doPropertyChange(1, prop);
  }
  // The dots of the markers: the fans of triangles around one centre.
  std::vector<Dot> dots() {
    std::vector<Dot> out;
    const auto& v = panel->getMarkers()->getVertices();
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
      const Dot d{v[i].vertices.x, v[i].vertices.y,
                  engine::Color4B(v[i].colors.r, v[i].colors.g, v[i].colors.b, v[i].colors.a)};
      if (!out.empty() && out.back().x == d.x && out.back().y == d.y &&
          out.back().colour.r == d.colour.r && out.back().colour.b == d.colour.b)
        continue;
      out.push_back(d);
    }
    return out;
  }
  // Redraws the panel's dots until the player's dot shows the first colour
  // of the cycle all panels share (yellow), whatever ran before.
  static void redrawUntilTheCycleStarts(MiniMapPanel* p) {
    for (int i = 0; i < 4; ++i) {
      p->drawMinimapActors();
      const engine::Color4BVertex& last = p->getMarkers()->getVertices().back().colors;
      if (last.r == 255 && last.g == 255 && last.b == 0) return;
    }
  }
  static engine::Texture2D* picture() {
    std::vector<uint8_t> px(200 * 200 * 4, 0);
    for (size_t i = 0; i < px.size(); i += 4) {
      px[i + 1] = 120;  // dark green
      px[i + 3] = 255;
    }
    return rendertest::makeTexture(200, 200, px);
  }

  QZGameWorld* world = nullptr;
  MiniMapPanel* panel = nullptr;
  std::unique_ptr<QZLogCapture> m_pLog;
};

TEST_F(MiniMapTest, DotsOfTheActorsAroundThePlayer) {
  mainPlayer(20, 15, 7);
  actor(11, 0, 21, 15, 7);  // teammate
  actor(12, 0, 20, 14, 3);  // another team
  actor(13, 2, 25, 15);     // NPC
  BaseActor* pet = actor(14, 1, 20, 20);
  pet->spiliterNameStr("wolf\\hero");  // a servant
  actor(15, 1, 10, 15);                // monster
  actor(16, 1, 80, 15);                // off the panel
  actor(17, 0, 20, 15);                // on the player's cell
  makePanel()->setMinimapTexture(picture());
  EXPECT_EQ(panel->getScalePoint(), engine::Point(2, 2));
  redrawUntilTheCycleStarts(panel);

  struct Expected {
    float x, y;
    uint8_t r, g, b;
  } expected[] = {{30, 29, 0, 0, 255},   {29, 30, 255, 255, 255}, {34, 29, 255, 255, 0},
                  {29, 24, 127, 0, 255}, {19, 29, 255, 0, 0},     {29, 29, 255, 255, 255},
                  {29, 29, 255, 255, 0}};  // the player's dot last, first colour of its cycle
  std::vector<Dot> got = dots();
  // The main player is one of the world's actors when it is listed: a dot of
  // its own team colour first.
  if (world->getActors()->containsObject(LocalPlayer::getMainPlayer())) {
    ASSERT_EQ(got.size(), 8u);
    EXPECT_FLOAT_EQ(got[0].x, 29);
    EXPECT_EQ(got[0].colour.b, 255);
    got.erase(got.begin());
  }
  ASSERT_EQ(got.size(), 7u);
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(got[i].x, expected[i].x);
    EXPECT_FLOAT_EQ(got[i].y, expected[i].y);
    EXPECT_NEAR(got[i].colour.r, expected[i].r, 1);
    EXPECT_EQ(got[i].colour.g, expected[i].g);
    EXPECT_EQ(got[i].colour.b, expected[i].b);
  }
  EXPECT_EQ(panel->getDotsDrawn(), int(dots().size()));

  // In pixels: the panel placed by its top-left corner at (2, 62).
  panel->setPosition(2, 62);
  rendertest::drawNode(panel);
  EXPECT_TRUE(rendertest::near(rendertest::pixelAt(2 + 19, 2 + 29), {255, 0, 0, 255}));
  EXPECT_TRUE(rendertest::near(rendertest::pixelAt(2 + 34, 2 + 29), {255, 255, 0, 255}));
  EXPECT_TRUE(rendertest::near(rendertest::pixelAt(2 + 30, 2 + 10), {0, 120, 0, 255}));
  EXPECT_TRUE(
      rendertest::near(rendertest::pixelAt(2 + 1, 2 + 1), {0, 0, 0, 0}));  // outside the circle
}

TEST_F(MiniMapTest, ThePictureFollowsTheViewAndHidesOutsideTheMap) {
  mainPlayer(20, 15, 0);
  makePanel();
  EXPECT_EQ(panel->getClipper()->getTag(), MiniMapPanel::kClipperTag);
  EXPECT_EQ(panel->getMapSprite()->getTag(), MiniMapPanel::kMapSpriteTag);
  EXPECT_EQ(panel->getAnchorPoint(), engine::Point(0, 1));
  panel->setMinimapTexture(picture());
  // (20 * 2 - 30 - 30, 15 * 2 - 30 - 30, 120, 120): d = (120 - 60) / 2.
  EXPECT_EQ(panel->getMapSprite()->getTextureRect(), engine::Rect(-20, -30, 120, 120));
  EXPECT_TRUE(panel->getMapSprite()->isVisible());
  // The view outside the map (a scene map of no cells yet).
  GameMap::freeShareInstance();
  QZSingleton<QZEventDispatcher>::get_instance().pushEvent(uint32_t(QZ_LOCAL_POSCHANGED));
  engineFrame();
  EXPECT_FALSE(panel->getMapSprite()->isVisible());
  EXPECT_GE(dots().size(), 1u);  // the dots stay
  loadMap(qztest::MapSpec::open(100, 100));
  GameMap::shareInstance()->setCurrentPosition(25, 20);
  panel->onMapPositionChanged();
  EXPECT_TRUE(panel->getMapSprite()->isVisible());
  EXPECT_EQ(panel->getMapSprite()->getTextureRect(), engine::Rect(-10, -20, 120, 120));
  panel->setMinimapTexture(nullptr);
  EXPECT_EQ(panel->getMapSprite()->getTexture(), nullptr);
}

TEST_F(MiniMapTest, AMapOfNoSizeLeavesTheScaleAtZero) {
  GameMap::freeShareInstance();  // a fresh map: no cells
  mainPlayer(3, 3, 0);
  makePanel()->setMinimapTexture(picture());
  EXPECT_EQ(panel->getScalePoint(), engine::Point(0, 0));
}

TEST_F(MiniMapTest, MovesPostponeTheTimer) {
  mainPlayer(20, 15, 0);
  engine::Scene* scene = engine::Scene::create();
  engine::Director::sharedDirector()->runWithScene(scene);
  engineFrame();
  makePanel();
  scene->addChild(panel);
  // Before any move the timer draws at once, then every second.
  m_pApp->frame(0);
  engineFrame(1000);
  const uint32_t first = panel->getNextDrawTime();
  EXPECT_EQ(first, m_pApp->getTime() + 1000);
  // Moves every 300 ms: each adds 500, so the timer never catches up.
  for (int i = 0; i < 10; ++i) {
    m_pApp->frame(300);
    panel->onMapPositionChanged();
    engineFrame(300);
    EXPECT_GT(panel->getNextDrawTime(), m_pApp->getTime());
  }
  EXPECT_EQ(panel->getNextDrawTime(), first + 5000);
  engine::Director::sharedDirector()->replaceScene(engine::Scene::create());
  engineFrame();
}

TEST_F(MiniMapTest, TheFrameIsReplacedAndTheTimerLetsGoAfterDestruct) {
  makePanel();
  engine::Sprite* frame = engine::Sprite::create();
  frame->retain();
  engine::AutoreleasePool::sharedPool()->clear();
  panel->setMinimapBox(frame);
  EXPECT_EQ(frame->getParent(), panel);
  EXPECT_EQ(frame->getPosition(), engine::Point(30, 30));
  panel->setMinimapBox(nullptr);
  EXPECT_EQ(frame->getParent(), nullptr);
  EXPECT_EQ(panel->getFrame(), nullptr);
  EXPECT_EQ(frame->retainCount(), 1u);
  frame->release();
  panel->setMinimapBox(engine::Sprite::create());

  // The scheduler holds the panel until destruct; then the last release frees it.
  panel->destruct();
  EXPECT_EQ(panel->retainCount(), 1u);
  panel->release();
  panel = nullptr;
  QZSingleton<QZEventDispatcher>::get_instance().pushEvent(uint32_t(QZ_LOCAL_POSCHANGED));
  engineFrame();  // nobody is told any more
}

// The game's panel (130 x 130 at half scale) over a 100 x 100 map whose
// picture has 4 pixels a cell, so that neighbouring dots overlap: dots of
// every colour around the player, on the panel's edges and off it, over
// the picture in its round window, drawn 1:1 and at twice the size, as
// the frame recorded in tests/app/data/minimap-panel.png (made by the
// panel's first drawing; QZ_RECORD_PIXELS=1 writes it anew).
TEST_F(MiniMapTest, ThePanelDrawsTheRecordedPixels) {
  const int kWidth = 410, kHeight = 280;
  rendertest::useView(kWidth, kHeight);
  mainPlayer(50, 50, 4);
  unsigned long long id = 100;
  const int races[] = {0, 0, 2, 1, 1, 5};
  for (int i = 0; i < 90; ++i) {
    // Rays out to the panel's edges and past them.
    const int r = 1 + i * 36 / 90, x = 50 + int(r * std::cos(i * 0.7)),
              y = 50 + int(r * std::sin(i * 0.7));
    BaseActor* a = actor(id++, races[i % 6], x, y, i % 6 == 0 ? 4 : i % 6 == 1 ? 9 : 0);
    if (a != nullptr && i % 6 == 4) a->spiliterNameStr("wolf\\hero");
  }
  for (int x : {17, 18, 82, 83}) actor(id++, 1, x, 50);  // the left and right edges
  for (int y : {17, 18, 82, 83}) actor(id++, 2, 50, y);  // the bottom and top edges
  std::vector<uint8_t> px(400 * 400 * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    const size_t x = (i / 4) % 400, y = (i / 4) / 400;
    px[i] = uint8_t(x / 4 % 2 ? 30 : 60);
    px[i + 1] = uint8_t(90 + y % 64);
    px[i + 2] = uint8_t(x * 255 / 400);
    px[i + 3] = 255;
  }
  engine::Texture2D* texture = rendertest::makeTexture(400, 400, px);
  GameMap::shareInstance()->setCurrentPosition(50, 50);
  engine::Node* root = engine::Node::create();
  panel = MiniMapPanel::create(130, 130, 0.5f);
  panel->retain();
  panel->setMinimapTexture(texture);
  panel->setPosition(5, 135);
  root->addChild(panel);
  MiniMapPanel* twice = MiniMapPanel::create(130, 130, 0.5f);
  twice->setMinimapTexture(texture);
  twice->setScale(2);
  twice->setPosition(140, 270);
  root->addChild(twice);
  // The player's dot in the cycle's first colour, then the second.
  redrawUntilTheCycleStarts(panel);
  twice->drawMinimapActors();
  rendertest::drawNode(root, 0.2f, 0.1f, 0.3f, 1);
  engine::Image* frame = engine::GLView::sharedOpenGLView()->captureFrame();
  ASSERT_NE(frame, nullptr);
  const char* source = std::getenv("QZ_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const std::string recorded = std::string(source) + "/tests/app/data/minimap-panel.png";
  if (std::getenv("QZ_RECORD_PIXELS") != nullptr) frame->saveToFile(recorded.c_str(), false);
  engine::Image* want = new engine::Image();
  ASSERT_TRUE(want->initWithImageFile(recorded.c_str())) << recorded;
  ASSERT_EQ(want->getWidth(), frame->getWidth());
  ASSERT_EQ(want->getHeight(), frame->getHeight());
  ASSERT_EQ(want->getDataLen(), frame->getDataLen());
  int differing = 0;
  for (int i = 0; i < frame->getDataLen(); ++i)
    if (want->getData()[i] != frame->getData()[i] && differing++ == 0)
      ADD_FAILURE() << "first differing pixel (" << i / 4 % kWidth << ", " << i / 4 / kWidth
                    << " from the top) channel " << i % 4 << ": " << int(frame->getData()[i])
                    << ", recorded " << int(want->getData()[i]);
  if (differing != 0) {
    const std::string got = rendertest::tempPath("minimap-panel-drawn.png");
    frame->saveToFile(got.c_str(), false);
    ADD_FAILURE() << differing << " bytes differ; the frame drawn is " << got;
  }
  EXPECT_GT(panel->getDotsDrawn(), 60);
  EXPECT_EQ(twice->getDotsDrawn(), panel->getDotsDrawn());
  twice->destruct();
  root->removeAllChildren();
  want->release();
  frame->release();
}

// A script that empties the panel (removeAllChildren takes the clipper,
// the picture and the dots' node away) leaves a panel whose moves, timer,
// new picture, frame, drawing and taps still work, on nodes it still holds.
TEST_F(MiniMapTest, AScriptEmptyingThePanelLeavesItWorking) {
  mainPlayer(20, 15, 0);
  actor(11, 1, 21, 15);
  engine::Director::sharedDirector()->setOpenGLView(engine::GLView::sharedOpenGLView());
  engine::Scene* scene = engine::Scene::create();
  engine::Director::sharedDirector()->runWithScene(scene);
  engineFrame();
  lua_State* L = engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
  openScriptModules(L);
  engine::ScriptEngineManager::setScriptEngine(engine::LuaEngine::defaultEngine());
  runScript(
      "taps = 0 m = MiniMapPanel:create(60, 60, 0.5) m:retain() "
      "m:registerScriptTapHandler(function() taps = taps + 1 end) "
      "m:setPosition(Point(2, 62)) m:removeAllChildren()");
  lua_getglobal(L, "m");
  panel =
      dynamic_cast<MiniMapPanel*>(static_cast<engine::Object*>(tolua_tousertype(L, -1, nullptr)));
  lua_pop(L, 1);
  ASSERT_NE(panel, nullptr);
  scene->addChild(panel);
  engine::AutoreleasePool::sharedPool()->clear();  // the removed children's last owner
  EXPECT_EQ(panel->getChildrenCount(), 0u);

  // A move, then the timer.
  QZSingleton<QZEventDispatcher>::get_instance().pushEvent(uint32_t(QZ_LOCAL_POSCHANGED));
  engineFrame();
  EXPECT_EQ(panel->getDotsDrawn(), 2);
  m_pApp->frame(2000);
  engineFrame(1000);
  EXPECT_EQ(panel->getDotsDrawn(), 2);
  // A picture and a frame from the script; the panel drawn.
  panel->setMinimapTexture(picture());
  EXPECT_EQ(panel->getMapSprite()->getTextureRect(), engine::Rect(-20, -30, 120, 120));
  panel->setMinimapBox(engine::Sprite::create());
  runScript("m:setMinimapBox(nil)");
  rendertest::drawNode(panel);
  EXPECT_TRUE(rendertest::near(rendertest::pixelAt(32, 32), {0, 0, 0, 0}));

  // A tap on it reaches the script.
  QZGUI::setUISecondNow(5000);
  const int ids[1] = {1};
  const float xs[1] = {30}, ys[1] = {30};
  engine::TouchDispatcher* touches = engine::Director::sharedDirector()->getTouchDispatcher();
  touches->handleTouchesBegin(1, ids, xs, ys);
  touches->handleTouchesEnd(1, ids, xs, ys);
  runScript("assert(taps == 1, 'taps ' .. taps)");
  engine::Director::sharedDirector()->replaceScene(engine::Scene::create());
  engineFrame();
}

}  // namespace
