/*
 * Runs the one scene map in two stages: showMap records the wanted scene and file and pushes an
 * event asking for the load, and loadFile later reads the grid and rebuilds the path finder. The
 * loading flag starts true and loadFile does not clear it, so getPath returns null until
 * setLoadingMap(false) is called. The scene record must be set before loadFile, which passes it to
 * the path finder.
 */
#include "qzgame/map/GameMap.h"

#include <cstring>

#include "common/log/QZLog.h"
#include "platform/engine/Director.h"
#include "qzcore/cbp/qzDslData.h"
#include "qzcore/core/qzEventDispatcher.h"
#include "qzcore/core/qzGameSounds.h"
#include "qzcore/core/qzLuaFunction.h"
#include "qzcore/core/qzMathUtils.h"
#include "qzgame/map/ASPath.h"
#include "qzgame/map/QZSceneProvider.h"

namespace {

GameMap* s_pSharedMap = nullptr;

// Before a map is loaded its cells count as 1 x 1 pixel, as without a map.
void readCellSize(int16_t* pWidth, int16_t* pHeight) {
  // While the constructor runs, the shared pointer is still null, so a size read then gives 1 x 1.
  int16_t w = s_pSharedMap != nullptr ? s_pSharedMap->getMapCellWidth() : 1;
  int16_t h = s_pSharedMap != nullptr ? s_pSharedMap->getMapCellHeight() : 1;
  *pWidth = w > 0 ? w : 1;
  *pHeight = h > 0 ? h : 1;
}

// Map file names become paths: only plain names are taken.
bool isPlainName(const char* s) {
  // Two dots are refused anywhere, so "a..b" fails as well; an empty name passes.
  return std::strchr(s, '/') == nullptr && std::strchr(s, '\\') == nullptr &&
         std::strstr(s, "..") == nullptr;
}

}  // namespace

GameMap* GameMap::shareInstance() {
  if (s_pSharedMap == nullptr) s_pSharedMap = new GameMap();
  return s_pSharedMap;
}

void GameMap::freeShareInstance() {
  if (s_pSharedMap == nullptr) return;
  GameMap* p = s_pSharedMap;
  // The pointer is cleared only afterwards, so code run by the destructor still finds this map
  // through shareInstance and does not create a second one.
  p->release();
  s_pSharedMap = nullptr;
}

GameMap::GameMap()
    : m_pPathFinder(new ASPath()),
      m_pSceneConfig(nullptr),
      m_nSceneId(0),
      m_nSceneType(0),
      m_bLoadingMap(true) {
  m_sMapFile[0] = '\0';
  QZMathUtils::setCellSizeReader(&readCellSize);
}

GameMap::~GameMap() {
  QZMathUtils::setCellSizeReader(nullptr);
  delete m_pPathFinder;
}

void GameMap::loadFile(const char* szPath) {
  m_nCurrentX = m_nCurrentY = 0;
  BaseMap::loadFile(szPath);
  engine::Size size = engine::Director::sharedDirector()->getVisibleSize();
  setDisplaySize(truncToInt(size.width), truncToInt(size.height));
  // Also runs when the file was refused; the finder is then rebuilt from the previous grid with
  // the current scene record.
  m_pPathFinder->initFromMap(this, m_pSceneConfig);
}

engine::Array* GameMap::getPath(int nTargetX, int nTargetY, int nFromX, int nFromY) {
  if (m_bLoadingMap) return nullptr;
  // Each coordinate is replaced on its own: (-1, 5) starts at the view's column in row 5.
  if (nFromX == -1) nFromX = getCurrentX();
  if (nFromY == -1) nFromY = getCurrentY();
  return m_pPathFinder->getPatch(nFromX, nFromY, nTargetX, nTargetY);
}

void GameMap::setLoadingMap(bool bLoading) {
  m_bLoadingMap = bLoading;
  // Data event 20: the map is loading (true) or ready (false). A script
  // error is logged by the call.
  callGlobalLuaFunction("QZDataEventDispatcher_dispatchEvent", "ib", 20, bLoading ? 1 : 0);
}

void GameMap::showMap(uint16_t nSceneId, const char* szMapFile, const char* szMapName, int x, int y,
                      uint8_t nLast) {
  (void)nLast;
  const char* szFile = szMapFile != nullptr ? szMapFile : "";
  // Checked before any member changes, so a refused name leaves scene, name and glide as they
  // were.
  if (!isPlainName(szFile)) {
    QZSingleton<QZLog>::get_instance().error(" ... GameMap::showMap refused map file name %s",
                                             szFile);
    return;
  }
  m_nSceneId = nSceneId;
  stopMove();
  m_strMapName = szMapName != nullptr ? szMapName : "";
  // Compared as it is stored: at most 63 characters.
  char szCut[kMapFileSize];
  // strncpy writes no zero when the name fills the space, hence the next line. Without the cut, a
  // 70-character name would never equal its stored form and would ask for a load on every call.
  std::strncpy(szCut, szFile, kMapFileSize - 1);
  szCut[kMapFileSize - 1] = '\0';
  if (std::strcmp(m_sMapFile, szCut) != 0) {
    setLoadingMap(true);
    std::memcpy(m_sMapFile, szCut, kMapFileSize);
    QZSingleton<QZEventDispatcher>::get_instance().pushEvent(QZ_MAP_NEED_LOAD, x, y);
    GameSounds::getInstance()->stopMapSound();
  } else {
    QZSingleton<QZLog>::get_instance().info(
        " ... GameMap::showMap strcmp(m_sMapFile, mapFile) == 0 ");
    // The same file needs no load, so the ready event is just sent again. If a load is still
    // pending, the flag must stay true.
    if (!m_bLoadingMap) setLoadingMap(false);
  }
  DSLData* scenes = QZSceneProvider::getScenes();
  DSLData* scene = QZSceneProvider::getSceneById(nSceneId);
  // An unknown scene id falls back to the first record; without any record the type is 0.
  if (scene == nullptr && scenes != nullptr) scene = scenes->getObjectByIndex(0);
  m_nSceneType = scene != nullptr ? truncToInt(scene->getNumber("sceneType")) : 0;
}
