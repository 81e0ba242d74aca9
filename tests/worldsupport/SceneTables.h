#pragma once
// The data tables the scene lookups read, written as real CBP files with
// their schemas and registered through QZGameDataProvider::addDataProvider:
// "scene" (record 0 holds "scenes"), "npc" and "monster".
//
//   worldtest::SceneTables t;
//   t.scenes.push_back(worldtest::SceneRecord::make(101, "town", {{10, 10, 102, 1}}));
//   t.npcs.push_back({"smith", 7});
//   t.registerIn(dir);           // the provider is destroyed by the fixture
#include <string>
#include <utility>
#include <vector>

class QZTempDir;

namespace worldtest {

struct SceneTeleport {
  double posx = 0;
  double posy = 0;
  double toSceneid = 0;
  double dist = 1;
};
struct SceneNpcPlace {
  double id = 0;
  double posx = 0;
  double posy = 0;
};
struct SceneRefresh {
  double entityid = 0;
  double mapx1 = 0, mapx2 = 0, mapy1 = 0, mapy2 = 0;
};
struct SceneRecord {
  double scenceid = 0;
  std::string scencename;
  double sceneType = 0;
  std::string music;        // the map music's name; empty: none
  bool hasTeleport = true;  // false: no "teleport" item at all
  std::vector<SceneTeleport> teleports;
  std::vector<SceneNpcPlace> npc;
  std::vector<SceneRefresh> refresh;

  static SceneRecord make(double id, const std::string& name,
                          std::vector<SceneTeleport> tele = {}) {
    SceneRecord r;
    r.scenceid = id;
    r.scencename = name;
    r.teleports = std::move(tele);
    return r;
  }
};
struct NamedRow {
  std::string name;
  double id = 0;  // "id" of an NPC, "entityid" of a monster
};

struct SceneTables {
  std::vector<SceneRecord> scenes;
  std::vector<NamedRow> npcs;
  std::vector<NamedRow> monsters;
  // Writes scene.dsl/.cbp, npc.dsl/.cbp, monster.dsl/.cbp into the folder
  // and registers the three tables (once per provider: destroy the
  // provider, QZGameDataProvider::destroyInstance, to register anew).
  void registerIn(const QZTempDir& dir, const std::string& prefix = "") const;
};

}  // namespace worldtest
