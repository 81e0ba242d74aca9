// Map files from the writer through the engine's file utilities into the
// scene map: good files, refused headers (previous map kept, the error line
// seen), trailing records, replacement, passability and the cell-to-pixel
// rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qzgame/map/GameMap.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MapWriter.h"
#include "tests/worldsupport/WorldFixture.h"

using qztest::MapSpec;

namespace {

// " ... 地图资源错误 map file name: " in GBK.
const char* const kBadLine = "\xB5\xD8\xCD\xBC\xD7\xCA\xD4\xB4\xB4\xED\xCE\xF3 map file name:";
// Shares its first eight bytes with kBadLine and differs after them, so a check for one text can't
// match the other.
const char* const kMissingLine = "\xB5\xD8\xCD\xBC\xD7\xCA\xD4\xB4\xB2\xBB\xB4\xE6\xD4\xDA";

// Each helper works on the one shared GameMap, so a load that is refused and the checks after it
// see the same object.
class MapFile : public worldtest::WorldFixture {
 protected:
  GameMap* map() { return GameMap::shareInstance(); }
  // The first map of every refusal case: 6 x 4, cell (1, 0) blocked.
  void loadFirst() {
    // In the picture '#' is a blocked cell and 'h' a hidden one; the row is y and the column x, so
    // 'h' lies at (4, 3).
    MapSpec first = MapSpec::fromPicture({".#....", "......", "......", "....h."});
    first.fileId = 7;
    loadMap(first, "first");
    // A failed ASSERT leaves only this helper, not the calling test, which goes on with its own
    // checks.
    ASSERT_EQ(map()->getMapWidth(), 6);
  }
  // Checks size, file id, cell count (6 x 4 = 24) and one cell of each flag, so a load that
  // changed only part of the map before giving up would show.
  void expectFirst() {
    EXPECT_EQ(map()->getMapWidth(), 6);
    EXPECT_EQ(map()->getMapHeight(), 4);
    EXPECT_EQ(map()->getMapFileID(), 7);
    EXPECT_EQ(map()->cells().size(), 24u);
    EXPECT_FALSE(map()->isMoveable(1, 0));
    EXPECT_TRUE(map()->isHidden(engine::Point(4, 3)));
  }
};

TEST_F(MapFile, LoadsGeometryAndCells) {
  MapSpec spec = MapSpec::open(2, 1);
  // Flag 1 blocks a cell and flag 2 hides it; the two are independent, so cell (1, 0) is hidden
  // and still passable.
  spec.flags = {1, 2};
  spec.fileId = 12;
  spec.cellWidth = 48;
  spec.cellHeight = 32;
  spec.tileHBlock = 4;
  spec.tileVBlock = 2;
  spec.realPixelWidth = 96;
  // Not the 1 x 32 that rows times cell height would give, so the getter must return the stored
  // pixel height.
  spec.realPixelHeight = 40;
  spec.tiles = {5, -1};
  loadMap(spec);
  EXPECT_EQ(map()->getMapWidth(), 2);
  EXPECT_EQ(map()->getMapHeight(), 1);
  EXPECT_EQ(map()->getMapFileID(), 12);
  EXPECT_EQ(map()->getRealPixelWidth(), 96);
  EXPECT_EQ(map()->getRealPixelHeight(), 40);
  EXPECT_EQ(map()->getMapCellWidth(), 48);
  EXPECT_EQ(map()->getMapCellHeight(), 32);
  EXPECT_EQ(map()->getMapTileHBlock(), 4);
  EXPECT_EQ(map()->getMapTileVBlock(), 2);
  EXPECT_FALSE(map()->isMoveable(0, 0));
  EXPECT_TRUE(map()->isMoveable(1, 0));
  // Outside the grid a cell counts as blocked, and further down as not hidden; neither query
  // throws, unlike getCell.
  EXPECT_FALSE(map()->isMoveable(2, 0));
  EXPECT_FALSE(map()->isMoveable(-1, 0));
  EXPECT_FALSE(map()->isMoveable(0, 1));
  EXPECT_TRUE(map()->isHidden(engine::Point(1, 0)));
  EXPECT_FALSE(map()->isHidden(engine::Point(0, 0)));
  EXPECT_FALSE(map()->isHidden(engine::Point(5, 0)));
  MapCell c = map()->getCell(engine::Point(0, 0));
  EXPECT_EQ(c.bkImgIdx, 5);
  EXPECT_EQ(c.flags, 1);
  EXPECT_EQ(c.bkImg, nullptr);
  EXPECT_EQ(map()->getCell(engine::Point(1, 0)).bkImgIdx, -1);
  // Outside the grid the point itself is thrown.
  for (engine::Point p : {engine::Point(2, 0), engine::Point(-1, 0), engine::Point(0, 1)}) {
    try {
      map()->getCell(p);
      // Reached only when getCell returns normally, so a lookup without a throw can't pass
      // unnoticed.
      ADD_FAILURE() << "no throw at " << p.x << "," << p.y;
    } catch (const engine::Point& thrown) {
      EXPECT_EQ(thrown.x, p.x);
      EXPECT_EQ(thrown.y, p.y);
    }
  }
}

TEST_F(MapFile, CellToPixelAndBack) {
  MapSpec spec = MapSpec::open(30, 20);
  loadMap(spec);
  engine::Point p = map()->cellToPixel(0, 0);
  EXPECT_EQ(p.x, 16);
  // Pixel y counts from the bottom while rows count from the top: 20 rows x 32 = 640, less half a
  // cell, gives 624.
  EXPECT_EQ(p.y, 624);
  int x = -1, y = -1;
  ASSERT_TRUE(map()->pixelToCell(p.x, p.y, x, y));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  p = map()->cellToPixel(29, 19);
  ASSERT_TRUE(map()->pixelToCell(p.x, p.y, x, y));
  EXPECT_EQ(x, 29);
  EXPECT_EQ(y, 19);
}

TEST_F(MapFile, PixelToCellWithoutAMapDividesByNothing) {
  // Starts at 5 so that the zeros below prove a failed conversion still writes both outputs.
  int x = 5, y = 5;
  EXPECT_FALSE(map()->pixelToCell(100, 100, x, y));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  // Values beyond the int range are clamped, since a plain cast of them is undefined in C++;
  // within it the fraction is dropped toward zero, so -2.7 gives -2, not -3.
  EXPECT_EQ(BaseMap::truncToInt(1e300), INT32_MAX);
  EXPECT_EQ(BaseMap::truncToInt(-1e300), INT32_MIN);
  EXPECT_EQ(BaseMap::truncToInt(-2.7), -2);
}

TEST_F(MapFile, TrailingRecordsAreReadOverAndLaterBytesIgnored) {
  for (int n : {0, 3, 200}) {
    MapSpec spec = MapSpec::fromPicture({"..#", "#.."});
    spec.trailing = int16_t(n);
    spec.tail = std::string(50, '\x7F');
    loadMap(spec, "t" + std::to_string(n));
    EXPECT_EQ(map()->getMapWidth(), 3) << n;
    EXPECT_FALSE(map()->isMoveable(2, 0)) << n;
    EXPECT_FALSE(map()->isMoveable(0, 1)) << n;
    EXPECT_TRUE(map()->isMoveable(1, 1)) << n;
  }
}

TEST_F(MapFile, SecondMapReplacesTheFirst) {
  loadFirst();
  MapSpec second = MapSpec::open(10, 9);
  second.setFlag(9, 8, 1);
  loadMap(second, "second");
  EXPECT_EQ(map()->getMapWidth(), 10);
  EXPECT_EQ(map()->getMapHeight(), 9);
  EXPECT_EQ(map()->cells().size(), 90u);
  // Blocked in the first map, as (4, 3) was hidden there; both must be gone, so no old flags
  // survive the replacement.
  EXPECT_TRUE(map()->isMoveable(1, 0));
  EXPECT_FALSE(map()->isMoveable(9, 8));
  EXPECT_FALSE(map()->isHidden(engine::Point(4, 3)));
}

TEST_F(MapFile, MissingFileKeepsTheMap) {
  loadFirst();
  // Three inputs count as absent: a path with no file, an empty path and a file of zero bytes.
  // Each logs the absence line once and never the refusal line.
  QZLogCapture log;
  map()->loadFile("clientdata/map/none.dkm");
  map()->loadFile("");
  m_Dir.write(mapPath("empty"), "");
  map()->loadFile(mapPath("empty").c_str());
  expectFirst();
  EXPECT_EQ(log.count("", kMissingLine), 3);
  EXPECT_FALSE(log.contains("", kBadLine));
}

struct Refusal {
  const char* what;
  // A plain function pointer is enough because the lambdas capture nothing.
  void (*change)(MapSpec&);
};

TEST_F(MapFile, RefusedFilesKeepThePreviousMap) {
  // The content is a 32-byte header, 4 bytes per cell, then the trailing count. For the 4 x 3 map,
  // 32 + 4 * 5 = 52 ends after five of twelve cells, and 32 + 4 * 12 = 80 ends right before the
  // count. A header width of 5 claims 15 cells where 12 are written.
  const Refusal cases[] = {
      {"wrong magic", [](MapSpec& s) { s.magic = 0x00504D58; }},
      {"version one above", [](MapSpec& s) { s.version = MapSpec::kVersion + 1; }},
      {"version one below", [](MapSpec& s) { s.version = MapSpec::kVersion - 1; }},
      {"header only", [](MapSpec& s) { s.cutContentTo = 32; }},
      {"short header", [](MapSpec& s) { s.cutContentTo = 20; }},
      {"cells cut", [](MapSpec& s) { s.cutContentTo = 32 + 4 * 5; }},
      {"no trailing count", [](MapSpec& s) { s.cutContentTo = 32 + 4 * 12; }},
      {"trailing records cut",
       [](MapSpec& s) {
         s.trailing = 4;
         s.writtenTrailing = 3;
       }},
      {"negative trailing count", [](MapSpec& s) { s.trailing = -1; }},
      {"width lies upward", [](MapSpec& s) { s.headerWidth = 5; }},
      {"width above 32767",
       [](MapSpec& s) {
         // One above the int16_t maximum; with height 1 the total of 32768 cells stays far below
         // the cell limit.
         s.headerWidth = 32768;
         s.headerHeight = 1;
       }},
      {"height above 32767",
       [](MapSpec& s) {
         s.headerWidth = 1;
         s.headerHeight = 65535;
       }},
      {"more cells than the limit",
       [](MapSpec& s) {
         // 2049 x 2048 = 4196352 is 2048 cells above the default limit, though each side alone is
         // allowed.
         s.headerWidth = 2049;
         s.headerHeight = 2048;
       }},
      {"cell width 0", [](MapSpec& s) { s.cellWidth = 0; }},
      {"cell height 0", [](MapSpec& s) { s.cellHeight = 0; }},
      {"horizontal tile block 0", [](MapSpec& s) { s.tileHBlock = 0; }},
      {"vertical tile block 0", [](MapSpec& s) { s.tileVBlock = 0; }},
  };
  loadFirst();
  for (const Refusal& c : cases) {
    // A fresh valid map for each case, so changes don't add up.
    MapSpec spec = MapSpec::open(4, 3);
    c.change(spec);
    // Opened anew in each round, so the count of 1 below belongs to this case alone.
    QZLogCapture log;
    std::string path = writeMap("bad", spec);
    map()->loadFile(path.c_str());
    SCOPED_TRACE(c.what);
    expectFirst();
    EXPECT_EQ(log.count("", std::string(kBadLine) + " " + path), 1);
  }
  // Bytes that are no zlib stream at all.
  QZLogCapture log;
  m_Dir.write(mapPath("junk"), "WMP\0 not compressed at all");
  map()->loadFile(mapPath("junk").c_str());
  expectFirst();
  EXPECT_TRUE(log.contains("", kBadLine));
}

TEST_F(MapFile, CellLimitIsASetting) {
  loadFirst();
  // The limit is static and outlives the test; 5 x 5 = 25 cells exceed 20.
  BaseMap::setMaxCells(20);
  QZLogCapture log;
  loadMap(MapSpec::open(5, 5), "big");
  expectFirst();
  EXPECT_TRUE(log.contains("", kBadLine));
  // The limit is inclusive: exactly 25 cells load, under the same name that was just refused.
  BaseMap::setMaxCells(25);
  loadMap(MapSpec::open(5, 5), "big");
  EXPECT_EQ(map()->cells().size(), 25u);
  // Without this, later tests in the same process would keep the limit of 25.
  BaseMap::setMaxCells(BaseMap::kDefaultMaxCells);
  EXPECT_EQ(BaseMap::getMaxCells(), 2048u * 2048u);
}

TEST_F(MapFile, ClearMapDataKeepsTheSize) {
  loadFirst();
  map()->clearMapData();
  EXPECT_TRUE(map()->cells().empty());
  EXPECT_EQ(map()->getMapWidth(), 6);
  // (0, 0) was open and still lies within the kept 6 x 4 size, so the queries must allow for an
  // empty cell list and not rely on the size alone.
  EXPECT_FALSE(map()->isMoveable(0, 0));
  EXPECT_FALSE(map()->isHidden(engine::Point(4, 3)));
  EXPECT_THROW(map()->getCell(engine::Point(0, 0)), engine::Point);
}

}  // namespace
