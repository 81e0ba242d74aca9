// The registry's actor index against walks of its list: seeded random
// worlds where actors appear (again under a known id too), walk, are
// placed, transported, die, leave and are cleared by a map change, while
// the main player moves among them; after every step each lookup (by id,
// by cell, passability, windows, the enemy search's boxes) answers as the
// walk does, also with cells far apart. The tick's removal of many actors
// at once keeps the others in their order. An actor added to the list past
// the registry (a script adding to the list it was given) is found by the
// next lookup; one taken out past it stays valid until the next tick.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/engine/Array.h"
#include "platform/engine/AutoreleasePool.h"
#include "qzgame/player/LocalPlayer.h"
#include "tests/world/WorldTest.h"
#include "tests/worldsupport/RegistryWalk.h"

using qztest::ServerMsg;

namespace {

class ActorIndex : public worldtest::WorldTest {
 protected:
  unsigned long long anyId(std::mt19937& rng) { return 100 + rng() % 40; }
  // Cells of the map and, now and then, one past its edge; with m_bFar,
  // also cells far past it, up to the last one (65535), which the index's
  // grid of cells cannot all take in.
  int anyCell(std::mt19937& rng, int nSize) {
    static const int kFar[] = {64, 200, 1000, 4095, 60000, 65535};
    if (m_bFar && rng() % 3 == 0) return kFar[rng() % 6] - int(rng() % 2);
    return int(rng() % unsigned(nSize + 2));
  }
  // Seeded random worlds, every lookup checked after every step.
  void checkRandomWorlds(unsigned nSeeds) {
    for (unsigned seed = 1; seed <= nSeeds; ++seed) {
      std::mt19937 rng(seed);
      if (seed % 3 != 0) makeMainPlayer(1, 20, 15);
      for (int i = 0; i < 300; ++i) {
        step(rng);
        const std::string diff = worldtest::indexDisagreement(world);
        ASSERT_EQ(diff, "") << "seed " << seed << ", step " << i;
      }
      world->clearActors();
      QZCoreWorld::setMainPlayer(nullptr);
      frame(25);
      ASSERT_EQ(world->getActors()->count(), 0u);
      ASSERT_EQ(world->getActorIndex().size(), 0u);
    }
  }
  bool m_bFar = false;

  void step(std::mt19937& rng) {
    const unsigned long long id = anyId(rng);
    const int x = anyCell(rng, 40), y = anyCell(rng, 30);
    switch (rng() % 12) {
      case 0:
      case 1: {
        // Monsters, blocking plants (race 15), plain actors and NPCs.
        static const int kRaces[] = {1, 4, 15, 10, 2, 1};
        route(appearMsg(id, kRaces[rng() % 6], x, y).u8(0).u8(0));
        break;
      }
      case 2: {
        ServerMsg m(0, 4);
        m.u64(id).text("p").u8(rng() % 2).u16(uint16_t(x)).u16(uint16_t(y));
        route(m);
        break;
      }
      case 3:
        if (BaseActor* a = world->findActor(id))
          route(ServerMsg(0, 9)
                    .u64(id)
                    .u16(uint16_t(a->getDestX() + 1))
                    .u16(uint16_t(a->getDestY()))
                    .u8(2));
        break;
      case 4:
        route(ServerMsg(0, 56).u64(id).u16(uint16_t(x)).u16(uint16_t(y)).u8(3));
        break;
      case 5:
        route(ServerMsg(0, 14).u64(id).u16(uint16_t(x)).u16(uint16_t(y)).u8(1));
        break;
      case 6:
        route(ServerMsg(0, 5).u64(id));
        break;
      case 7:
        route(ServerMsg(0, 35).u64(id).u64(0).i32(0));
        break;
      case 8:
        // A move the skill results make directly.
        if (world->getActors()->count() > 0) {
          engine::Array* pList = world->getActors();
          static_cast<BaseActor*>(pList->objectAtIndex(rng() % pList->count()))
              ->setDestXY(uint16_t(x), uint16_t(y));
        }
        break;
      case 9:
        if (BaseActor* pMain = QZCoreWorld::getMainPlayer()) pMain->setCurrentXY(x, y);
        break;
      case 10:
        if (rng() % 8 == 0) world->clearActors();
        break;
      default:
        frame(25 + rng() % 400);
        break;
    }
  }
};

TEST_F(ActorIndex, LookupsAnswerAsTheListWalkOverRandomWorlds) {
  checkRandomWorlds(12);
}

// Cells far apart: the grid of first actors grows to take them in while
// it can, the cells past it answer from the cell table, and actors move
// between the two.
TEST_F(ActorIndex, LookupsAnswerAsTheListWalkWithCellsFarApart) {
  m_bFar = true;
  checkRandomWorlds(8);
}

TEST_F(ActorIndex, ManyRemovalsInOneTickKeepTheOthersInOrder) {
  std::vector<BaseActor*> kept;
  for (int i = 0; i < 40; ++i) {
    // Every actor on one of four cells: the cell lists hold many.
    BaseActor* a = appear(100 + i, 1, 5 + i % 4, 5);
    ASSERT_NE(a, nullptr);
    if (i % 3 == 0)
      a->disappear();
    else
      kept.push_back(a);
  }
  frame(25);
  EXPECT_EQ(worldtest::listOf(world), kept);
  EXPECT_EQ(worldtest::indexDisagreement(world), "");
  EXPECT_EQ(world->findActorByXY(5, 5), kept[2]);  // id 104: the first left on (5, 5)
  EXPECT_EQ(world->findActor(100), nullptr);
  EXPECT_EQ(world->findActor(101), kept[0]);
}

TEST_F(ActorIndex, AnIdBackWhileItsDisappearedActorWaitsFindsTheNewcomer) {
  BaseActor* old = appear(100, 1, 5, 5);
  old->disappear();
  BaseActor* again = appear(100, 1, 6, 5);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, old);
  EXPECT_EQ(world->findActor(100), again);
  EXPECT_EQ(world->findActorByXY(5, 5), old);  // disappeared ones still stand there
  EXPECT_EQ(worldtest::indexDisagreement(world), "");
  frame(25);
  EXPECT_EQ(world->findActorByXY(5, 5), nullptr);
  EXPECT_EQ(world->findActor(100), again);
}

TEST_F(ActorIndex, AnActorAddedToTheListDirectlyIsFoundByTheLookups) {
  appear(100, 1, 5, 5);
  BaseActor* stray = BaseActor::createActor(555);
  ASSERT_NE(stray, nullptr);
  world->getActors()->addObject(stray);  // as a script's getActorList():addObject
  stray->setDestXY(12, 12);
  EXPECT_EQ(world->findActor(555), stray);
  EXPECT_EQ(world->findActorByXY(12, 12), stray);
  EXPECT_EQ(worldtest::indexDisagreement(world), "");
}

// A script that takes an actor out of the list and off the map past the
// registry leaves the index holding it: a lookup before the index is built
// again reads a live actor, and from the next tick on nothing is there.
TEST_F(ActorIndex, AnActorTakenOutOfTheListDirectlyStaysValidUntilTheNextTick) {
  BaseActor* kept = appear(100, 1, 5, 5);
  BaseActor* taken = appear(101, 1, 7, 7);
  ASSERT_NE(taken, nullptr);
  engine::AutoreleasePool::sharedPool()->clear();  // held by the list, the map and the index
  taken->removeFromParent();
  world->getActors()->removeObject(taken);  // as a script's getActorList():removeObject
  for (BaseActor* got : {world->findActorByXY(7, 7), world->findActor(101)})
    EXPECT_TRUE(got == nullptr || got->getServerRecog() == 101u);
  frame(25);
  EXPECT_EQ(world->findActorByXY(7, 7), nullptr);
  EXPECT_EQ(world->findActor(101), nullptr);
  EXPECT_EQ(world->findActor(100), kept);
  EXPECT_EQ(worldtest::indexDisagreement(world), "");
}

}  // namespace
