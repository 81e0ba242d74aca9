/*
 * Ties one shared world, map and main player to however many scene layers are alive. The
 * constructor registers static handlers for two map events with the scene as user data; the first
 * only posts the second, whose handler loads the files and schedules a delayed finish. The list in
 * liveScenes() decides in the destructor whether the shared state is handed on or torn down, so
 * each constructed scene must be destroyed exactly once.
 */
#include "qzgame/app/QZGameScene.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/log/QZLog.h"
#include "platform/engine/Director.h"
#include "platform/engine/LuaEngine.h"
#include "platform/engine/LuaStack.h"
#include "platform/engine/ScriptTypes.h"
#include "platform/engine/Touch.h"
#include "platform/engine/TouchDispatcher.h"
#include "platform/render/SpriteFrameCache.h"
#include "platform/render/TextureCache.h"
#include "qzcore/cbp/qzDslData.h"
#include "qzcore/core/qzCoreApp.h"
#include "qzcore/core/qzEventDispatcher.h"
#include "qzcore/core/qzGameSounds.h"
#include "qzcore/core/qzLuaFunction.h"
#include "qzcore/core/qzResourceManager.h"
#include "qzgame/app/MiniMapPanel.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/map/QZSceneProvider.h"
#include "qzgame/player/LocalPlayer.h"
#include "qzgame/world/QZGameWorld.h"

namespace {

QZLog& log() {
  return QZSingleton<QZLog>::get_instance();
}

QZEventDispatcher& bus() {
  return QZSingleton<QZEventDispatcher>::get_instance();
}

// A decimal integer as the server wrote it: what does not parse is 0, what
// is out of range saturates.
int decimal(const std::string& text) {
  errno = 0;
  const long v = std::strtol(text.c_str(), nullptr, 10);
  // Where long has 64 bits, "3000000000" parses in full and is cut to 2147483647 here; where it
  // has 32, strtol has already stopped at the limit.
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// The event's x and y, or -1 and -1 unless it carries exactly two.
void cellOf(const EVENT* event, int& x, int& y) {
  x = y = -1;
  if (event != nullptr && event->m_vArgs.size() == 2) {
    x = decimal(event->m_vArgs[0]);
    y = decimal(event->m_vArgs[1]);
  }
}

// Map names come from the server: only plain names make file names.
bool isPlainMapName(const std::string& name) {
  // The two dots are looked for anywhere, so "a..b" is refused as well as "../a".
  return !name.empty() && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos && name.find("..") == std::string::npos;
}

// The scenes alive, oldest first.
std::vector<QZGameScene*>& liveScenes() {
  static std::vector<QZGameScene*> s_vScenes;
  return s_vScenes;
}

}  // namespace

QZGameScene* QZGameScene::create() {
  QZGameScene* scene = new QZGameScene();
  if (!scene->init()) {
    // The constructor has already registered the handlers and listed the scene, so this delete
    // undoes both; if no other scene lives, it also ends the shared world and map.
    delete scene;
    return nullptr;
  }
  scene->autorelease();
  return scene;
}

QZGameScene::QZGameScene() {
  // Ticked once, however many scenes show it.
  if (g_pCoreApp != nullptr) {
    g_pCoreApp->delTicker(QZGameWorld::shareInstance());
    g_pCoreApp->addTicker(QZGameWorld::shareInstance());
  }
  liveScenes().push_back(this);
  bus().registerEventHandler(uint32_t(QZ_MAP_NEED_LOAD), &QZGameScene::onNeedLoadMap, this);
  bus().registerEventHandler(uint32_t(QZ_MAP_LOAD_COMPLETE), &QZGameScene::onLoadMapComplete, this);
}

QZGameScene::~QZGameScene() {
  // The handlers carry the raw scene pointer. They must go, with the same id, function and pointer
  // as at registration, before anything else is taken down.
  bus().unregisterEventHandler(uint32_t(QZ_MAP_NEED_LOAD), &QZGameScene::onNeedLoadMap, this);
  bus().unregisterEventHandler(uint32_t(QZ_MAP_LOAD_COMPLETE), &QZGameScene::onLoadMapComplete,
                               this);
  std::vector<QZGameScene*>& scenes = liveScenes();
  // The search always finds this scene: the constructor added it and only this line removes
  // entries. The list must shrink before the test below, which asks whether other scenes remain.
  scenes.erase(std::find(scenes.begin(), scenes.end(), this));
  if (!scenes.empty()) {
    // The map shown here goes on in the newest scene.
    GameMap* map = GameMap::shareInstance();
    // The list no longer holds this scene, so back() is the newest survivor. When another scene
    // already has the display, it keeps it.
    if (map->getDisplayContainer() == this) map->setDisplayContainer(scenes.back());
    removeAllChildrenWithCleanup(true);
    return;
  }
  if (g_pCoreApp != nullptr && QZGameWorld::hasInstance())
    g_pCoreApp->delTicker(QZGameWorld::shareInstance());
  // The main player first: the world it belongs to goes next.
  LocalPlayer::setMainPlayer(nullptr);
  QZGameWorld::freeShareInstance();
  GameMap::freeShareInstance();
  GameSounds::getInstance()->stopMapSound();
  GameSounds::getInstance()->clearResources();
  // The map's display layers are children of this layer: they let go of
  // their pictures before the unused ones are freed.
  removeAllChildrenWithCleanup(true);
  QZResourceManager& resources = QZSingleton<QZResourceManager>::get_instance();
  resources.clearUnusedTexture();
  resources.clearUnusedMDP();
  engine::SpriteFrameCache::sharedSpriteFrameCache()->removeUnusedSpriteFrames();
  engine::TextureCache::sharedTextureCache()->removeUnusedTextures();
}

bool QZGameScene::init() {
  if (!engine::Layer::init()) return false;
  // Runs for every new scene, also while an older one lives: the shared world's init is called
  // again and the map's display moves to this layer.
  QZGameWorld::shareInstance()->init();
  GameMap::shareInstance()->setDisplayContainer(this);
  callGlobalLuaFunction("ShowLoadingPanel", "i>", 2);
  setTouchEnabled(true);
  return true;
}

void QZGameScene::registerTouchDelegate() {
  engine::Director::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, 0, true);
}

bool QZGameScene::touchBegan(engine::Touch* touch, engine::Event*) {
  // Returning false declines the touch, so a targeted delegate gets no moved or ended call for it
  // and the touch is not swallowed.
  if (LocalPlayer::getMainPlayer() == nullptr || GameMap::shareInstance()->isLoadingMap())
    return false;
  onExcuteScriptTouchHandler(1, touch);
  return true;
}

void QZGameScene::touchMoved(engine::Touch* touch, engine::Event*) {
  onExcuteScriptTouchHandler(2, touch);
}

void QZGameScene::touchEnded(engine::Touch* touch, engine::Event*) {
  // The main player may have gone since the touch began, so it is looked up again before the
  // script hears of the end.
  if (LocalPlayer::getMainPlayer() != nullptr) onExcuteScriptTouchHandler(3, touch);
}

void QZGameScene::touchCancelled(engine::Touch*, engine::Event*) {}

void QZGameScene::onExcuteScriptTouchHandler(int eventType, engine::Touch* touch) {
  const int handler = getScriptTouchHandler();
  // Handler 0 means that no script function is registered.
  if (handler == 0) return;
  engine::LuaStack* stack = engine::LuaEngine::defaultEngine()->getLuaStack();
  if (stack == nullptr) return;
  stack->pushInt(eventType);
  stack->pushObject(touch, engine::script::kTypeTouch);
  // The 2 is the number of arguments pushed above, event type first and touch second; it has to
  // change with the pushes.
  stack->executeFunctionByHandler(handler, 2);
  stack->clean();
}

void QZGameScene::onNeedLoadMap(const EVENT* event, void* userData) {
  log().info(" ... QZGameScene:onNeedLoadMap");
  if (userData == nullptr) log().error(" ... QZGameScene::onNeedLoadMap  pScene is NULL ");
  callGlobalLuaFunction("ShowLoadingPanel", "i>", 2);
  int x, y;
  // An event without exactly two arguments is passed on as -1 and -1, which onLoadMapComplete
  // reads as "use the player's own cell".
  cellOf(event, x, y);
  bus().pushEvent(uint32_t(QZ_MAP_LOAD_COMPLETE), x, y);
  GameSounds::getInstance()->clearResources();
}

void QZGameScene::onLoadMapComplete(const EVENT* event, void* userData) {
  log().info(" ... QZGameScene:onLoadMapComplete");
  QZGameScene* scene = static_cast<QZGameScene*>(userData);
  if (scene == nullptr) log().error(" ... QZGameScene::onLoadMapComplete  pScene is NULL ");
  int x, y;
  cellOf(event, x, y);
  GameMap* map = GameMap::shareInstance();
  const std::string& name = map->getMapName();
  // Stays null when the name is refused or the picture does not load; the minimap panel is then
  // handed null.
  engine::Texture2D* minimap = nullptr;
  map->setSceneConfig(QZSceneProvider::getSceneById(map->getSceneId()));
  if (isPlainMapName(name)) {
    const std::string base = "clientdata/map/" + name;
    map->loadFile((base + ".dkm").c_str());
    minimap = engine::TextureCache::sharedTextureCache()->addImage((base + ".jpg").c_str());
    map->setMinimapTexture(minimap);
  } else {
    log().error(" ... QZGameScene::onLoadMapComplete refused the map name '%s'", name.c_str());
  }
  if (LocalPlayer* player = LocalPlayer::getMainPlayer()) {
    // One -1 is enough to replace both coordinates: (12, 30) moves the view there, while (-1, 30)
    // takes the player's x and y together.
    if (x == -1 || y == -1) {
      x = player->getCurrentX();
      y = player->getCurrentY();
    }
    map->setCurrentPosition(x, y);
    QZGameWorld::shareInstance()->doMapChangeComplete();
  } else {
    log().error(" ... QZGameScene::onLoadMapComplete   mainPlayer is null");
  }
  // Without a scene there is nothing to schedule on, so loading finishes at once and no scene
  // music is started.
  if (scene != nullptr) {
    if (MiniMapPanel* panel = dynamic_cast<MiniMapPanel*>(scene->getChildByTag(kMinimapTag)))
      panel->setMinimapTexture(minimap);
    scene->scheduleOnce(schedule_selector(QZGameScene::onDelayComplete), kCompletionDelay);
  } else {
    finishLoading();
  }
}

void QZGameScene::finishLoading() {
  // touchBegan refuses touches while this flag is set, so clearing it is what makes the map
  // respond again. It is cleared before a suspended path is resumed.
  GameMap::shareInstance()->setLoadingMap(false);
  callGlobalLuaFunction("HideLoadingPanel", "i>", 1);
  if (LocalPlayer* player = LocalPlayer::getMainPlayer()) {
    player->setCurrentXY(player->getCurrentX(), player->getCurrentY());
    if (player->isPathSuspended()) player->resumeFindPath();
  }
}

void QZGameScene::onDelayComplete(float) {
  log().info(" ... QZGameScene:onDelayComplete");
  finishLoading();
  playSceneMusic();
  log().info(" ... QZGameScene:onDelayComplete -- end");
}

void QZGameScene::playSceneMusic() {
  const int id = GameMap::shareInstance()->getSceneId();
  DSLData* scenes = QZSceneProvider::getScenes();
  int found = -1;
  if (scenes != nullptr) {
    auto matches = [&](int index) {
      DSLData* s = scenes->getObjectByIndex(index);
      return s != nullptr && s->isValid() && BaseMap::truncToInt(s->getNumber("scenceid")) == id;
    };
    // The record at index id is tried first, and the table is scanned only when that one does not
    // match. For id 7, a record 7 whose scenceid is 7 is taken directly; if its scenceid is 9, the
    // scan runs from index 0 and stops at the first record with 7.
    if (matches(id)) {
      found = id;
    } else {
      const int n = static_cast<int>(scenes->getArraySize());
      for (int i = 0; i < n && found < 0; ++i)
        if (matches(i)) found = i;
    }
  }
  // Index 0 stays silent: the data keeps a placeholder entry there.
  const char* music = found > 0 ? scenes->getObjectByIndex(found)->getString("music") : nullptr;
  // Covers both no match (-1) and the placeholder (0).
  if (found <= 0) {
    log().error(" ... pScene is null.");
    return;
  }
  // A scene without a music entry starts nothing, and this method does not stop a track that is
  // already playing.
  if (music == nullptr || music[0] == '\0') return;
  GameSounds::getInstance()->playMapSound(music, true);
}
