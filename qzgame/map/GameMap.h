#pragma once
// The scene map: the one map of the running game scene, reached everywhere
// through shareInstance. Map objects, actors and effects read its geometry.
#include "qzgame/map/BaseMap.h"

class GameMap : public BaseMap {
 public:
  // Created on first use.
  static GameMap* shareInstance();
  // Destroys the scene map; the next shareInstance makes a new one.
  static void freeShareInstance();

  void loadFile(const char* szPath) override;

 private:
  GameMap();
  ~GameMap() override;
};
