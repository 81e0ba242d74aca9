// What the screen shows of the world: the visibility window around the main
// player (wider near the map's edges), other players' models and names, and
// scene effects of each kind on their layers, with real "skilleffect"
// frames.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Array.h"
#include "platform/engine/Director.h"
#include "platform/engine/Touch.h"
#include "qzcore/core/qzCoreApp.h"
#include "qzgame/effect/BaseMagicEffect.h"
#include "qzgame/map/GameMap.h"
#include "../render/RenderTestSupport.h"
#include "tests/actor/ActorFixtures.h"
#include "tests/world/WorldTest.h"
#include "tests/worldsupport/FramePackages.h"

using qztest::ServerMsg;
using worldtest::StandInActor;

namespace {

class WorldView : public worldtest::WorldTest {};

TEST_F(WorldView, VisibilityWindowReachesFurtherNearTheEdges) {
  GameMap* map = GameMap::shareInstance();
  const int hw = map->getViewHalfWidth(), hh = map->getViewHalfHeight();
  ASSERT_GT(hw, 2);
  ASSERT_GT(hh, 2);
  LocalPlayer* hero = makeMainPlayer(1, 20, 15);
  ASSERT_NE(hero, nullptr);
  // Away from the edges the window is the half view, bounds excluded.
  StandInActor* in = appear(11, 1, 20 + hw - 1, 15);
  StandInActor* out = appear(12, 1, 20 - hw, 15);
  world->checkEnetityVisible();
  EXPECT_TRUE(in->isVisible());
  EXPECT_FALSE(out->isVisible());
  // At the left edge the window reaches hw - px further to the right.
  hero->setCurrentXY(1, 15);
  StandInActor* far = appear(13, 1, 1 + hw + (hw - 1) - 1, 15);
  StandInActor* beyond = appear(14, 1, 1 + hw + (hw - 1), 15);
  world->checkEnetityVisible();
  EXPECT_TRUE(far->isVisible());
  EXPECT_FALSE(beyond->isVisible());
  // A walk sets the walker's visibility at once, by its cell when the walk
  // is queued.
  beyond->syncCurrentXY(2, 15);
  EXPECT_FALSE(beyond->isVisible());
  route(ServerMsg(0, 9).u64(14).u16(3).u16(15).u8(2));
  EXPECT_TRUE(beyond->isVisible());
}

TEST_F(WorldView, ShowModelTouchesOtherPlayersOnlyAndOnlyOnAChange) {
  makeMainPlayer(1, 20, 15);
  route(ServerMsg(0, 4).u64(2002).text("ally").u8(0).u16(21).u16(15));
  StandInActor* wolf = appear(1001, 1, 22, 15);
  StandInActor* ally = find(2002);
  ASSERT_TRUE(ally && wolf);
  const bool bHeroShown = world->getMainPlayer()->isVisible();
  world->setShowModel(false);
  EXPECT_FALSE(ally->getShowModel());
  EXPECT_TRUE(wolf->getShowModel());
  EXPECT_EQ(world->getMainPlayer()->isVisible(), bHeroShown);
  // Hidden by the switch: a walk is queued and the player stays hidden.
  ally->setVisible(false);
  route(ServerMsg(0, 9).u64(2002).u16(22).u16(16).u8(3));
  EXPECT_FALSE(ally->isVisible());
  EXPECT_EQ(ally->getActionQueueSize(), 1u);
  // New players arrive hidden too; the same value again changes nothing.
  route(ServerMsg(0, 4).u64(2003).text("late").u8(0).u16(23).u16(15));
  EXPECT_FALSE(find(2003)->getShowModel());
  ally->setShowModel(true);
  world->setShowModel(false);
  EXPECT_TRUE(ally->getShowModel());
  world->reShowModel();
  EXPECT_TRUE(world->getShowModel());
  EXPECT_TRUE(find(2003)->getShowModel());
}

TEST_F(WorldView, SceneEffectsOfEachKind) {
  rendertest::useView(16, 16);  // frames are textures
  worldtest::writeFrames(m_Dir, "skilleffect", 5, 10, false);
  worldtest::registerPackage("skilleffect", false);
  makeMainPlayer(1, 20, 15);
  StandInActor* caster = appear(1001, 1, 18, 15);
  ASSERT_NE(caster, nullptr);
  GameMap* map = GameMap::shareInstance();
  struct Case {
    uint8_t kind;
    unsigned long long actor;
    bool shown;
    bool under;
  };
  const Case cases[] = {
      {1, 1001, true, false}, {3, 1001, true, false},
      {1, 0, false, false},  // flying needs an actor
      {2, 0, true, false},    {4, 0, true, false},
      {8, 0, true, true},                               // plain, 8 under
      {5, 0, true, false},    {6, 0, true, false},      // cycling
      {7, 1001, true, false}, {7, 0, false, false},     // oriented
      {9, 0, false, false},   {2, 4242, false, false},  // unknown kind, actor
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    const unsigned n = world->getMagicEffects()->count();
    const int under = map->getUnderDisplayObjectCount(), above = map->getAaboveDisplayObjectCount();
    world->addSceneEffect(c.actor, c.kind, 5, 22, 15, 500, 0);
    EXPECT_EQ(world->getMagicEffects()->count(), n + (c.shown ? 1 : 0));
    EXPECT_EQ(map->getUnderDisplayObjectCount(), under + (c.shown && c.under ? 1 : 0));
    EXPECT_EQ(map->getAaboveDisplayObjectCount(), above + (c.shown && !c.under ? 1 : 0));
  }
  // An oriented effect for an actor facing 6 plays direction 2, mirrored.
  caster->setDirection(6);
  world->addSceneEffect(1001, 7, 5, 22, 15, 500, 0);
  BaseMagicEffect* e = static_cast<BaseMagicEffect*>(world->getMagicEffects()->lastObject());
  EXPECT_EQ(e->getScaleX(), -1.0f);
  EXPECT_EQ(e->getFrameStart(), 2 * (10 / 5));  // 10 frames, 2 a direction
  // No frames in the client-data package, switched off, or an invisible actor: nothing.
  const unsigned n = world->getMagicEffects()->count();
  world->addSceneEffect(0, 2, 5, 22, 15, 500, 1);
  g_pCoreApp->setShowSkillEffect(false);
  world->addSceneEffect(0, 2, 5, 22, 15, 500, 0);
  g_pCoreApp->setShowSkillEffect(true);
  caster->setVisible(false);
  world->addSceneEffect(1001, 1, 5, 22, 15, 500, 0);
  world->addEffectToActor(3, 5, 500, world->getMainPlayer(), caster);
  EXPECT_EQ(world->getMagicEffects()->count(), n);
  // Effects leave the world when they have played out.
  for (int i = 0; i < 40; ++i) frame(25);
  EXPECT_EQ(world->getMagicEffects()->count(), 0u);
  EXPECT_EQ(map->getAaboveDisplayObjectCount(), 0);
  worldtest::unregisterPackage("skilleffect");
}

}  // namespace

namespace {

TEST_F(WorldView, TouchesSelectNPCsFirstThenTheTopmostDrawnActor) {
  rendertest::useView(64, 64);
  actortest::loadUIAtlases(m_Dir);  // the loading placeholder is what a touch hits
  LocalPlayer* hero = makeMainPlayer(1, 20, 15);
  StandInActor* wolf = appear(1001, 1, 5, 5);
  route(ServerMsg(0, 2).u8(2).u64(3003).text("smith").u16(5).u16(5).u32(1).u8(4).u8(1).u8(0));
  StandInActor* smith = find(3003);
  StandInActor* bear = appear(1002, 1, 8, 5);
  StandInActor* dead = appear(1003, 1, 11, 5);
  ASSERT_TRUE(hero && wolf && smith && bear && dead);
  dead->setDied(true);
  engine::Touch touch;
  // A touch just above the actor's cell point, where its loading
  // placeholder is drawn.
  auto touchOn = [&](BaseActor* a) {
    engine::Point p = a->getParent()->convertToWorldSpace(a->getPosition());
    touch.setTouchInfo(0, p.x, engine::Director::sharedDirector()->getWinSize().height - (p.y + 8));
    return world->isTouchActor(&touch);
  };
  EXPECT_EQ(touchOn(wolf), smith);  // the NPC on the same cell wins
  EXPECT_EQ(touchOn(bear), bear);
  EXPECT_EQ(touchOn(dead), nullptr);
  EXPECT_EQ(touchOn(hero), nullptr);
  EXPECT_EQ(world->isTouchActor(nullptr), nullptr);
  actortest::dropUIAtlases();
}

}  // namespace
