// Burning cells in the real world registry: a fire lit under the local
// player by a monster hurts at once and then on its interval, goes out at its
// expiry or with its master, spares the master's own side, hurts an actor
// knocked onto it and the local player stepping onto it in local logic, and
// refuses blocked and burning cells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Array.h"
#include "qzgame/actor/QZActorProperty.h"
#include "qzgame/world/QZFire.h"
#include "tests/world/WorldTest.h"
#include "tests/worldsupport/FramePackages.h"

namespace {

class Fires : public worldtest::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    std::vector<std::string> rows(30, std::string(40, '.'));
    rows[5][5] = '#';
    loadMap(qztest::MapSpec::fromPicture(rows));
    worldtest::writeFrames(m_Dir, "otherentity", 7, 2, false);
    worldtest::registerPackage("otherentity", false);
    registerMonsters({worldtest::MonsterRow()});
    master = world->createEntityByConfig(1, 10, 10);
    ASSERT_NE(master, nullptr);
    master->setMinMagicAtta(100);
    master->setMaxMagicAtta(100);
    master->setHitrate(100);
    master->setMagicHitRate(1.0f);
    hero = makeMainPlayer(7, 12, 10);
    ASSERT_NE(hero, nullptr);
    QZActorProperty prop;
    prop.curHp = prop.maxHp = 100000;
    world->doPropertyChange(0, prop);
  }
  void TearDown() override {
    worldtest::unregisterPackage("otherentity");
    WorldTest::TearDown();
  }
  QZFire* light(int x, int y, uint32_t nLifetime) {
    return QZFire::CreateFire(x, y, master, 7, nLifetime, 10000, 50, 3000);
  }
  // World frames of 25 ms for ms; the hero's HP after each.
  std::vector<int> burn(uint32_t ms) {
    std::vector<int> hp;
    for (uint32_t t = 0; t < ms; t += 25) {
      frame(25);
      hp.push_back(hero->getHP());
    }
    return hp;
  }
  static std::vector<int> drops(int start, const std::vector<int>& hp) {
    std::vector<int> d;
    for (int h : hp) {
      if (h != start) d.push_back(start - h);
      start = h;
    }
    return d;
  }

  BaseActor* master = nullptr;
  LocalPlayer* hero = nullptr;
};

TEST_F(Fires, BurnsOnItsIntervalUntilItExpires) {
  QZFire* fire = light(12, 10, 10000);
  ASSERT_NE(fire, nullptr);
  EXPECT_EQ(world->getFireByXY(12, 10), fire);
  EXPECT_EQ(fire->GetMasterPtr(), master);
  EXPECT_EQ(light(12, 10, 5000), nullptr);  // already burning
  EXPECT_EQ(light(5, 5, 5000), nullptr);    // blocked

  const int start = hero->getHP();
  std::vector<int> hp = burn(11000);
  // At once, then at 3000, 6000 and 9000 ms; out at 10000 ms.
  std::vector<int> d = drops(start, hp);
  ASSERT_EQ(d.size(), 4u);
  EXPECT_GT(d[0], 0);
  for (int x : d) EXPECT_EQ(x, d[0]);
  EXPECT_EQ(world->getFires()->count(), 0u);
  EXPECT_EQ(world->getFireByXY(12, 10), nullptr);
  EXPECT_NE(light(12, 10, 1000), nullptr);  // the cell can burn again
}

TEST_F(Fires, GoesOutWithItsMasterAndSparesItsSide) {
  appear(30, 13, 14, 10);  // a server monster on the master's side
  BaseActor* ally = world->findActor(30);
  ASSERT_NE(ally, nullptr);
  const int allyHp = ally->getHP();
  ASSERT_NE(light(14, 10, 20000), nullptr);
  ASSERT_NE(light(12, 10, 20000), nullptr);
  const int start = hero->getHP();
  burn(4000);
  EXPECT_EQ(ally->getHP(), allyHp);
  EXPECT_EQ(drops(start, {hero->getHP()}).size(), 1u);

  master->die();
  const int hpAtDeath = hero->getHP();
  burn(4000);
  EXPECT_EQ(hero->getHP(), hpAtDeath);
  EXPECT_EQ(world->getFires()->count(), 0u);
}

TEST_F(Fires, HurtsAnActorKnockedOntoIt) {
  ASSERT_NE(light(13, 10, 20000), nullptr);
  frame(25);  // the first interval damage finds no one
  const int start = hero->getHP();
  ASSERT_TRUE(hero->BeatBack(2, 1, true));  // east, onto the fire
  EXPECT_LT(hero->getHP(), start);
}

TEST_F(Fires, HurtsTheLocalPlayerSteppingOntoItInLocalLogic) {
  hero->setLocalLogic(true);
  ASSERT_NE(light(13, 10, 20000), nullptr);
  frame(25);  // the first interval damage finds no one
  const int start = hero->getHP();
  // A step east, as the control loop plays it: it hurts as it starts, long
  // before the fire's next interval.
  ASSERT_EQ(hero->doMove(1, 2), 1);
  ASSERT_EQ(hero->getMoveAction().targetX, 13);
  hero->doNextAction();
  EXPECT_EQ(hero->getDestX(), 13);
  EXPECT_LT(hero->getHP(), start);
}

TEST(FireRaces, OnlyTheVictimRacesTakeIntervalDamage) {
  const struct {
    int race;
    bool victim;
  } cases[] = {{0, true},   {1, true},   {2, false},  {4, true},    {13, true},
               {14, true},  {16, true},  {18, true},  {20, true},   {3, false},
               {21, false}, {31, false}, {-1, false}, {1000, false}};
  for (const auto& c : cases) EXPECT_EQ(QZFire::isVictimRace(c.race), c.victim) << c.race;
}

}  // namespace
