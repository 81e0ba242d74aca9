// The map display on the headless GL view: real JPEG tiles of the package
// "map" through the tile loader, laid out around the view cell and checked
// by their pixels; a 20-cell glide lays tiles ahead and drops those behind;
// the layer root clamps at the map's edges; the geometry of the display;
// conversions that never divide by a zero cell size or scale.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Array.h"
#include "platform/engine/Director.h"
#include "platform/render/Image.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"
#include "qzcore/loader/QZMapResLoader.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/map/MapDisplayObject.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MapWriter.h"
#include "tests/worldsupport/WorldFixture.h"

using qztest::MapSpec;

namespace {

const int kView = 320, kViewH = 240;
const rendertest::RGBA kPalette[6] = {{230, 30, 30, 255},  {30, 200, 40, 255},
                                      {40, 60, 230, 255},  {230, 220, 40, 255},
                                      {30, 210, 220, 255}, {220, 40, 210, 255}};

class MapDisplay : public worldtest::WorldFixture {
 protected:
  void SetUp() override {
    rendertest::useView(kView, kViewH);
    // The visible size the scene map lays out for.
    engine::Director::sharedDirector()->setWinSize(engine::Size(kView, kViewH));
    WorldFixture::SetUp();
  }
  GameMap* map() { return GameMap::shareInstance(); }
  static rendertest::RGBA colourOfBlock(int bx, int by) { return kPalette[(bx + 2 * by) % 6]; }
  // A 40 x 30 map of 32 x 32 cells in blocks of 4 x 4, each block one solid
  // JPEG tile (128 x 128) of tile set 3, the block's number its image.
  void loadTiledMap(int w = 40, int h = 30) {
    MapSpec spec = MapSpec::open(w, h);
    spec.fileId = 3;
    spec.tileHBlock = spec.tileVBlock = 4;
    std::vector<int16_t> tiles = spec.blockTiles();
    int across = (w + 3) / 4;
    for (int by = 0; by * 4 < h; ++by)
      for (int bx = 0; bx < across; ++bx) writeTile(3, by * across + bx, colourOfBlock(bx, by));
    m_pLoader = new QZMapResLoader("map", emLoadSync);
    map()->setResourceLoader(m_pLoader);
    loadMap(spec);
  }
  void writeTile(int set, int index, rendertest::RGBA c) {
    std::vector<uint8_t> px(128 * 128 * 3);
    for (size_t i = 0; i < px.size(); i += 3) {
      px[i] = uint8_t(c.r);
      px[i + 1] = uint8_t(c.g);
      px[i + 2] = uint8_t(c.b);
    }
    engine::Image* img = new engine::Image();
    ASSERT_TRUE(img->initWithRawData(px.data(), int(px.size()), 128, 128, false, false));
    char name[64];
    snprintf(name, sizeof(name), "map/%d/%05d.jpg", set, set * 100000 + index - set * 100000);
    std::string path = m_Dir.write(name, "");
    ASSERT_TRUE(img->saveToFile(path.c_str()));
    img->release();
  }
  void TearDown() override {
    GameMap::freeShareInstance();
    if (m_pLoader) m_pLoader->release();
    WorldFixture::TearDown();
    engine::Director::sharedDirector()->setWinSize(engine::Size(960, 640));
  }
  // The block-origin cells whose tiles are shown.
  std::set<std::pair<int, int>> shownBlocks() {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < map()->getMapHeight(); ++y)
      for (int x = 0; x < map()->getMapWidth(); ++x)
        if (map()->cellAt(x, y)->bkImg != nullptr) out.insert({x, y});
    return out;
  }
  std::set<std::pair<int, int>> rangeBlocks(int vx, int vy) {
    int x0, y0, x1, y1;
    map()->calcMapContentRange(vx, vy, x0, y0, x1, y1);
    std::set<std::pair<int, int>> out;
    for (int y = y0; y <= y1; y += 4)
      for (int x = x0; x <= x1; x += 4) out.insert({x, y});
    return out;
  }
  // The colour the map shows at a screen pixel, from the root's position.
  rendertest::RGBA expectedAt(int sx, int sy) {
    engine::Point root = map()->getMapLayerRoot()->getPosition();
    int mx = int(sx + 0.5f - root.x), my = int(sy + 0.5f - root.y);
    int cx = mx / 32, cy = map()->getMapHeight() - 1 - my / 32;
    return colourOfBlock(cx / 4, cy / 4);
  }
  void draw() {
    engine::Node* root = map()->getMapLayerRoot();
    rendertest::drawNode(root);
  }
  QZMapResLoader* m_pLoader = nullptr;
};

TEST_F(MapDisplay, TilesOfTheContentRangeAreDrawnWhereThePixelsSay) {
  loadTiledMap();
  EXPECT_EQ(map()->getDisplayWidth(), kView);
  EXPECT_EQ(map()->getDisplayHeight(), kViewH);
  map()->setCurrentPosition(18, 14);
  EXPECT_EQ(map()->getCurrentX(), 18);
  EXPECT_EQ(shownBlocks(), rangeBlocks(18, 14));
  EXPECT_EQ(map()->getGoundDisplayObjectCount(), int(rangeBlocks(18, 14).size()));
  // Each shown tile sits at its block's top-left corner.
  const MapCell* c = map()->cellAt(16, 12);
  ASSERT_NE(c->bkImg, nullptr);
  EXPECT_EQ(c->bkImg->getPositionX(), 16 * 32);
  EXPECT_EQ(c->bkImg->getPositionY(), (30 - 12) * 32);
  draw();
  int checked = 0;
  for (int sy = 8; sy < kViewH; sy += 40)
    for (int sx = 8; sx < kView; sx += 40) {
      // Away from block edges, where JPEG blurs.
      engine::Point root = map()->getMapLayerRoot()->getPosition();
      int mx = int(sx - root.x) % 128, my = int(sy - root.y) % 128;
      if (mx < 8 || mx > 120 || my < 8 || my > 120) continue;
      ++checked;
      EXPECT_TRUE(rendertest::near(rendertest::pixelAt(sx, sy), expectedAt(sx, sy), 12))
          << sx << "," << sy;
    }
  EXPECT_GT(checked, 20);
}

TEST_F(MapDisplay, AGlideLaysTilesAheadAndDropsThoseBehind) {
  loadTiledMap(80, 30);
  map()->setCurrentPosition(10, 14);
  std::set<std::pair<int, int>> before = shownBlocks();
  map()->moveTo(30, 14, 2000);
  bool aheadSeen = false;
  stepWorld(1000, 25, [&](uint32_t now) {
    map()->tick(now);
    for (const auto& b : shownBlocks()) aheadSeen |= b.first > 10 + 12;
  });
  EXPECT_TRUE(aheadSeen);
  EXPECT_EQ(map()->getCurrentX(), 10);  // the view cell changes on arrival
  stepWorld(1100, 25, [&](uint32_t now) { map()->tick(now); });
  EXPECT_FALSE(map()->isMoving());
  EXPECT_EQ(map()->getCurrentX(), 30);
  EXPECT_EQ(shownBlocks(), rangeBlocks(30, 14));
  for (const auto& b : before) EXPECT_EQ(shownBlocks().count(b), 0u) << b.first;
  EXPECT_EQ(map()->getGoundDisplayObjectCount(), int(rangeBlocks(30, 14).size()));
  // Back again: the dropped blocks are asked for anew.
  map()->setCurrentPosition(10, 14);
  EXPECT_EQ(shownBlocks(), before);
  draw();
  EXPECT_TRUE(rendertest::near(rendertest::pixelAt(kView / 2, kViewH / 2),
                               expectedAt(kView / 2, kViewH / 2), 12));
}

TEST_F(MapDisplay, LayerRootClampsAtTheMapEdges) {
  loadTiledMap();
  map()->setCurrentPosition(0, 0);  // top-left: the map's top edge at the screen's
  EXPECT_EQ(map()->getMapLayerRoot()->getPositionX(), 0);
  EXPECT_EQ(map()->getMapLayerRoot()->getPositionY(), kViewH - 30 * 32);
  map()->setCurrentPosition(39, 29);  // bottom-right
  EXPECT_EQ(map()->getMapLayerRoot()->getPositionX(), kView - 40 * 32);
  EXPECT_EQ(map()->getMapLayerRoot()->getPositionY(), 0);
  map()->setCurrentPosition(20, 15);  // the middle: the cell at the centre
  engine::Point p = map()->getMapLayerRoot()->getPosition();
  EXPECT_EQ(p.x, -20 * 32 + map()->getDisplayHalfOffsetX());
  EXPECT_EQ(p.y, map()->getDisplayHalfOffsetY() - 15 * 32);
  // Screen points to cells, clamped into the grid; y counts from the bottom.
  engine::Point c = map()->screenToCoord(p.x - 50, p.y - 50);
  EXPECT_EQ(c.x, 0);
  EXPECT_EQ(c.y, 0);
  c = map()->screenToCoord(99999, 99999);
  EXPECT_EQ(c.x, 39);
  EXPECT_EQ(c.y, 29);
  c = map()->screenToCoord(p.x + 20 * 32 + 5, p.y + 14 * 32 + 5);
  EXPECT_EQ(c.x, 20);
  EXPECT_EQ(c.y, 14);
  // Cells outside the grid and the view cell itself change nothing.
  map()->setCurrentPosition(40, 3);
  map()->setCurrentPosition(20, 15);
  EXPECT_EQ(map()->getCurrentX(), 20);
  EXPECT_EQ(map()->getMapLayerRoot()->getPositionX(), p.x);
}

TEST_F(MapDisplay, DisplayGeometry) {
  MapSpec spec = MapSpec::open(100, 100);
  spec.cellWidth = 48;
  spec.cellHeight = 32;
  spec.tileHBlock = spec.tileVBlock = 8;
  loadMap(spec);
  map()->setDisplaySize(800, 480);
  EXPECT_EQ(map()->getDisplayHalfOffsetX(), 376);
  EXPECT_EQ(map()->getDisplayHalfOffsetY(), 192);
  EXPECT_EQ(map()->getViewHalfWidth(), 8);
  EXPECT_EQ(map()->getViewHalfHeight(), 7);
  int x0, y0, x1, y1;
  map()->calcMapContentRange(3, 3, x0, y0, x1, y1);
  EXPECT_EQ(std::vector<int>({x0, y0, x1, y1}), std::vector<int>({0, 0, 24, 23}));
  map()->calcMapContentRange(99, 99, x0, y0, x1, y1);
  EXPECT_EQ(std::vector<int>({x0, y0, x1, y1}), std::vector<int>({72, 72, 99, 99}));
  // A minimap texture covers the whole map from its bottom-left corner.
  engine::Texture2D* tex = rendertest::makeTexture(50, 25, std::vector<uint8_t>(50 * 25 * 4, 200));
  map()->setMinimapTexture(tex);
  EXPECT_EQ(map()->getMinimapTexture(), tex);
  EXPECT_FLOAT_EQ(map()->getMinimapSprite()->getScaleX(), 48 / 0.5f);
  EXPECT_FLOAT_EQ(map()->getMinimapSprite()->getScaleY(), 32 / 0.25f);
}

TEST_F(MapDisplay, MinimapJpegLiesUnderTheWholeMap) {
  // No tile images: the minimap shows. 40 x 30 cells, one minimap pixel per
  // cell: the left half red, the right half blue.
  MapSpec spec = MapSpec::open(40, 30);
  spec.tiles.assign(40 * 30, -1);
  m_pLoader = new QZMapResLoader("map", emLoadSync);
  map()->setResourceLoader(m_pLoader);
  loadMap(spec);
  std::vector<uint8_t> px(40 * 30 * 3);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      uint8_t* p = &px[size_t(y * 40 + x) * 3];
      p[0] = x < 20 ? 220 : 20;
      p[1] = 20;
      p[2] = x < 20 ? 20 : 220;
    }
  engine::Image* img = new engine::Image();
  ASSERT_TRUE(img->initWithRawData(px.data(), int(px.size()), 40, 30, false, false));
  std::string path = m_Dir.write("minimap/1.jpg", "");
  ASSERT_TRUE(img->saveToFile(path.c_str()));
  img->release();
  engine::Image* jpeg = new engine::Image();
  ASSERT_TRUE(jpeg->initWithImageFile(path.c_str()));
  engine::Texture2D* tex = new engine::Texture2D();
  ASSERT_TRUE(tex->initWithImage(jpeg));
  jpeg->release();
  map()->setMinimapTexture(tex);
  tex->release();
  EXPECT_FLOAT_EQ(map()->getMinimapSprite()->getScaleX(), 32);
  map()->setCurrentPosition(20, 15);
  draw();
  engine::Point root = map()->getMapLayerRoot()->getPosition();
  // Cells 17 and 23 of row 15, in the middle of their cells.
  int sy = int(root.y + (30 - 15) * 32 - 16);
  EXPECT_TRUE(rendertest::near(rendertest::pixelAt(int(root.x + 17 * 32 + 16), sy),
                               {220, 20, 20, 255}, 24));
  EXPECT_TRUE(rendertest::near(rendertest::pixelAt(int(root.x + 23 * 32 + 16), sy),
                               {20, 20, 220, 255}, 24));
}

TEST_F(MapDisplay, NothingDividesByAZeroCellSizeOrScale) {
  QZLogCapture log;
  GameMap* m = map();  // no map loaded: cell size 0
  m->setDisplaySize(800, 480);
  EXPECT_EQ(m->getViewHalfWidth(), 0);
  m->setDisplayOffsetFromCenter(1e9, -1e9);
  engine::Point c = m->screenToCoord(100, 100);
  EXPECT_EQ(c.x, 0);
  EXPECT_EQ(c.y, 0);
  int x0, y0, x1, y1;
  m->calcMapContentRange(5, 5, x0, y0, x1, y1);
  EXPECT_EQ(x1, 0);
  engine::Texture2D* tex = rendertest::makeTexture(4, 4, std::vector<uint8_t>(64, 255));
  m->setMinimapTexture(tex);
  EXPECT_TRUE(log.contains("", "RenderMap::setMinimapTexture"));
  int before = log.count("", "RenderMap::setScale refused");
  m->setScale(0);
  m->setScale(-2);
  EXPECT_EQ(log.count("", "RenderMap::setScale refused"), before + 2);
  EXPECT_EQ(m->getScale(), 1);
  loadMap(MapSpec::open(10, 10));
  m->setScale(2);
  EXPECT_EQ(m->getScale(), 2);
  c = m->screenToCoord(1e30f, -1e30f);
  EXPECT_EQ(c.x, 9);
  EXPECT_EQ(c.y, 0);
}

TEST_F(MapDisplay, AForeignGroundSpriteIsRemovedWithTheMismatchLine) {
  loadTiledMap();
  map()->setCurrentPosition(5, 5);
  engine::Sprite* stray = engine::Sprite::create();
  stray->setPosition(engine::Point(-5000, 90000));  // no cell of the map
  map()->getGroundLayer()->addChild(stray);
  QZLogCapture log;
  map()->setCurrentPosition(30, 20);
  EXPECT_TRUE(log.contains("", "RenderMap::removeOutOfDisplaySizeImages cell->bkImg != img"));
  EXPECT_EQ(stray->getParent(), nullptr);
  EXPECT_EQ(shownBlocks(), rangeBlocks(30, 20));
}

TEST_F(MapDisplay, WithoutATileLoaderNothingIsLaidOut) {
  QZLogCapture log;
  loadMap(MapSpec::open(20, 20));
  map()->setCurrentPosition(5, 5);
  map()->setCurrentPosition(6, 6);
  EXPECT_EQ(map()->getGoundDisplayObjectCount(), 0);
  EXPECT_EQ(log.count("", "RenderMap::ReDistributeMapLayers without a tile loader"), 1);
}

TEST_F(MapDisplay, ObjectLayers) {
  loadMap(MapSpec::open(20, 20));
  MapDisplayObject* a = new MapDisplayObject();
  a->init();
  a->setCurrentXY(4, 6);
  map()->addObject(a);
  EXPECT_EQ(a->getZOrder(), 6 * 20 + 4);
  EXPECT_EQ(map()->getObjectDisplayObjectCount(), 1);
  EXPECT_EQ(map()->getObjectChildren()->objectAtIndex(0), a);
  engine::Sprite* under = engine::Sprite::create();
  engine::Sprite* above = engine::Sprite::create();
  map()->addUnderObject(under);
  map()->addAboveObject(above);
  EXPECT_EQ(map()->getUnderDisplayObjectCount(), 1);
  EXPECT_EQ(map()->getAaboveDisplayObjectCount(), 1);
  map()->removeObject(a);
  map()->removeUnderObject(under);
  map()->removeAboveObject(above);
  EXPECT_EQ(map()->getObjectDisplayObjectCount() + map()->getUnderDisplayObjectCount() +
                map()->getAaboveDisplayObjectCount(),
            0);
  a->release();
  // The layer root moves into a container and out again.
  engine::Node* scene = engine::Node::create();
  map()->setDisplayContainer(scene);
  EXPECT_EQ(map()->getMapLayerRoot()->getParent(), scene);
  map()->setDisplayContainer(nullptr);
  EXPECT_EQ(map()->getMapLayerRoot()->getParent(), nullptr);
}

}  // namespace
