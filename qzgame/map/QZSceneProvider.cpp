/*
 * Answers questions about scenes by scanning the data tables, and finds ways between scenes over
 * their teleports. Small helpers fetch a table's root and turn a missing or invalid one into null,
 * which the queries treat as an empty table. Lookups by name run from front to back and return the
 * first match. The link search goes through the scenes level by level and reports a teleport of
 * the starting scene, so a caller learns which one to take first. The returned records are
 * pointers into the tables, not copies.
 */
#include "qzgame/map/QZSceneProvider.h"

#include <cstring>
#include <deque>
#include <unordered_set>

#include "qzcore/cbp/qzDslData.h"
#include "qzcore/core/qzGameDataProvider.h"
#include "qzgame/map/BaseMap.h"

const char* const QZSceneProvider::kSameSceneText =
    "\xCD\xAC\xD2\xBB\xB5\xD8\xCD\xBC\xD6\xD0\xB2\xBB\xB4\xE6\xD4\xDA\xC1\xAC\xBD\xD3\xB5\xC4\xB8"
    "\xC5\xC4\xEE\xA3\xA1";

namespace {

// The root array of a table, or null.
DSLData* rootOf(const char* szTable) {
  QZCBPReader* reader = QZGameDataProvider::shareInstance()->getDataProvider(szTable);
  DSLData* root = reader != nullptr ? reader->getDSLData() : nullptr;
  return root != nullptr && root->isValid() ? root : nullptr;
}

// Null is compared as empty text, because strcmp must not be given a null pointer.
bool sameText(const char* a, const char* b) {
  return std::strcmp(a ? a : "", b ? b : "") == 0;
}

// With several records of one name, the first in table order wins. A missing table gives a count
// of 0, so the loop is skipped.
DSLData* findByName(const char* szTable, const char* szName) {
  DSLData* root = rootOf(szTable);
  unsigned n = root != nullptr ? root->getArraySize() : 0;
  for (unsigned i = 0; i < n; ++i) {
    DSLData* r = root->getObjectByIndex(int(i));
    if (r != nullptr && sameText(r->getString("name"), szName)) return r;
  }
  return nullptr;
}

int toInt(double d) {
  return BaseMap::truncToInt(d);
}

// The scene's "teleport" array, or null.
DSLData* teleportsOf(DSLData* pScene) {
  DSLData* v = pScene != nullptr && pScene->isValid() ? pScene->getArrayData("teleport") : nullptr;
  return v != nullptr && v->isValid() ? v : nullptr;
}

}  // namespace

DSLData* QZSceneProvider::getScenes() {
  DSLData* root = rootOf(CBP_SCENE);
  DSLData* first = root != nullptr ? root->getObjectByIndex(0) : nullptr;
  if (first == nullptr || !first->isValid()) return nullptr;
  DSLData* scenes = first->getArrayData("scenes");
  return scenes != nullptr && scenes->isValid() ? scenes : nullptr;
}

DSLData* QZSceneProvider::getSceneById(int nId) {
  DSLData* scenes = getScenes();
  if (scenes == nullptr) return nullptr;
  // Trying the id as an index first saves the scan when ids run along with positions. The id is
  // still compared, since the array may be ordered differently.
  DSLData* s = scenes->getObjectByIndex(nId);
  if (s != nullptr && toInt(s->getNumber("scenceid")) == nId) return s;
  unsigned n = scenes->getArraySize();
  for (unsigned i = 0; i < n; ++i) {
    s = scenes->getObjectByIndex(int(i));
    if (s != nullptr && toInt(s->getNumber("scenceid")) == nId) return s;
  }
  return nullptr;
}

DSLData* QZSceneProvider::getSceneByName(const char* szName) {
  DSLData* scenes = getScenes();
  unsigned n = scenes != nullptr ? scenes->getArraySize() : 0;
  for (unsigned i = 0; i < n; ++i) {
    DSLData* s = scenes->getObjectByIndex(int(i));
    if (s != nullptr && sameText(s->getString("scencename"), szName)) return s;
  }
  return nullptr;
}

DSLData* QZSceneProvider::getNPCByName(const char* szName) {
  return findByName(CBP_NPC, szName);
}

DSLData* QZSceneProvider::getMonsterElement(const char* szName) {
  return findByName(CBP_MONSTER, szName);
}

engine::Point QZSceneProvider::getPosOfEnvirElementIn(const char* szName, const char* szSceneName) {
  const engine::Point none(-1, -1);
  DSLData* scene = getSceneByName(szSceneName);
  if (scene == nullptr) return none;
  DSLData* placed = scene->getArrayData("npc");
  unsigned nPlaced = placed != nullptr ? placed->getArraySize() : 0;
  DSLData* npcs = rootOf(CBP_NPC);
  unsigned nNpcs = npcs != nullptr ? npcs->getArraySize() : 0;
  for (unsigned i = 0; i < nNpcs; ++i) {
    DSLData* npc = npcs->getObjectByIndex(int(i));
    // Several NPC records can share a name, so the search goes on when one of them is not placed
    // in this scene.
    if (npc == nullptr || !sameText(npc->getString("name"), szName)) continue;
    double id = toInt(npc->getNumber("id"));
    for (unsigned j = 0; j < nPlaced; ++j) {
      DSLData* p = placed->getObjectByIndex(int(j));
      if (p != nullptr && p->getNumber("id") == id)
        return engine::Point(float(p->getNumber("posx")), float(p->getNumber("posy")));
    }
  }
  // Reached only when no NPC of that name is placed here, so an NPC takes precedence over a
  // monster with the same name.
  DSLData* monster = getMonsterElement(szName);
  if (monster == nullptr) return none;
  int entity = toInt(monster->getNumber("entityid"));
  DSLData* areas = scene->getArrayData("refresh");
  unsigned nAreas = areas != nullptr ? areas->getArraySize() : 0;
  for (unsigned j = 0; j < nAreas; ++j) {
    DSLData* a = areas->getObjectByIndex(int(j));
    if (a == nullptr || toInt(a->getNumber("entityid")) != entity) continue;
    int x1 = toInt(a->getNumber("mapx1")), x2 = toInt(a->getNumber("mapx2"));
    int y1 = toInt(a->getNumber("mapy1")), y2 = toInt(a->getNumber("mapy2"));
    // A second corner of 0 means there is no range and the first is used as it is. Otherwise the
    // middle is taken with truncation: 10 and 15 give 12. The sum is formed in 64 bits because two
    // large ints could overflow.
    int16_t x = int16_t(x2 != 0 ? int((int64_t(x1) + x2) / 2) : x1);
    int16_t y = int16_t(y2 != 0 ? int((int64_t(y1) + y2) / 2) : y1);
    // The first matching area decides, and later areas of the same monster are not looked at.
    return engine::Point(x, y);
  }
  return none;
}

bool QZSceneProvider::getTeleportByXY(const char* szSceneName, int16_t x, int16_t y) {
  DSLData* tele = teleportsOf(getSceneByName(szSceneName));
  unsigned n = tele != nullptr ? tele->getArraySize() : 0;
  for (unsigned i = 0; i < n; ++i) {
    DSLData* t = tele->getObjectByIndex(int(i));
    // The table numbers are compared as doubles without truncation, so a posx of 12.5 matches no
    // cell.
    if (t != nullptr && t->getNumber("posx") == x && t->getNumber("posy") == y) return true;
  }
  return false;
}

engine::Point QZSceneProvider::findLinkPos(DSLData* pFrom, DSLData* pTo) {
  if (pFrom == nullptr || pTo == nullptr) return engine::Point(-1, -1);
  // Thrown as a const char*, so a handler for std::exception does not catch it. The check compares
  // pointers and comes before the teleport checks, so it also applies to a scene without
  // teleports.
  if (pFrom == pTo) throw kSameSceneText;
  // The target needs a "teleport" array here too, although the search below asks only for a valid
  // target record.
  if (teleportsOf(pFrom) == nullptr || teleportsOf(pTo) == nullptr) return engine::Point(-1, -1);
  std::vector<int> visited;
  int hops = 0;
  DSLData* t = findNearestLinkPosInEnvir(pFrom, pTo, visited, hops);
  if (t == nullptr) return engine::Point(-1, -1);
  return engine::Point(float(t->getNumber("posx")), float(t->getNumber("posy")));
}

// Suppose A has teleports to B and C, in that order, and both B and C lead to D. From A to D the
// search finds nothing at level 1, queues B with index 0 and C with index 1, then finds D from B.
// It returns A's teleport 0 with nHops 2.
DSLData* QZSceneProvider::findNearestLinkPosInEnvir(DSLData* pFrom, DSLData* pTo,
                                                    std::vector<int>& vVisited, int& nHops) {
  // Breadth first over scenes: the first level at which a scene has a
  // teleport straight to `to` gives the fewest hops. Each scene carries the
  // index of the teleport of `from` it was first reached through; levels
  // are visited in that order, so the first hit also has the earliest
  // teleport of `from` among the shortest ways.
  nHops = 0;
  DSLData* fromTele = teleportsOf(pFrom);
  if (fromTele == nullptr || pTo == nullptr || !pTo->isValid()) return nullptr;
  double toId = pTo->getNumber("scenceid");
  std::unordered_set<int> seenIds(vVisited.begin(), vVisited.end());
  // Marks the start as seen, so a teleport leading back to it does not queue it again.
  seenIds.insert(toInt(pFrom->getNumber("scenceid")));
  std::unordered_set<const DSLData*> seen;
  // Ids are looked up only when they are whole numbers. A scene with id 3.5 is recognised by its
  // record pointer alone, since the truncated 3 may belong to another scene.
  auto isSeen = [&](DSLData* s) {
    double id = s->getNumber("scenceid");
    return seen.count(s) != 0 || (double(toInt(id)) == id && seenIds.count(toInt(id)) != 0);
  };
  struct Step {
    DSLData* scene;
    int first;  // index of the teleport of `from`; -1 for `from` itself
  };
  std::deque<Step> level = {{pFrom, -1}};
  for (int hops = 1; !level.empty(); ++hops) {
    std::deque<Step> nextLevel;
    for (const Step& s : level) {
      DSLData* tele = teleportsOf(s.scene);
      // tele cannot be null: the start was checked above, and a scene is queued only when
      // teleportsOf gives an array for it.
      unsigned n = tele->getArraySize();
      for (unsigned i = 0; i < n; ++i) {
        DSLData* t = tele->getObjectByIndex(int(i));
        // All teleports of the scene are tested for the target before any neighbour is queued, so
        // a direct link wins over a detour.
        if (t != nullptr && t->getNumber("toSceneid") == toId) {
          nHops = hops;
          return s.first < 0 ? t : fromTele->getObjectByIndex(s.first);
        }
      }
      for (unsigned i = 0; i < n; ++i) {
        DSLData* t = tele->getObjectByIndex(int(i));
        DSLData* next = t != nullptr ? getSceneById(toInt(t->getNumber("toSceneid"))) : nullptr;
        if (next == nullptr || teleportsOf(next) == nullptr || isSeen(next)) continue;
        // Marked when queued, not when visited, so another way found later on the same level
        // cannot replace the first one.
        seen.insert(next);
        seenIds.insert(toInt(next->getNumber("scenceid")));
        // Neighbours of the start take their own teleport index, and deeper scenes inherit the
        // index of the scene they were reached from.
        nextLevel.push_back({next, s.first < 0 ? int(i) : s.first});
      }
    }
    // A scene is queued at most once, so circular teleports still lead to an empty level and the
    // loop ends.
    level.swap(nextLevel);
  }
  return nullptr;
}
