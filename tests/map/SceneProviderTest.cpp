// Scene lookups over real "scene", "npc" and "monster" tables: scenes by id
// and name, NPC and monster placements, teleports on cells, and cross-map
// links, the breadth-first search checked against the literal depth-first
// one on random scene graphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "qzcore/cbp/qzDslData.h"
#include "qzcore/core/qzGameDataProvider.h"
#include "qzgame/map/QZSceneProvider.h"
#include "tests/worldsupport/LiteralLinkSearch.h"
#include "tests/worldsupport/SceneTables.h"
#include "tests/worldsupport/WorldFixture.h"

using worldtest::SceneRecord;
using worldtest::SceneTables;

namespace {

class SceneLookups : public worldtest::WorldFixture {
 protected:
  static double id(DSLData* s) { return s != nullptr ? s->getNumber("scenceid") : -999; }
  static SceneRecord scene(double id, const std::string& name,
                           std::vector<worldtest::SceneTeleport> tele = {}) {
    return SceneRecord::make(id, name, std::move(tele));
  }
  void expectPoint(engine::Point p, float x, float y) {
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.y, y);
  }
};

TEST_F(SceneLookups, ScenesByIdAndName) {
  SceneTables t;
  t.scenes = {scene(0, "zero"), scene(1, "one"), scene(7, "seven"), scene(3, "three")};
  t.scenes[1].sceneType = 4;
  t.registerIn(m_Dir);
  // At its own index, found without a scan; stored elsewhere, by the scan.
  EXPECT_EQ(QZSceneProvider::getSceneById(1), QZSceneProvider::getScenes()->getObjectByIndex(1));
  EXPECT_EQ(id(QZSceneProvider::getSceneById(7)), 7);
  EXPECT_EQ(id(QZSceneProvider::getSceneById(3)), 3);
  EXPECT_EQ(QZSceneProvider::getSceneById(2), nullptr);
  EXPECT_EQ(QZSceneProvider::getSceneById(-1), nullptr);
  EXPECT_EQ(id(QZSceneProvider::getSceneByName("seven")), 7);
  EXPECT_EQ(QZSceneProvider::getSceneByName("Seven"), nullptr);
  EXPECT_EQ(QZSceneProvider::getSceneByName(nullptr), nullptr);
  EXPECT_EQ(QZSceneProvider::getSceneById(1)->getNumber("sceneType"), 4);
}

TEST_F(SceneLookups, WithoutTablesEverythingIsNotFound) {
  EXPECT_EQ(QZSceneProvider::getScenes(), nullptr);
  EXPECT_EQ(QZSceneProvider::getSceneById(0), nullptr);
  EXPECT_EQ(QZSceneProvider::getNPCByName("x"), nullptr);
  expectPoint(QZSceneProvider::getPosOfEnvirElementIn("x", "y"), -1, -1);
  EXPECT_FALSE(QZSceneProvider::getTeleportByXY("y", 0, 0));
}

TEST_F(SceneLookups, NpcAndMonsterPlacements) {
  SceneTables t;
  SceneRecord town = scene(0, "town");
  town.npc = {{5, 12, 13}, {7, 30, 31}};
  town.refresh = {{900, 10, 20, 40, 0}, {901, 11, 0, 6, 9}};
  SceneRecord field = scene(1, "field");
  field.npc = {{8, 2, 3}};
  t.scenes = {town, field};
  // Two NPC rows named "smith": the first is not placed in town.
  t.npcs = {{"guard", 4}, {"smith", 8}, {"smith", 7}, {"wolf", 99}};
  t.monsters = {{"boar", 900}, {"wolf", 901}, {"ghost", 902}};
  t.registerIn(m_Dir);
  EXPECT_EQ(QZSceneProvider::getNPCByName("smith")->getNumber("id"), 8);
  EXPECT_EQ(QZSceneProvider::getMonsterElement("wolf")->getNumber("entityid"), 901);
  EXPECT_EQ(QZSceneProvider::getMonsterElement("smith"), nullptr);
  expectPoint(QZSceneProvider::getPosOfEnvirElementIn("smith", "town"), 30, 31);
  expectPoint(QZSceneProvider::getPosOfEnvirElementIn("smith", "field"), 2, 3);
  // Mid-area, and mapx1 itself when mapx2 is 0 (y likewise).
  expectPoint(QZSceneProvider::getPosOfEnvirElementIn("boar", "town"), 15, 40);
  // An NPC row named like a monster but not placed falls back to it.
  expectPoint(QZSceneProvider::getPosOfEnvirElementIn("wolf", "town"), 11, 7);
  expectPoint(QZSceneProvider::getPosOfEnvirElementIn("guard", "town"), -1, -1);
  expectPoint(QZSceneProvider::getPosOfEnvirElementIn("ghost", "town"), -1, -1);
  expectPoint(QZSceneProvider::getPosOfEnvirElementIn("boar", "nowhere"), -1, -1);
}

TEST_F(SceneLookups, TeleportOnACell) {
  SceneTables t;
  t.scenes = {scene(0, "town", {{10, 12, 1}, {3, 4, 2}})};
  t.registerIn(m_Dir);
  EXPECT_TRUE(QZSceneProvider::getTeleportByXY("town", 10, 12));
  EXPECT_TRUE(QZSceneProvider::getTeleportByXY("town", 3, 4));
  EXPECT_FALSE(QZSceneProvider::getTeleportByXY("town", 12, 10));
  EXPECT_FALSE(QZSceneProvider::getTeleportByXY("field", 10, 12));
}

TEST_F(SceneLookups, CrossMapLinks) {
  SceneTables t;
  // 0 -> {1 via (1,1), 3 via (2,2)}; 1 -> 2; 3 -> 2 directly, second.
  t.scenes = {
      scene(0, "a", {{1, 1, 1}, {2, 2, 3}, {5, 5, 9}}),
      scene(1, "b", {{6, 6, 4}}),
      scene(2, "c", {{0, 0, 0}}),
      scene(3, "d", {{4, 4, 4}, {7, 7, 2}}),
      scene(4, "e", {{8, 8, 2}}),
      scene(5, "island"),
      scene(6, "dead", {}),
  };
  t.scenes[5].hasTeleport = false;
  t.registerIn(m_Dir);
  DSLData* a = QZSceneProvider::getSceneById(0);
  DSLData* c = QZSceneProvider::getSceneById(2);
  DSLData* d = QZSceneProvider::getSceneById(3);
  // a -> c: over b takes 3 hops (b, e, c), over d 2 (d, c): d's teleport.
  expectPoint(QZSceneProvider::findLinkPos(a, c), 2, 2);
  std::vector<int> visited = {42};
  int hops = 0;
  DSLData* tele = QZSceneProvider::findNearestLinkPosInEnvir(a, c, visited, hops);
  ASSERT_NE(tele, nullptr);
  EXPECT_EQ(tele->getNumber("posx"), 2);
  EXPECT_EQ(hops, 2);
  EXPECT_EQ(visited, std::vector<int>{42});
  // d -> c: the direct teleport wins although it comes second.
  expectPoint(QZSceneProvider::findLinkPos(d, c), 7, 7);
  // a -> e: one hop more over b (b, e) or over d (d, e): both 2, the first.
  expectPoint(QZSceneProvider::findLinkPos(a, QZSceneProvider::getSceneById(4)), 1, 1);
  // Unreachable and teleport-less scenes.
  expectPoint(QZSceneProvider::findLinkPos(a, QZSceneProvider::getSceneById(5)), -1, -1);
  expectPoint(QZSceneProvider::findLinkPos(QZSceneProvider::getSceneById(5), a), -1, -1);
  expectPoint(QZSceneProvider::findLinkPos(c, QZSceneProvider::getSceneById(1)), 0, 0);
  // Visited scenes are not passed through.
  visited = {3};
  tele = QZSceneProvider::findNearestLinkPosInEnvir(a, c, visited, hops);
  ASSERT_NE(tele, nullptr);
  EXPECT_EQ(tele->getNumber("posx"), 1);
  EXPECT_EQ(hops, 3);
  // The same scene twice is raised as the GBK text.
  try {
    QZSceneProvider::findLinkPos(a, a);
    ADD_FAILURE() << "no throw";
  } catch (const char* text) {
    EXPECT_STREQ(text, QZSceneProvider::kSameSceneText);
    EXPECT_STREQ(text,
                 "\xCD\xAC\xD2\xBB\xB5\xD8\xCD\xBC\xD6\xD0\xB2\xBB\xB4\xE6\xD4\xDA\xC1\xAC\xBD"
                 "\xD3\xB5\xC4\xB8\xC5\xC4\xEE\xA3\xA1");
  }
}

TEST_F(SceneLookups, BreadthFirstEqualsTheLiteralSearchOnRandomGraphs) {
  std::mt19937 rng(135);
  int compared = 0;
  for (int round = 0; round < 60; ++round) {
    SceneTables t;
    int n = 2 + int(rng() % 6);
    std::vector<int> ids(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) ids[size_t(i)] = i;
    std::shuffle(ids.begin(), ids.end(), rng);  // some found by the scan
    for (int i = 0; i < n; ++i) {
      SceneRecord r = scene(ids[size_t(i)], "s" + std::to_string(i));
      r.hasTeleport = rng() % 8 != 0;
      for (int k = int(rng() % 5); k > 0; --k)
        r.teleports.push_back({double(k), double(i), double(rng() % (n + 1)), 1});
      t.scenes.push_back(r);
    }
    QZGameDataProvider::destroyInstance();
    t.registerIn(m_Dir, "r" + std::to_string(round) + "/");
    DSLData* scenes = QZSceneProvider::getScenes();
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        if (i == j) continue;
        DSLData* from = scenes->getObjectByIndex(i);
        DSLData* to = scenes->getObjectByIndex(j);
        std::vector<int> v1, v2;
        int h1 = -1, h2 = -1;
        DSLData* a = QZSceneProvider::findNearestLinkPosInEnvir(from, to, v1, h1);
        DSLData* b = from->getArrayData("teleport")->isValid()
                         ? worldtest::literalLinkSearch(from, to, v2, h2)
                         : (h2 = 0, nullptr);
        EXPECT_EQ(a, b) << round << ": " << i << " -> " << j;
        EXPECT_EQ(h1, h2) << round << ": " << i << " -> " << j;
        compared += b != nullptr;
      }
  }
  EXPECT_GT(compared, 100);
}

}  // namespace
