// The world registry: world time and slow play, the life of an actor in the
// registry (created, disappearing, removed on the next tick), lookups and
// the visible window, creation by race and from the "monster" table, the
// shown-player limit, the tick's walks when a tick changes the lists.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Array.h"
#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/LuaEngine.h"
#include "platform/engine/LuaStack.h"
#include "qzgame/actor/CharDescription.h"
#include "qzgame/actor/QZActorProperty.h"
#include "qzgame/map/GameMap.h"
#include "tests/support/LogCapture.h"
#include "tests/world/WorldTest.h"

using qztest::ServerMsg;
using worldtest::StandInActor;

namespace {

class WorldRegistry : public worldtest::WorldTest {
 protected:
  // A player character (sub-id 4) named after the id.
  void playerAppears(unsigned long long qwId, int x, int y) {
    qztest::ServerMsg m(0, 4);
    m.u64(qwId).text("p" + std::to_string(qwId)).u8(0).u16(uint16_t(x)).u16(uint16_t(y));
    route(m);
  }
};

TEST_F(WorldRegistry, SlowPlayRunsWorldTimeAtItsRateUntilItsEnd) {
  frame(0);
  const uint32_t t0 = world->getWorldTime();
  QZCoreWorld::doStartSlowPlay(0.5f, 100);
  frame(40);
  EXPECT_EQ(world->getWorldTime(), t0 + 20);
  frame(60);  // the end time itself is still slow
  EXPECT_EQ(world->getWorldTime(), t0 + 50);
  frame(40);  // past the end: full speed again
  EXPECT_EQ(world->getWorldTime(), t0 + 90);
  EXPECT_EQ(QZCoreWorld::getSlowRate(), 1.0f);
}

TEST_F(WorldRegistry, DisappearedActorLeavesOnTheNextTickWithItsEvent) {
  recordDataEvents();
  StandInActor* wolf = appear(1001, 1, 5, 6);
  ASSERT_NE(wolf, nullptr);
  playerAppears(1002, 7, 7);
  EXPECT_EQ(world->getHumanCount(), 1);
  wolf->retain();
  engine::AutoreleasePool::sharedPool()->clear();
  wolf->disappear();
  world->findActor(1002)->disappear();
  EXPECT_EQ(world->findActor(1001), nullptr);
  EXPECT_EQ(world->findActorByXY(5, 6), wolf);
  EXPECT_EQ(world->getHumanCount(), 1);  // not before the tick takes it out
  frame();
  EXPECT_EQ(world->findActorByXY(5, 6), nullptr);
  EXPECT_EQ(world->getActors()->count(), 0u);
  EXPECT_EQ(world->getHumanCount(), 0);
  EXPECT_EQ(wolf->getParent(), nullptr);
  const std::string events = dataEvents();
  EXPECT_NE(events.find("9:"), std::string::npos) << events;
  EXPECT_EQ(wolf->retainCount(), 1u);  // nothing else holds it
  wolf->release();
}

TEST_F(WorldRegistry, VisibleListIsCutAtTheMapAndListsTheMainPlayerOnlyInside) {
  LocalPlayer* hero = makeMainPlayer(1, 20, 10);
  ASSERT_NE(hero, nullptr);
  appear(11, 1, 38, 10);  // inside a window past the right edge
  appear(12, 1, 40, 10);  // the map width itself: the bound is inclusive
  appear(13, 1, 30, 10);  // left bound exactly
  appear(14, 1, 29, 10);  // outside
  engine::Array* out = engine::Array::create();
  world->getVisibleList(35, 10, out, -5, 20, -1, 1);
  ASSERT_EQ(out->count(), 3u);
  EXPECT_EQ(out->objectAtIndex(0), world->findActor(11));
  EXPECT_EQ(out->objectAtIndex(2), world->findActor(13));
  world->getVisibleList(20, 10, out, -1, 1, -1, 1);
  ASSERT_EQ(out->count(), 1u);
  EXPECT_EQ(out->objectAtIndex(0), hero);
  world->getVisibleList(0, 0, out, 0, 0, 0, 0);  // the corner: nobody, not the player
  EXPECT_EQ(out->count(), 0u);
}

TEST_F(WorldRegistry, RacesThatCreateNothingRegisterNothing) {
  recordDataEvents();
  for (int race : {3, 6, 7}) {
    CharDescription d;
    d.nRace = race;
    EXPECT_EQ(world->createActor(50 + race, 1, 1, d, true), nullptr) << race;
  }
  route(appearMsg(60, 3, 2, 2));  // sub-id 2 reads and creates nothing
  EXPECT_EQ(world->getActors()->count(), 0u);
  EXPECT_EQ(dataEvents(), "");
  // A class without a maker is logged and creates nothing.
  QZGameWorld::setActorMaker(QZGameWorld::kNPCClass, nullptr);
  QZLogCapture log;
  CharDescription npc;
  npc.nRace = 2;
  EXPECT_EQ(world->createActor(70, 1, 1, npc, true), nullptr);
  EXPECT_TRUE(log.contains("", "QZGameWorld::createActor no class for race 2"));
}

TEST_F(WorldRegistry, ShownPlayersStopAtTheLimitAndClearingResetsTheCount) {
  world->setMaxHuman(3);
  for (int i = 0; i < 4; ++i) playerAppears(100 + i, 2 + i, 2);
  EXPECT_EQ(world->getHumanCount(), 3);
  EXPECT_EQ(world->findActor(103), nullptr);
  // A known player that is leaving comes back without counting again.
  world->findActor(100)->postActionMessage(20005, 0, 0, 0);
  playerAppears(100, 9, 9);
  EXPECT_EQ(find(100)->getActionQueueSize(), 0u);
  EXPECT_EQ(world->getHumanCount(), 3);
  world->clearActors();
  EXPECT_EQ(world->getHumanCount(), 0);
  EXPECT_TRUE(find(101) == nullptr);  // disappeared at once, removed next tick
  frame();
  EXPECT_EQ(world->getActors()->count(), 0u);
}

TEST_F(WorldRegistry, PlayersClearedByAMapChangeAreCountedOutOnce) {
  world->setMaxHuman(3);
  for (int i = 0; i < 3; ++i) playerAppears(200 + i, 2 + i, 2);
  EXPECT_EQ(world->getHumanCount(), 3);
  // The map changes and three players of the new map arrive in the same
  // frame: the cleared ones leave on the tick without taking them out.
  route(ServerMsg(0, 13).text("m").text("other").u16(2).u16(1).u16(1).u8(0).u8(0));
  EXPECT_EQ(world->getHumanCount(), 0);
  for (int i = 0; i < 3; ++i) playerAppears(300 + i, 2 + i, 4);
  EXPECT_EQ(world->getHumanCount(), 3);
  frame();
  EXPECT_EQ(world->getHumanCount(), 3);
  for (int i = 0; i < 3; ++i) playerAppears(400 + i, 2 + i, 6);
  EXPECT_EQ(world->getHumanCount(), 3);
  int nShown = 0;
  for (engine::Object* p : *world->getActors())
    if (static_cast<BaseActor*>(p)->getRace() == 0) ++nShown;
  EXPECT_EQ(nShown, 3);
  // A player made by a plain appearance (sub-id 2) was never counted in, so
  // its leaving takes no counted player out.
  route(appearMsg(500, 0, 9, 9));
  ASSERT_NE(world->findActor(500), nullptr);
  world->findActor(500)->disappear();
  frame();
  EXPECT_EQ(world->getHumanCount(), 3);
  world->findActor(300)->disappear();
  frame();
  EXPECT_EQ(world->getHumanCount(), 2);
}

// A script handler of data event 9 that notes the removed actor's id and,
// on the first, clears the world's actors (a script's call of clearActors):
// a walk over the actors inside the walk over the removed ones.
std::vector<unsigned long long> g_vRemoved;
int noteRemoved(lua_State* L) {
  g_vRemoved.push_back(static_cast<BaseActor*>(lua_touserdata(L, 1))->getServerRecog());
  if (g_vRemoved.size() == 1)
    static_cast<QZGameWorld*>(lua_touserdata(L, lua_upvalueindex(1)))->clearActors();
  return 0;
}

TEST_F(WorldRegistry, AWalkStartedFromARemovalEventLeavesTheRemovalWalkWhole) {
  for (unsigned long long id = 1; id <= 5; ++id) ASSERT_NE(appear(id, 1, int(id), 3), nullptr);
  g_vRemoved.clear();
  lua_State* L = engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
  lua_pushlightuserdata(L, world);
  lua_pushcclosure(L, &noteRemoved, 1);
  lua_setglobal(L, "noteRemoved");
  runScript(
      "function QZDataEventDispatcher_dispatchEvent(id, arg)\n"
      "  if id == 9 then noteRemoved(arg) end\n"
      "end");
  world->findActor(1)->disappear();
  world->findActor(2)->disappear();
  engine::AutoreleasePool::sharedPool()->clear();  // the world holds them alone
  frame();
  EXPECT_EQ(g_vRemoved, (std::vector<unsigned long long>{1, 2}));
  EXPECT_EQ(world->getActors()->count(), 3u);
  EXPECT_EQ(world->findActor(3), nullptr);  // disappeared by the clearing
  frame();
  EXPECT_EQ(g_vRemoved, (std::vector<unsigned long long>{1, 2, 3, 4, 5}));
  EXPECT_EQ(world->getActors()->count(), 0u);
}

TEST_F(WorldRegistry, MonsterFromItsTableRow) {
  worldtest::MonsterRow wolf;
  worldtest::MonsterRow ghost;
  ghost.name = "ghost";
  ghost.race = 0;
  ghost.entityType = 4;  // not a race the client may make
  registerMonsters({wolf, ghost});
  BaseActor* a = world->createEntityByConfig(1, 4, 5);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->getServerRecog(), 1000u);
  EXPECT_EQ(a->getRace(), 1);
  EXPECT_EQ(a->getCharName(), "wolf");
  EXPECT_EQ(a->getMaxHP(), 500);
  EXPECT_EQ(a->getLevel(), 7);
  EXPECT_EQ(a->getDestX(), 4);
  EXPECT_EQ(a->getDestY(), 5);
  EXPECT_EQ(a->getMonsterConfig() != nullptr, true);
  EXPECT_EQ(world->getMonsterCountByID(1), 1);
  EXPECT_EQ(world->createEntityByConfig(1, 6, 6)->getServerRecog(), 1001u);
  QZLogCapture log;
  EXPECT_EQ(world->createEntityByConfig(2, 1, 1), nullptr);
  EXPECT_TRUE(log.contains("", "QZGameWorld::createEntityByConfig race is err : 4"));
  EXPECT_EQ(world->createEntityByConfig(3, 1, 1), nullptr);  // no such row
  EXPECT_EQ(world->createEntityByConfig(0, 1, 1), nullptr);
}

TEST_F(WorldRegistry, LongNamesAreCutToTheRecord) {
  std::string name(65535, 'n');
  qztest::ServerMsg m = appearMsg(77, 10, 3, 3);
  qztest::ServerMsg big(0, 2);
  big.u8(10).u64(77).text(name).u16(3).u16(3).u32(0).u8(0);
  route(big);
  BaseActor* a = world->findActor(77);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->getCharName(), std::string(255, 'n'));
  BaseActor* hero =
      world->createMainActor(1, name.c_str(), 1, 1, CharDescription(), QZActorProperty());
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(hero->getCharName().size(), 255u);
}

TEST_F(WorldRegistry, MainPlayerHasOneHolder) {
  LocalPlayer* hero = makeMainPlayer(1, 3, 3);
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(world->getMainPlayer(), hero);
  EXPECT_EQ(world->getActors()->count(), 0u);  // not among the others
  EXPECT_EQ(world->findActor(1), hero);
  EXPECT_EQ(world->findActorByXY(3, 3), hero);
  const unsigned held = hero->retainCount();
  QZCoreWorld::setMainPlayer(hero);  // again: nothing changes
  EXPECT_EQ(hero->retainCount(), held);
  EXPECT_NE(hero->getParent(), nullptr);
  // A script lets the player go: the world holds nothing of it any more.
  LocalPlayer::setMainPlayer(nullptr);
  EXPECT_EQ(world->getMainPlayer(), nullptr);
  EXPECT_EQ(world->findActor(1), nullptr);
  engine::AutoreleasePool::sharedPool()->clear();
  frame();
}

// A plain actor that runs code in its own tick.
class Meddler : public BaseActor {
 public:
  static std::function<void(Meddler*)> s_onTick;
  static BaseActor* make(unsigned long long qwId) {
    Meddler* a = new Meddler(qwId);
    a->init();
    a->autorelease();
    return a;
  }
  explicit Meddler(unsigned long long qwId) : BaseActor(qwId) {}
  void onTick(uint32_t nNow) override {
    ++ticks;
    BaseActor::onTick(nNow);
    if (s_onTick) s_onTick(this);
  }
  int ticks = 0;
};
std::function<void(Meddler*)> Meddler::s_onTick;

TEST_F(WorldRegistry, TicksThatChangeTheListsDoNotBreakTheWalk) {
  QZGameWorld::setActorMaker(QZGameWorld::kPlainClass, &Meddler::make);
  CharDescription d;
  d.nRace = 10;
  Meddler* first = static_cast<Meddler*>(world->createActor(1, 2, 2, d, true));
  Meddler* second = static_cast<Meddler*>(world->createActor(2, 3, 3, d, true));
  ASSERT_TRUE(first && second);
  Meddler* summoned = nullptr;
  // The first actor's tick clears the map of actors and summons a newcomer.
  Meddler::s_onTick = [&](Meddler* self) {
    if (self != first || summoned != nullptr) return;
    world->clearActors();
    summoned = static_cast<Meddler*>(world->createActor(3, 4, 4, d, true));
    world->addSceneEffect(0, 2, 1, 1, 1, 100, 0);
  };
  frame();
  Meddler::s_onTick = nullptr;
  ASSERT_NE(summoned, nullptr);
  EXPECT_EQ(second->ticks, 0);                 // disappeared before its turn
  EXPECT_EQ(summoned->ticks, 0);               // newcomers tick from the next frame
  EXPECT_EQ(world->getActors()->count(), 2u);  // the two cleared ones leave next frame
  frame();
  EXPECT_EQ(summoned->ticks, 1);
  EXPECT_EQ(world->getActors()->count(), 1u);
}

}  // namespace

namespace {

TEST_F(WorldRegistry, LookupsByNameCellAndCount) {
  qztest::MapSpec spec = qztest::MapSpec::open(40, 30);
  spec.setFlag(2, 2, 1);  // blocked
  loadMap(spec, "blocked");
  LocalPlayer* hero = makeMainPlayer(1, 20, 15);
  ASSERT_NE(hero, nullptr);
  route(
      ServerMsg(0, 2).u8(2).u64(3003).text("smith\\guild").u16(5).u16(5).u32(1).u8(4).u8(1).u8(0));
  playerAppears(2002, 6, 6);
  StandInActor* wolf = appear(1001, 1, 7, 7);
  StandInActor* wolf2 = appear(1002, 1, 8, 8);
  route(appearMsg(1003, 15, 9, 9));  // a plant that blocks its cell
  EXPECT_EQ(world->findNPCByName("smith"), world->findActor(3003));
  EXPECT_EQ(world->findNPCByName("smith\\guild"), nullptr);
  EXPECT_EQ(world->findHumanByName("p2002"), world->findActor(2002));
  EXPECT_EQ(world->findHumanByName("hero"), hero);
  EXPECT_EQ(world->findHumanByName("nobody"), nullptr);
  EXPECT_FALSE(world->getPosMovable(2, 2));
  EXPECT_FALSE(world->getPosMovable(9, 9));
  EXPECT_TRUE(world->getPosMovable(7, 7));
  // Monsters by configuration id and alive enemies.
  wolf->changePropertys([] {
    QZActorProperty p;
    p.id = 4;
    return p;
  }());
  EXPECT_EQ(world->getMonsterCountByID(4), 1);
  wolf->setEnemy(true);
  wolf2->setEnemy(true);
  EXPECT_EQ(world->GetLiveMonsterCount(), 2);
  wolf2->setDied(true);
  EXPECT_EQ(world->GetLiveMonsterCount(), 1);
  engine::Array* all = world->getAllActors();
  EXPECT_EQ(all->count(), world->getActors()->count() + 1);
  EXPECT_EQ(all->lastObject(), hero);
  // A property record by id, the main player by id 0.
  QZActorProperty level;
  level.level = 33;
  world->doPropertyChange(1001, level);
  world->doPropertyChange(0, level);
  world->doPropertyChange(99, level);  // nobody
  EXPECT_EQ(wolf->getLevel(), 33);
  EXPECT_EQ(hero->getLevel(), 33);
}

TEST_F(WorldRegistry, TheByteFormReadsAnAttachedStream) {
  StandInActor* wolf = appear(1001, 1, 7, 7);
  const std::vector<uint8_t> body = ServerMsg(0, 25).u64(1001).u8(5).body();
  EXPECT_EQ(world->onNetMessage(25, reinterpret_cast<const char*>(body.data()), int(body.size())),
            1);
  EXPECT_EQ(wolf->getActionQueueSize(), 1u);
  EXPECT_EQ(world->onNetMessage(25, nullptr, 40), 1);  // no bytes: nothing read
  EXPECT_EQ(world->onNetMessage(13, reinterpret_cast<const char*>(body.data()), -5), 0);
  EXPECT_EQ(wolf->getActionQueueSize(), 1u);
}

}  // namespace

namespace {

TEST_F(WorldRegistry, KnockBacksOfTheActorsReachTheHandlersAndNotTheScripts) {
  StandInActor* wolf = appear(1001, 1, 10, 10);
  ASSERT_NE(wolf, nullptr);
  m_pApp->scriptCalls.clear();
  ASSERT_TRUE(wolf->BeatBack(2, 3, true));
  const std::vector<ActorMessage>& q = worldtest::ActorQueues::action(wolf);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q.back().m_nType, 20009);  // a rapid move along the cells
  EXPECT_EQ(q.back().m_nParam1, 10);
  EXPECT_TRUE(m_pApp->scriptCalls.empty());
}

}  // namespace
