// The base actor's look on real packages and atlases: a body movie loading
// on the file worker (placeholder, core event 1, the action set again), the
// frames in pixels, tint, scale and fade, names and their debounce, the
// floating chat text through real Lua, touches on the drawn frame, and the
// skill effects by attach mode.
#include <gtest/gtest.h>

#include <lua.hpp>

#include "../render/RenderTestSupport.h"
#include "ActorFixtures.h"
#include "LiveActors.h"
#include "platform/engine/Array.h"
#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/Director.h"
#include "platform/engine/LuaEngine.h"
#include "platform/engine/LuaStack.h"
#include "platform/engine/Touch.h"
#include "platform/render/Sprite.h"
#include "qzcore/core/qzCoreApp.h"
#include "qzcore/core/qzResourceManager.h"
#include "qzcore/loader/MDPFrameCache.h"
#include "qzcore/loader/qzAsyncWorker.h"
#include "qzcore/mdp/qzMDPAnimation.h"
#include "platform/render/LabelTTF.h"
#include "qzgame/actor/CharDescription.h"
#include "qzgame/effect/BaseMagicEffect.h"
#include "qzgame/effect/ChopMagicEffect.h"
#include "qzgame/effect/CycleMagicEffect.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/overlay/CNameLabel.h"
#include "tests/support/LogCapture.h"
#include "tests/worldsupport/FramePackages.h"
#include "tests/worldsupport/WorldFixture.h"

using actortest::LiveActor;

namespace {

class ActorLook : public actortest::LiveActors {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    setUpWorld();
    worldtest::writeFrames(m_Dir, "skilleffect", 8, 8, false);
    worldtest::writeFrames(m_Dir, "skilleffect", 10, 10, false);
    worldtest::registerPackage("skilleffect", false);
  }
  void TearDown() override {
    QZAsyncWorker::shareInstance()->close();
    worldtest::unregisterPackage("skilleffect");
    worldtest::unregisterPackage("monster");
    if (g_pCoreApp) g_pCoreApp->setShowName(true);
    LiveActors::TearDown();
  }
  MDPFrameCache* movie(const char* package, int entry) {
    return QZSingleton<QZResourceManager>::get_instance().getMDPMovie(package, entry);
  }
  // A monster of body 3 in the idle stance: entry 300 of "monster", an MPK
  // package read on the file worker or an MDP package on this thread.
  LiveActor* bodyThree(bool mpk) {
    worldtest::writeFrames(m_Dir, "monster", 300, 4, mpk);
    worldtest::registerPackage("monster", mpk);
    LiveActor* a = actor();
    m_Desc.nRace = 1;
    m_Desc.nBody = 3;
    a->changeDescription(m_Desc);
    return a;
  }
  CharDescription m_Desc;
};

TEST_F(ActorLook, LoadingBodyShowsThePlaceholderUntilItsFrames) {
  LiveActor* a = bodyThree(true);
  a->setPosition(engine::Point(32, 8));
  MDPFrameCache* body = a->getBodyMovie();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body, movie("monster", 300));
  EXPECT_FALSE(body->getLoadComplete());
  EXPECT_EQ(a->getPlaceholder()->getParent(), a);
  EXPECT_EQ(a->getBodyAnima()->getFrames(), nullptr);
  rendertest::drawNode(a);
  EXPECT_TRUE(rendertest::near(rendertest::pixelAt(32, 30), {0, 0, 220, 255}));

  ASSERT_TRUE(framesUntil([&] { return a->getPlaceholder()->getParent() == nullptr; }));
  EXPECT_EQ(a->getBodyAnima()->getFrameCount(), 4);
  EXPECT_TRUE(a->isRefreshPending());
  const size_t played = a->actions.size();
  tick(a);  // the current action is set again over the new frames
  EXPECT_EQ(a->actions.size(), played + 1);
  EXPECT_FALSE(a->isRefreshPending());
  a->getBodyAnima()->setFrameIndex(2);
  rendertest::drawNode(a);
  worldtest::Colour c = worldtest::frameColour(2);
  EXPECT_TRUE(rendertest::near(rendertest::pixelAt(36, 4), {c.r, c.g, c.b, 255}));
  EXPECT_TRUE(rendertest::near(rendertest::pixelAt(32, 30), {0, 0, 0, 0}));

  // The same movie again changes nothing; none shows the placeholder.
  a->setBodyMovie(body);
  EXPECT_EQ(a->getBodyAnima()->getFrameCount(), 4);
  a->setBodyMovie(nullptr);
  EXPECT_EQ(a->getPlaceholder()->getParent(), a);
  EXPECT_EQ(a->getBodyAnima()->getFrames(), nullptr);
}

// A body from the server too large to name an action movie is refused
// with a log line, and the actor keeps the movie it has.
TEST_F(ActorLook, ABodyPastTheMovieEntriesIsRefused) {
  LiveActor* a = bodyThree(false);
  MDPFrameCache* body = a->getBodyMovie();
  ASSERT_NE(body, nullptr);
  for (int nBody : {21474836, INT32_MAX}) {
    QZLogCapture capture;
    m_Desc.nBody = nBody;
    a->changeDescription(m_Desc);
    EXPECT_EQ(a->getBodyMovie(), body);
    EXPECT_TRUE(capture.contains("", "has no action movies")) << nBody;
  }
}

TEST_F(ActorLook, TintScaleAndFade) {
  LiveActor* a = actor();
  MDPAnimation* body = a->getBodyAnima();
  a->setBodyColor(0xFF0000);
  EXPECT_EQ(body->getColor(), engine::Color3B(255, 0, 0));
  body->setColor(engine::Color3B(1, 2, 3));
  a->setBodyColor(0xFF0000);  // the same value does nothing
  EXPECT_EQ(body->getColor(), engine::Color3B(1, 2, 3));
  a->setBodyColor(0);
  EXPECT_EQ(body->getColor(), engine::Color3B(255, 255, 255));
  a->setBodyScale(1.5f);
  EXPECT_EQ(body->getScale(), 1.5f);
  EXPECT_EQ(a->getBodyShadow()->getScale(), 1.5f);
  a->fadeSurface(90);
  EXPECT_EQ(body->getOpacity(), 90);
}

TEST_F(ActorLook, NamesBySplitRaceAndDebounce) {
  struct Case {
    const char* text;
    int race;
    const char* name;
    const char* master;
    const char* shown;
  } cases[] = {{"wolf", 1, "wolf", "", "wolf"},
               {"pup\\ann", 4, "pup", "ann", "pup(ann)"},
               {"pup\\ann\\b", 4, "pup", "ann\\b", "pup(ann\\b)"},
               {"pup\\", 4, "pup", "", "pup"},
               {"gate", 9, "gate", "", ""},
               {"pup\\ann", 1, "pup", "ann", "pup"}};
  LiveActor* a = actor();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    a->setRace(c.race);
    a->spiliterNameStr(c.text);
    EXPECT_EQ(a->getCharName(), c.name);
    EXPECT_EQ(a->getMasterName(), c.master);
    EXPECT_EQ(a->getShowName(), c.shown);
  }

  // Two changes within 500 ms refresh the label once, at the first deadline.
  a->setRace(1);
  a->spiliterNameStr("wolf");
  a->doActorMsg(42, 0, 0, 0, static_cast<const CharDescription*>(nullptr));
  a->nameChanged();
  const uint32_t due = m_pApp->getWorldTime() + 500;
  tick(a, 100);
  a->postActorMessage(656, 0xFF8000, 0, 0);  // a new name colour, and another change
  tick(a, 1);
  EXPECT_EQ(a->getNameChangeTime(), due);
  EXPECT_STREQ(a->getNameLabel()->getString(), "");
  m_pApp->setWorldTime(due);
  a->tick(due);
  EXPECT_EQ(a->getNameChangeTime(), 0u);
  EXPECT_STREQ(a->getNameLabel()->getString(), "wolf");
  EXPECT_EQ(a->getNameLabel()->getLabel()->getColor(), engine::Color3B(255, 128, 0));

  // Other players' names switched off: no refresh for another player.
  g_pCoreApp->setShowName(false);
  LiveActor* other = actor(8, 0);
  other->nameChanged();
  EXPECT_EQ(other->getNameChangeTime(), 0u);
  LiveActor* me = actor(9, 0, true);
  me->nameChanged();
  EXPECT_NE(me->getNameChangeTime(), 0u);

  // Hiding a monster's name empties it.
  a->setNameShow(false);
  EXPECT_FALSE(a->getNameLabel()->isVisible());
  EXPECT_STREQ(a->getNameLabel()->getString(), "");
}

TEST_F(ActorLook, FloatingChatGoesToTheScripts) {
  LiveActor* a = actor();
  a->doSayMessage(1, "no table yet", 0, 0, 0);  // nothing to call
  runScript(
      "said = {}\n"
      "QZFloatMsg = { show = function(text, extra) said[#said + 1] = text .. tostring(extra) end "
      "}");
  a->doSayMessage(1, "hello", 2, 3, 4);
  runScript("QZFloatMsg.show = function() error('boom') end");
  a->doSayMessage(1, "ignored", 0, 0, 0);
  runScript("QZFloatMsg = 5");
  a->doSayMessage(1, "not a table", 0, 0, 0);
  lua_State* L = engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
  lua_getglobal(L, "said");
  ASSERT_TRUE(lua_istable(L, -1));
  EXPECT_EQ(lua_objlen(L, -1), 1u);
  lua_rawgeti(L, -1, 1);
  EXPECT_STREQ(lua_tostring(L, -1), "hellonil");  // the text is the only argument
  lua_settop(L, 0);
}

TEST_F(ActorLook, TouchesHitTheShownFrame) {
  LiveActor* a = actor();
  a->setPosition(engine::Point(32, 32));
  engine::Touch touch;
  auto hits = [&](float x, float yUp) {
    // View coordinates grow downward from the window's top.
    touch.setTouchInfo(0, x, engine::Director::sharedDirector()->getWinSize().height - yUp);
    return a->isTouchSelf(&touch);
  };
  // Without frames: the placeholder, 16 x 32 above the cell point.
  EXPECT_TRUE(hits(32, 40));
  EXPECT_TRUE(hits(25, 33));
  EXPECT_FALSE(hits(20, 40));
  EXPECT_FALSE(hits(32, 28));
  // With frames: the 8 x 8 frame hanging from the cell point.
  a->getBodyAnima()->setFrames(movie("skilleffect", 8)->getFrames());
  a->getBodyAnima()->setFrameIndex(0);
  EXPECT_TRUE(hits(36, 28));
  EXPECT_FALSE(hits(36, 40));
  EXPECT_FALSE(hits(30, 28));
}

TEST_F(ActorLook, SkillEffectsByAttachMode) {
  LiveActor* a = actor();
  a->setPosition(engine::Point(100, 200));
  struct Case {
    int mode;
    bool returned;
    const char* kept;  // "attached", "ground", "chop" or none
  } cases[] = {{2, true, "attached"}, {4, true, "attached"}, {6, true, "attached"},
               {5, true, "ground"},   {1, false, "chop"},    {3, false, nullptr},
               {9, false, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const unsigned attached = a->getAttachedEffects()->count();
    const unsigned ground = a->getGroundEffects()->count();
    const unsigned chops = a->getChopEffects()->count();
    const unsigned children = a->getChildrenCount();
    BaseMagicEffect* e = a->addSkillEffectByID(10, c.mode, 500);
    EXPECT_EQ(e != nullptr, c.returned);
    const std::string kept = c.kept ? c.kept : "";
    EXPECT_EQ(a->getAttachedEffects()->count(), attached + (kept == "attached"));
    EXPECT_EQ(a->getGroundEffects()->count(), ground + (kept == "ground"));
    EXPECT_EQ(a->getChopEffects()->count(), chops + (kept == "chop"));
    if (kept == "attached") {
      EXPECT_EQ(e->getParent(), a);
      EXPECT_EQ(e->getZOrder(), int(children));
      EXPECT_EQ(dynamic_cast<CycleMagicEffect*>(e) != nullptr, c.mode == 6);
    }
    if (kept == "ground") {
      EXPECT_NE(dynamic_cast<CycleMagicEffect*>(e), nullptr);
      EXPECT_NE(e->getParent(), nullptr);
      EXPECT_EQ(e->getPosition(), a->getPosition());
      a->setPosition(engine::Point(110, 200));  // it follows the actor
      EXPECT_EQ(e->getPosition(), engine::Point(110, 200));
    }
    if (kept == "chop") {
      engine::Object* chop = a->getChopEffects()->lastObject();
      EXPECT_EQ(static_cast<ChopMagicEffect*>(chop)->getParent(), a->getBodyRoot());
    }
  }
  EXPECT_TRUE(a->IsExistEffectByID(10));
  EXPECT_EQ(a->removeSkillEffectByID(10), 4);  // attached and ground, not the chop
  EXPECT_FALSE(a->IsExistEffectByID(10));
  tick(a);
  EXPECT_EQ(a->getAttachedEffects()->count(), 0u);
  EXPECT_EQ(a->getGroundEffects()->count(), 0u);

  // No "skilleffect" package, effects switched off, an invisible actor.
  worldtest::unregisterPackage("skilleffect");
  EXPECT_EQ(a->addSkillEffectByID(10, 2, 500), nullptr);
  worldtest::registerPackage("skilleffect", false);
  g_pCoreApp->setShowSkillEffect(false);
  EXPECT_EQ(a->addSkillEffectByID(10, 2, 500), nullptr);
  g_pCoreApp->setShowSkillEffect(true);
  a->setVisible(false);
  EXPECT_EQ(a->addSkillEffectByID(10, 2, 500), nullptr);
  EXPECT_EQ(a->getAttachedEffects()->count(), 0u);
}

TEST_F(ActorLook, EffectsEndOnTheActorsTickAndChopsFollowTheBody) {
  LiveActor* a = actor();
  a->getBodyAnima()->setFrames(movie("skilleffect", 10)->getFrames());
  a->getBodyAnima()->setFrameRange(2, 6);
  a->getBodyAnima()->setFrameIndex(2);
  a->getBodyAnima()->setInterval(100000);  // the test moves the body frame itself
  BaseMagicEffect* timed = a->addSkillEffectByID(10, 2, 300);
  ASSERT_NE(timed, nullptr);
  a->addSkillEffectByID(8, 1, 0);  // a chop over the attack speed (720 ms)
  ChopMagicEffect* chop = static_cast<ChopMagicEffect*>(a->getChopEffects()->objectAtIndex(0));
  tick(a, 10);
  EXPECT_EQ(chop->getFrameIndex(), 0);
  a->getBodyAnima()->setFrameIndex(4);  // offset 2
  tick(a, 10);
  EXPECT_EQ(chop->getFrameIndex(), 2);
  EXPECT_EQ(chop->getLastFrameIndex(), 2);
  stepWorld(400, 50, [&](uint32_t now) { a->tick(now); });
  EXPECT_EQ(a->getAttachedEffects()->count(), 0u);  // the timed effect ended
  EXPECT_EQ(timed->getParent(), nullptr);
  EXPECT_EQ(a->getChopEffects()->count(), 1u);
  a->getBodyAnima()->setFrameIndex(3);  // the body action restarted under it
  tick(a, 10);
  EXPECT_EQ(a->getChopEffects()->count(), 0u);
  EXPECT_EQ(chop->getParent(), nullptr);
}

TEST_F(ActorLook, ShowModelIsRefusedForMonstersAndNpcs) {
  for (int race : {1, 2, 0}) {
    SCOPED_TRACE(race);
    LiveActor* a = actor(20 + race, race);
    a->setShowModel(true);
    a->setShowModel(false);
    EXPECT_EQ(a->isVisible(), race != 0);
    EXPECT_EQ(a->getShowModel(), race != 0);
  }
}

}  // namespace
