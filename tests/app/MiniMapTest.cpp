// The minimap panel on the real world: actors at known cells give dots of
// their colours in the draw node and in pixels, the picture follows the
// view, the moves postpone the timer, the frame is replaced.
#include <memory>
#include <vector>

#include "../render/RenderTestSupport.h"
#include "platform/engine/Array.h"
#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/render/ClippingNode.h"
#include "platform/render/DrawNode.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"
#include "qzcore/core/qzEventDispatcher.h"
#include "qzgame/actor/CharDescription.h"
#include "qzgame/actor/QZActorProperty.h"
#include "qzgame/app/MiniMapPanel.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/player/LocalPlayer.h"
#include "qzgame/world/QZGameWorld.h"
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

}  // namespace
