/*
 * Binds the world and the map to the life of one layer and carries a map load through its stages.
 * The constructor hooks up the ticker and the two event handlers; the first handler passes the
 * request on as the second event, whose handler loads the files and schedules the final step.
 * Destroying the layer frees the shared world and map, so nothing may keep using them afterwards.
 */
#include "WorldSceneLayer.h"

#include <cstdlib>
#include <string>

#include "common/log/QZLog.h"
#include "platform/render/TextureCache.h"
#include "qzcore/core/qzCoreApp.h"
#include "qzcore/core/qzEventDispatcher.h"
#include "qzcore/core/qzLuaFunction.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/map/QZSceneProvider.h"
#include "qzgame/player/LocalPlayer.h"
#include "qzgame/world/QZGameWorld.h"

namespace qzhost {

namespace {

QZLog& log() {
  return QZSingleton<QZLog>::get_instance();
}

// The event's x and y, or -1 and -1 unless it carries exactly two.
void cellOf(const EVENT* event, int& x, int& y) {
  // The pair -1,-1 means that no cell was given, and onLoadMapComplete then uses the player's own.
  x = y = -1;
  if (event != nullptr && event->m_vArgs.size() == 2) {
    x = atoi(event->m_vArgs[0].c_str());
    y = atoi(event->m_vArgs[1].c_str());
  }
}

}  // namespace

WorldSceneLayer* WorldSceneLayer::create(QZCoreApp* app) {
  WorldSceneLayer* layer = new WorldSceneLayer(app);
  // A failed init drops the only reference, so the destructor undoes what the constructor
  // registered.
  if (!layer->init()) {
    layer->release();
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

WorldSceneLayer::WorldSceneLayer(QZCoreApp* app) : m_pApp(app) {
  m_pApp->addTicker(QZGameWorld::shareInstance());
  QZEventDispatcher& bus = QZSingleton<QZEventDispatcher>::get_instance();
  // The handlers are static, so the layer travels as the user pointer; unregistering passes the
  // same three values.
  bus.registerEventHandler(uint32_t(QZ_MAP_NEED_LOAD), &onNeedLoadMap, this);
  bus.registerEventHandler(uint32_t(QZ_MAP_LOAD_COMPLETE), &onLoadMapComplete, this);
}

WorldSceneLayer::~WorldSceneLayer() {
  // The world leaves the ticker list before it is freed, so the application is not left ticking a
  // dead object.
  m_pApp->delTicker(QZGameWorld::shareInstance());
  LocalPlayer::setMainPlayer(nullptr);
  QZGameWorld::freeShareInstance();
  GameMap::freeShareInstance();
  QZEventDispatcher& bus = QZSingleton<QZEventDispatcher>::get_instance();
  bus.unregisterEventHandler(uint32_t(QZ_MAP_NEED_LOAD), &onNeedLoadMap, this);
  bus.unregisterEventHandler(uint32_t(QZ_MAP_LOAD_COMPLETE), &onLoadMapComplete, this);
}

bool WorldSceneLayer::init() {
  if (!engine::Layer::init()) return false;
  QZGameWorld::shareInstance()->init();
  GameMap::shareInstance()->setDisplayContainer(this);
  callGlobalLuaFunction("ShowLoadingPanel", "i>", 2);
  return true;
}

// Loads nothing itself and passes the cell on, including -1,-1 when the event had none.
void WorldSceneLayer::onNeedLoadMap(const EVENT* event, void* user) {
  log().info(" ... WorldSceneLayer: map needed");
  callGlobalLuaFunction("ShowLoadingPanel", "i>", 2);
  int x, y;
  cellOf(event, x, y);
  QZSingleton<QZEventDispatcher>::get_instance().pushEvent(uint32_t(QZ_MAP_LOAD_COMPLETE), x, y);
  (void)user;
}

// The map's name and scene id must already be set when this event arrives, as the file paths and
// the scene record are taken from them.
void WorldSceneLayer::onLoadMapComplete(const EVENT* event, void* user) {
  WorldSceneLayer* self = static_cast<WorldSceneLayer*>(user);
  int x, y;
  cellOf(event, x, y);
  GameMap* map = GameMap::shareInstance();
  const std::string base = "clientdata/map/" + map->getMapName();
  log().info(" ... WorldSceneLayer: loading %s", base.c_str());
  map->setSceneConfig(QZSceneProvider::getSceneById(map->getSceneId()));
  map->loadFile((base + ".dkm").c_str());
  map->setMinimapTexture(
      engine::TextureCache::sharedTextureCache()->addImage((base + ".jpg").c_str()));
  if (LocalPlayer* player = LocalPlayer::getMainPlayer()) {
    // One missing coordinate discards both: 12,-1 becomes the player's current cell, not a mix of
    // the two.
    if (x == -1 || y == -1) {
      x = player->getCurrentX();
      y = player->getCurrentY();
    }
    map->setCurrentPosition(x, y);
    QZGameWorld::shareInstance()->doMapChangeComplete();
  } else {
    log().error(" ... WorldSceneLayer: a map loaded without a main player");
  }
  // Scheduled even without a main player, so the loading flag and the panel are still cleared.
  if (self != nullptr)
    self->scheduleOnce(schedule_selector(WorldSceneLayer::onDelayComplete), 2.0f);
}

void WorldSceneLayer::onDelayComplete(float) {
  GameMap* map = GameMap::shareInstance();
  map->setLoadingMap(false);
  callGlobalLuaFunction("HideLoadingPanel", "i>", 1);
  if (LocalPlayer* player = LocalPlayer::getMainPlayer()) {
    player->setCurrentXY(player->getCurrentX(), player->getCurrentY());
    if (player->isPathSuspended()) player->resumeFindPath();
  }
  ++m_nMapsLoaded;
  log().info(" ... WorldSceneLayer: map %d shown", int(map->getSceneId()));
  // Called last, so the callback finds the loading flag cleared, the path resumed and this map
  // already counted.
  if (m_MapShown) m_MapShown(int(map->getSceneId()));
}

}  // namespace qzhost
