#include "qzgame/map/GameMap.h"

namespace {
GameMap* s_pSharedMap = nullptr;
}

GameMap* GameMap::shareInstance() {
  if (s_pSharedMap == nullptr) s_pSharedMap = new GameMap();
  return s_pSharedMap;
}

void GameMap::freeShareInstance() {
  if (s_pSharedMap == nullptr) return;
  GameMap* p = s_pSharedMap;
  s_pSharedMap = nullptr;
  p->release();
}

GameMap::GameMap() = default;
GameMap::~GameMap() = default;

void GameMap::loadFile(const char* szPath) {
  BaseMap::loadFile(szPath);
}
