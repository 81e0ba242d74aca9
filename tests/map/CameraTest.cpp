// The camera and the scene map on the stepped world clock: glides by steps
// and to a cell, shakes within their amplitude back to 0, showMap with a
// real Lua handler of data event 20 and core event 3 on the real bus, map
// file names that would be paths, the scene type and the cell size reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/Sprite.h"
#include "qzcore/core/qzEventDispatcher.h"
#include "qzcore/core/qzMathUtils.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/map/QZSceneProvider.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MapWriter.h"
#include "tests/worldsupport/SceneTables.h"
#include "tests/worldsupport/WorldFixture.h"

using qztest::MapSpec;

namespace {

std::vector<std::string> s_loads;
void onNeedLoad(const EVENT* e, void*) {
  std::string args;
  for (const std::string& a : e->m_vArgs) args += (args.empty() ? "" : ",") + a;
  s_loads.push_back(args);
}

class Camera : public worldtest::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    MapSpec spec = MapSpec::open(60, 60);
    loadMap(spec);
    map()->setDisplaySize(320, 240);
    map()->setCurrentPosition(10, 10);
  }
  GameMap* map() { return GameMap::shareInstance(); }
  void run(uint32_t ms, uint32_t step = 20) {
    stepWorld(ms, step, [&](uint32_t now) { map()->tick(now); });
  }
  float rootX() { return map()->getMapLayerRoot()->getPositionX(); }
};

TEST_F(Camera, GlideByStepsLandsOnTheTarget) {
  float x0 = rootX();
  map()->moveBy(2, 3, 300);
  EXPECT_TRUE(map()->isMoving());
  run(150, 10);
  EXPECT_NEAR(rootX(), x0 - 1.5f * 32, 1e-3);
  EXPECT_EQ(map()->getCurrentX(), 10);
  // No second glide while one runs.
  map()->moveBy(4, 1, 100);
  run(150, 10);
  EXPECT_FALSE(map()->isMoving());
  EXPECT_EQ(map()->getCurrentX(), 13);
  EXPECT_EQ(map()->getCurrentY(), 10);
  EXPECT_EQ(rootX(), x0 - 3 * 32);
  // 0 or more than 3 steps, and leaving the grid, start nothing.
  map()->moveBy(2, 0, 100);
  map()->moveBy(2, 4, 100);
  map()->setCurrentPosition(1, 10);
  map()->moveBy(6, 2, 100);
  EXPECT_FALSE(map()->isMoving());
  map()->moveTo(5, 12, 200);
  run(200);
  EXPECT_EQ(map()->getCurrentX(), 5);
  EXPECT_EQ(map()->getCurrentY(), 12);
}

TEST_F(Camera, PositionRequestsDuringAGlideEndIt) {
  map()->moveTo(20, 10, 1000);
  run(100);
  map()->setCurrentPosition(40, 40);  // ends the glide on its target
  EXPECT_FALSE(map()->isMoving());
  EXPECT_EQ(map()->getCurrentX(), 20);
  map()->moveTo(25, 10, 1000);
  map()->stopMove();
  EXPECT_EQ(map()->getCurrentX(), 25);
  map()->moveTo(60, 10, 100);  // outside
  map()->moveTo(30, 10, 0);    // no duration: lands on the next tick
  EXPECT_TRUE(map()->isMoving());
  run(20);
  EXPECT_EQ(map()->getCurrentX(), 30);
}

TEST_F(Camera, ShakeStaysWithinItsAmplitudeAndReturnsToZero) {
  float x0 = rootX(), y0 = map()->getMapLayerRoot()->getPositionY();
  struct Case {
    int ax, ay, wantAx, wantAy;
  };
  for (Case c : {Case{0, 0, 1, 1}, Case{10, 6, 10, 6}, Case{-10, -6, 10, 6}}) {
    map()->shake(c.ax, c.ay, 500);
    EXPECT_TRUE(map()->isShaking());
    int lastX = 0, moves = 0;
    stepWorld(480, 20, [&](uint32_t now) {
      map()->tick(now);
      int ox = map()->getLayersOffsetX(), oy = map()->getLayersOffsetY();
      // A draw equal to the last offset is moved by -6 .. +4.
      EXPECT_GE(ox, -(c.wantAx / 2) - 6);
      EXPECT_LE(ox, c.wantAx - c.wantAx / 2 + 4);
      EXPECT_GE(oy, -(c.wantAy / 2) - 6);
      EXPECT_LE(oy, c.wantAy - c.wantAy / 2 + 4);
      EXPECT_EQ(rootX(), x0 + ox);
      moves += ox != lastX;
      lastX = ox;
    });
    EXPECT_GT(moves, 10);
    run(40);
    EXPECT_FALSE(map()->isShaking());
    EXPECT_EQ(map()->getLayersOffsetX(), 0);
    EXPECT_EQ(map()->getLayersOffsetY(), 0);
    EXPECT_EQ(rootX(), x0);
    EXPECT_EQ(map()->getMapLayerRoot()->getPositionY(), y0);
  }
  map()->shake(INT32_MIN, INT32_MAX, 100);  // no overflow
  run(120);
  EXPECT_FALSE(map()->isShaking());
  map()->shake(8, 8, 1000);
  run(100);
  map()->stopShake();
  EXPECT_EQ(map()->getLayersOffsetX(), 0);
  EXPECT_EQ(rootX(), x0);
  map()->zoom(2, 1, 100);
  EXPECT_EQ(map()->getTime(), m_pApp->getWorldTime());
}

class SceneMap : public worldtest::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    s_loads.clear();
    QZSingleton<QZEventDispatcher>::get_instance().registerEventHandler(QZ_MAP_NEED_LOAD,
                                                                        &onNeedLoad, nullptr);
    worldtest::SceneTables t;
    t.scenes = {worldtest::SceneRecord::make(0, "start"), worldtest::SceneRecord::make(1, "town"),
                worldtest::SceneRecord::make(5, "cave")};
    t.scenes[0].sceneType = 9;
    t.scenes[1].sceneType = 2;
    t.scenes[2].sceneType = 3;
    t.registerIn(m_Dir);
    recordDataEvents();
  }
  void TearDown() override {
    QZSingleton<QZEventDispatcher>::get_instance().unregisterEventHandler(QZ_MAP_NEED_LOAD,
                                                                          &onNeedLoad, nullptr);
    WorldFixture::TearDown();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) m_pApp->frame(25);
  }
  GameMap* map() { return GameMap::shareInstance(); }
};

TEST_F(SceneMap, ShowMapAsksForALoadOnceAndTellsTheScripts) {
  EXPECT_TRUE(map()->isLoadingMap());
  map()->showMap(1, "town", "Town", 12, 34, 0);
  frames(6);
  EXPECT_EQ(s_loads, std::vector<std::string>({"12,34"}));
  EXPECT_EQ(dataEvents(), "20:true");
  EXPECT_STREQ(map()->getMapFile(), "town");
  EXPECT_EQ(map()->getMapName(), "Town");
  EXPECT_EQ(map()->getSceneId(), 1);
  EXPECT_EQ(map()->getSceneType(), 2);
  // The game scene loads the map and clears the flag.
  map()->setSceneConfig(QZSceneProvider::getSceneById(1));
  loadMap(MapSpec::open(20, 20), "town");
  map()->setLoadingMap(false);
  // The same file again: no load, the scripts hear that the map is ready.
  map()->showMap(1, "town", "Town", 1, 2, 0);
  frames(6);
  EXPECT_EQ(s_loads.size(), 1u);
  EXPECT_EQ(dataEvents(), "20:true,20:false,20:false");
  // An unknown scene id takes entry 0's type; a stored scene, its own.
  map()->showMap(77, "town", "", 0, 0, 0);
  EXPECT_EQ(map()->getSceneType(), 9);
  map()->showMap(5, "cave", "", 0, 0, 0);
  EXPECT_EQ(map()->getSceneType(), 3);
  frames(6);
  EXPECT_EQ(s_loads.size(), 2u);
}

TEST_F(SceneMap, NamesThatWouldBePathsAreRefused) {
  QZLogCapture log;
  for (const char* bad : {"../secret", "a/b", "a\\b", "..", "x..y"}) {
    map()->showMap(1, bad, "", 0, 0, 0);
    EXPECT_TRUE(log.contains("", std::string("GameMap::showMap refused map file name ") + bad));
  }
  frames(6);
  EXPECT_TRUE(s_loads.empty());
  EXPECT_STREQ(map()->getMapFile(), "");
  EXPECT_EQ(dataEvents(), "");
}

TEST_F(SceneMap, LongNamesAreComparedAsStored) {
  std::string name63(63, 'm'), name70(70, 'n');
  map()->showMap(1, name63.c_str(), "", 0, 0, 0);
  EXPECT_EQ(std::string(map()->getMapFile()), name63);
  map()->showMap(1, name70.c_str(), "", 0, 0, 0);
  EXPECT_EQ(std::string(map()->getMapFile()), name70.substr(0, 63));
  map()->showMap(1, name70.c_str(), "", 0, 0, 0);  // the same after the cut
  frames(8);
  EXPECT_EQ(s_loads.size(), 2u);
}

TEST_F(SceneMap, CellSizeReaderWhileTheMapExists) {
  EXPECT_EQ(QZMathUtils::calcDirection(0, 0, 1, 3), 4);  // no scene map: 1 x 1 cells
  GameMap::shareInstance();                              // none loaded: 1 x 1 as well
  EXPECT_EQ(QZMathUtils::calcDirection(0, 0, 1, 3), 4);
  MapSpec spec = MapSpec::open(10, 10);
  spec.cellWidth = 64;
  spec.cellHeight = 32;
  loadMap(spec);
  EXPECT_EQ(QZMathUtils::calcDirection(0, 0, 1, 3), 3);
  GameMap::freeShareInstance();
  EXPECT_EQ(QZMathUtils::calcDirection(0, 0, 1, 3), 4);
}

}  // namespace
