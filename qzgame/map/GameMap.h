#pragma once
// The scene map: the one map of the running game scene, reached everywhere
// through shareInstance. It loads the map file of the current scene for
// display and path finding, keeps the scene's configuration record and
// type, answers path requests, and keeps the map-loading flag that it also
// reports to the scripts (data event 20). While it exists it is the cell
// size reader of QZMathUtils.
#include <cstdint>
#include <string>

#include "qzgame/map/LiveMap.h"

namespace engine {
class Array;
}
class ASPath;
class DSLData;

class GameMap : public LiveMap {
 public:
  static constexpr int kMapFileSize = 64;  // 63 characters and the zero

  // Created on first use.
  static GameMap* shareInstance();
  // Destroys the scene map; the next shareInstance makes a new one.
  static void freeShareInstance();

  // View cell (0, 0), the file, the display size from the engine's visible
  // size, the path finder.
  void loadFile(const char* szPath) override;

  void setSceneConfig(DSLData* pRecord) { m_pSceneConfig = pRecord; }
  DSLData* getSceneConfig() const { return m_pSceneConfig; }
  // A path from (fromX, fromY) to the target, -1 meaning the view cell's x
  // or y; null while loading. The caller owns one reference.
  engine::Array* getPath(int nTargetX, int nTargetY, int nFromX = -1, int nFromY = -1);
  ASPath* getPathFinder() const { return m_pPathFinder; }

  void setLoadingMap(bool bLoading);
  bool isLoadingMap() const { return m_bLoadingMap; }
  // Switches the scene to another map file (a plain name, no folders):
  // a new name sets the loading flag and asks the game scene to load it
  // (core event 3 with x and y).
  void showMap(uint16_t nSceneId, const char* szMapFile, const char* szMapName, int x, int y,
               uint8_t nLast);
  const char* getMapFile() const { return m_sMapFile; }
  const std::string& getMapName() const { return m_strMapName; }
  uint16_t getSceneId() const { return m_nSceneId; }
  int getSceneType() const { return m_nSceneType; }

 private:
  GameMap();
  ~GameMap() override;

  std::string m_strMapName;
  char m_sMapFile[kMapFileSize];
  ASPath* m_pPathFinder;
  DSLData* m_pSceneConfig;
  uint16_t m_nSceneId;
  int m_nSceneType;
  bool m_bLoadingMap;
};
