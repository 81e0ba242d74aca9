#pragma once
// Questions about the game's scenes (maps), answered from the data tables
// "scene" (record 0 holds the array "scenes"), "npc" and "monster": scenes
// by id or name, where an NPC or a monster is placed, whether a teleport
// stands on a cell, and which teleport of one scene leads, directly or over
// other scenes, to another. No state: every query reads the tables anew.
#include <cstdint>
#include <vector>

#include "platform/engine/Geometry.h"

class DSLData;

class QZSceneProvider {
 public:
  // The "scenes" array, or null when the table is not registered.
  static DSLData* getScenes();
  // The scene whose "scenceid" (truncated) is id: the element at index id
  // when it matches, else the first in order; null when none.
  static DSLData* getSceneById(int nId);
  static DSLData* getSceneByName(const char* szName);
  static DSLData* getNPCByName(const char* szName);
  static DSLData* getMonsterElement(const char* szName);
  // Where an NPC of that name is placed in the scene, else the middle of
  // the spawn area of a monster of that name; (-1, -1) when neither.
  static engine::Point getPosOfEnvirElementIn(const char* szName, const char* szSceneName);
  static bool getTeleportByXY(const char* szSceneName, int16_t x, int16_t y);
  // The cell of the teleport of `from` that leads soonest to `to`, or
  // (-1, -1). The same record twice throws kSameSceneText.
  static engine::Point findLinkPos(DSLData* pFrom, DSLData* pTo);
  // The teleport of `from` with the fewest hops to `to` (the earliest one on
  // ties) and that count; null and 0 when `to` cannot be reached. Scenes
  // whose ids are in pVisited, unknown scenes and scenes without "teleport"
  // are not passed through, nor is `from` itself. pVisited is unchanged.
  static DSLData* findNearestLinkPosInEnvir(DSLData* pFrom, DSLData* pTo,
                                            std::vector<int>& vVisited, int& nHops);

  // "同一地图中不存在连接的概念！" in GBK: within one map there is no link.
  static const char* const kSameSceneText;
};
