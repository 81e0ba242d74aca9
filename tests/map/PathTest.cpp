// A* on real map files: the exact node lists of small cases, a wall with one
// gap and a teleport zone from the "scene" table, costs equal to a Dijkstra
// written here with the same step costs and zone rule (also on random
// maps), enclosed targets, repeated searches and both argument orders.
#include <gtest/gtest.h>

#include <queue>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/Array.h"
#include "qzcore/core/qzGameDataProvider.h"
#include "qzgame/map/ASPath.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/map/QZSceneProvider.h"
#include "tests/support/MapWriter.h"
#include "tests/worldsupport/LinkedListAStar.h"
#include "tests/worldsupport/SceneTables.h"
#include "tests/worldsupport/WorldFixture.h"

using qztest::MapSpec;

namespace {

const int kDX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
const int kDY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

struct Node {
  int x, y, dir;
  bool operator==(const Node& o) const { return x == o.x && y == o.y && dir == o.dir; }
};

std::vector<Node> nodes(engine::Array* path) {
  std::vector<Node> out;
  if (path == nullptr) return out;
  for (engine::Object* o : *path) {
    ASPathNode* n = static_cast<ASPathNode*>(o);
    out.push_back({n->x, n->y, n->direction});
  }
  path->release();
  return out;
}

std::string text(const std::vector<Node>& v) {
  std::string s;
  for (const Node& n : v)
    s += "(" + std::to_string(n.x) + "," + std::to_string(n.y) + "," + std::to_string(n.dir) + ")";
  return s;
}

// The zone flags and passability the finder sees, and its neighbour rule,
// searched by Dijkstra: the cheapest cost, -1 when unreachable.
int dijkstra(const ASPath& finder, int sx, int sy, int tx, int ty) {
  int w = finder.getWidth(), h = finder.getHeight();
  auto zone = [&](int x, int y) { return (finder.cellAt(x, y)->flags & 2) != 0; };
  bool startZone = zone(sx, sy), targetZone = zone(tx, ty);
  std::vector<int> dist(size_t(w) * h, -1);
  typedef std::pair<int, int> Item;  // cost, cell
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
  dist[size_t(sy) * w + sx] = 0;
  open.push({0, sy * w + sx});
  while (!open.empty()) {
    Item it = open.top();
    open.pop();
    int cx = it.second % w, cy = it.second / w;
    if (it.first != dist[size_t(it.second)]) continue;
    if (cx == tx && cy == ty) return it.first;
    for (int i = 0; i < 8; ++i) {
      int nx = cx + kDX[i], ny = cy + kDY[i];
      if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
      if (finder.cellAt(nx, ny)->flags & 1) continue;
      if (zone(nx, ny) && !startZone &&
          !(targetZone && std::abs(tx - nx) <= 2 && std::abs(ty - ny) <= 2))
        continue;
      int c = it.first + (i & 1 ? 14 : 10);
      int& d = dist[size_t(ny) * w + nx];
      if (d < 0 || c < d) {
        d = c;
        open.push({c, ny * w + nx});
      }
    }
  }
  return -1;
}

// Checks the path's steps (each entered by its direction from the previous
// cell, ending at the target) and returns its cost.
int checkedCost(const std::vector<Node>& path, int sx, int sy, int tx, int ty, const BaseMap& m) {
  int cost = 0, x = sx, y = sy;
  EXPECT_FALSE(path.empty());
  if (path.empty()) return -1;
  EXPECT_EQ(path.front().x, tx);
  EXPECT_EQ(path.front().y, ty);
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    EXPECT_EQ(it->x, x + kDX[it->dir]) << text(path);
    EXPECT_EQ(it->y, y + kDY[it->dir]) << text(path);
    EXPECT_TRUE(m.isMoveable(it->x, it->y));
    x = it->x;
    y = it->y;
    cost += it->dir & 1 ? 14 : 10;
  }
  return cost;
}

class PathFinding : public worldtest::WorldFixture {
 protected:
  GameMap* map() { return GameMap::shareInstance(); }
  // Loads the map with the scene record of id 1 (teleports given) as its
  // configuration, and clears the loading flag.
  void loadScene(const MapSpec& spec, const std::vector<worldtest::SceneTeleport>& tele) {
    worldtest::SceneTables t;
    t.scenes.push_back(worldtest::SceneRecord::make(0, "other"));
    t.scenes.push_back(worldtest::SceneRecord::make(1, "here", tele));
    t.registerIn(m_Dir);
    map()->setSceneConfig(QZSceneProvider::getSceneById(1));
    loadMap(spec);
    recordDataEvents();
    map()->setLoadingMap(false);
  }
  // A w x h map with up to maxWalls % blocked cells and fewer than maxZones
  // teleport zones of radius below maxZones.
  void loadRandomScene(std::mt19937& rng, int w, int h, int maxWalls, int maxZones) {
    MapSpec spec = MapSpec::open(w, h);
    int walls = int(rng() % unsigned(maxWalls));
    for (int i = 0; i < w * h; ++i)
      if (int(rng() % 100) < walls) spec.flags[size_t(i)] = 1;
    std::vector<worldtest::SceneTeleport> tele;
    for (int k = int(rng() % unsigned(maxZones)); k > 0; --k)
      tele.push_back({double(rng() % unsigned(w)), double(rng() % unsigned(h)), 0,
                      double(rng() % unsigned(maxZones))});
    QZGameDataProvider::destroyInstance();
    loadScene(spec, tele);
  }
  std::vector<Node> patch(int sx, int sy, int tx, int ty) {
    return nodes(map()->getPathFinder()->getPatch(sx, sy, tx, ty));
  }
};

TEST_F(PathFinding, SmallNodeListsExactly) {
  loadScene(MapSpec::open(5, 5), {});
  EXPECT_EQ(text(patch(0, 0, 2, 2)), "(2,2,3)(1,1,3)");
  EXPECT_EQ(text(patch(0, 0, 3, 0)), "(3,0,2)(2,0,2)(1,0,2)");
  EXPECT_EQ(text(patch(4, 4, 4, 3)), "(4,3,0)");
  // GameMap::getPath takes the target first, the start after it.
  EXPECT_EQ(text(nodes(map()->getPath(2, 2, 0, 0))), "(2,2,3)(1,1,3)");
  EXPECT_EQ(text(nodes(map()->getPath(0, 0, 2, 2))), "(0,0,7)(1,1,7)");
  // -1 stands for the view cell, (0, 0) after loading.
  EXPECT_EQ(text(nodes(map()->getPath(3, 0, -1, -1))), "(3,0,2)(2,0,2)(1,0,2)");
}

TEST_F(PathFinding, NoSearchCases) {
  MapSpec spec = MapSpec::open(8, 8);
  spec.setFlag(6, 6, 1);
  loadScene(spec, {});
  ASPath* finder = map()->getPathFinder();
  EXPECT_EQ(finder->getPatch(2, 2, 2, 2), nullptr);
  EXPECT_EQ(finder->getPatch(2, 2, 8, 2), nullptr);
  EXPECT_EQ(finder->getPatch(2, 2, -1, 2), nullptr);
  EXPECT_EQ(finder->getPatch(-1, 2, 3, 3), nullptr);
  EXPECT_EQ(finder->getPatch(2, 2, 6, 6), nullptr);
  EXPECT_EQ(finder->getExpandedCount(), 0u);
  // While loading, no search.
  map()->setLoadingMap(true);
  EXPECT_EQ(map()->getPath(3, 3, 0, 0), nullptr);
  EXPECT_EQ(dataEvents(), "20:false,20:true");
}

TEST_F(PathFinding, EnclosedTargetVisitsEverythingAndGivesNull) {
  MapSpec spec = MapSpec::fromPicture({
      "..........",
      "..........",
      "......###.",
      "......#.#.",
      "......###.",
      "..........",
  });
  loadScene(spec, {});
  EXPECT_TRUE(patch(0, 0, 7, 3).empty());
  // Every free cell outside the ring was taken from the open list.
  EXPECT_EQ(map()->getPathFinder()->getExpandedCount(), 60u - 9u);
}

TEST_F(PathFinding, TeleportZoneIsGoneAroundUnlessStartOrTargetIsInIt) {
  loadScene(MapSpec::open(20, 20), {{10, 10, 0, 1}});
  const ASPath* f = map()->getPathFinder();
  for (int y = 8; y <= 12; ++y)
    for (int x = 8; x <= 12; ++x)
      EXPECT_EQ((f->cellAt(x, y)->flags & 2) != 0, x >= 9 && x <= 11 && y >= 9 && y <= 11);
  std::vector<Node> around = patch(5, 10, 15, 10);
  for (const Node& n : around) EXPECT_FALSE(n.x >= 9 && n.x <= 11 && n.y >= 9 && n.y <= 11);
  EXPECT_EQ(checkedCost(around, 5, 10, 15, 10, *map()), dijkstra(*f, 5, 10, 15, 10));
  // A zone target is reached; a start inside crosses freely.
  std::vector<Node> into = patch(5, 10, 9, 10);
  EXPECT_EQ(checkedCost(into, 5, 10, 9, 10, *map()), 40);
  std::vector<Node> out = patch(10, 10, 15, 10);
  EXPECT_EQ(checkedCost(out, 10, 10, 15, 10, *map()), 50);
}

TEST_F(PathFinding, WallWithOneGapAndAZoneCostsWhatDijkstraSays) {
  // 60 x 40: a wall down x = 30 with a gap at y = 20; a teleport zone of
  // radius 2 sits in front of the gap on the left, at (25, 20).
  MapSpec spec = MapSpec::open(60, 40);
  for (int y = 0; y < 40; ++y)
    if (y != 20) spec.setFlag(30, y, 1);
  loadScene(spec, {{25, 20, 0, 2}, {58, 2, 0, 0}});
  const ASPath* f = map()->getPathFinder();
  std::vector<Node> path = nodes(map()->getPath(50, 30, 5, 25));
  bool gap = false;
  for (const Node& n : path) {
    gap |= n.x == 30 && n.y == 20;
    EXPECT_EQ(f->cellAt(n.x, n.y)->flags & 2, 0) << n.x << "," << n.y;
  }
  EXPECT_TRUE(gap);
  EXPECT_EQ(checkedCost(path, 5, 25, 50, 30, *map()), dijkstra(*f, 5, 25, 50, 30));
  // Two searches in a row agree.
  EXPECT_EQ(text(nodes(map()->getPath(50, 30, 5, 25))), text(path));
  // The other way round costs the same.
  EXPECT_EQ(checkedCost(patch(50, 30, 5, 25), 50, 30, 5, 25, *map()), dijkstra(*f, 5, 25, 50, 30));
}

TEST_F(PathFinding, RandomMapsCostWhatDijkstraSays) {
  std::mt19937 rng(14);
  for (int round = 0; round < 12; ++round) {
    int w = 10 + int(rng() % 40), h = 10 + int(rng() % 30);
    loadRandomScene(rng, w, h, 40, 3);
    const ASPath* f = map()->getPathFinder();
    for (int q = 0; q < 20; ++q) {
      int sx = int(rng() % w), sy = int(rng() % h), tx = int(rng() % w), ty = int(rng() % h);
      if (!map()->isMoveable(sx, sy) || (sx == tx && sy == ty)) continue;
      int want = map()->isMoveable(tx, ty) ? dijkstra(*f, sx, sy, tx, ty) : -1;
      std::vector<Node> path = patch(sx, sy, tx, ty);
      SCOPED_TRACE(std::to_string(round) + ": " + std::to_string(sx) + "," + std::to_string(sy) +
                   " -> " + std::to_string(tx) + "," + std::to_string(ty));
      if (want < 0)
        EXPECT_TRUE(path.empty());
      else
        EXPECT_EQ(checkedCost(path, sx, sy, tx, ty, *map()), want);
    }
  }
}

TEST_F(PathFinding, OpenListOrderOverAnySpreadOfCosts) {
  loadScene(MapSpec::open(8, 8), {});
  ASPath* f = map()->getPathFinder();
  f->reset(0, 0);
  std::vector<ASMapCell*> c;
  const uint32_t costs[] = {40, 7000, 40, 12, 90000, 40, 3};
  for (int i = 0; i < 7; ++i) {
    ASMapCell* cell = const_cast<ASMapCell*>(f->cellAt(i, 1));
    cell->g = costs[i];
    cell->h = 0;
    f->openCell(cell);
    c.push_back(cell);
  }
  // Cell 4 falls to 40: behind the cells of f 40; cell 5 was opened last of
  // those, so it leads them.
  c[4]->g = 40;
  f->reopenCell(c[4]);
  std::string order;
  while (ASMapCell* head = f->openHead()) {
    order += std::to_string(head->x);
    f->closeCell(head);
  }
  EXPECT_EQ(order, "6352041");
}

TEST_F(PathFinding, BucketRingGivesTheLinkedListsNodesExactly) {
  // The sorted linked list the finder's open list replaces, on random maps
  // with walls and zones: the same nodes in the same order, and the same
  // count of cells taken from the open list.
  std::mt19937 rng(105);
  int paths = 0;
  for (int round = 0; round < 10; ++round) {
    int w = 20 + int(rng() % 60), h = 20 + int(rng() % 60);
    loadRandomScene(rng, w, h, 35, 4);
    ASPath* finder = map()->getPathFinder();
    worldtest::LinkedListAStar literal(*finder);
    for (int q = 0; q < 30; ++q) {
      int sx = int(rng() % w), sy = int(rng() % h), tx = int(rng() % w), ty = int(rng() % h);
      long expanded = 0;
      std::vector<worldtest::PathStep> want = literal.find(sx, sy, tx, ty, &expanded);
      std::vector<Node> got = patch(sx, sy, tx, ty);
      ASSERT_EQ(got.size(), want.size()) << round << ":" << q;
      for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].x, want[i].x);
        EXPECT_EQ(got[i].y, want[i].y);
        EXPECT_EQ(got[i].dir, want[i].dir);
      }
      EXPECT_EQ(long(finder->getExpandedCount()), expanded) << round << ":" << q;
      paths += !got.empty();
    }
  }
  EXPECT_GT(paths, 100);
}

}  // namespace
