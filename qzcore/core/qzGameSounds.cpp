/*
 * Plays map music and effects from local files and fetches those that are absent or outdated. A
 * play call either hands the path to the audio engine or starts a download and returns without
 * sound; m_mapPending then blocks further requests for that path. onHttpLoadComplete saves the
 * file and sets two atomic flags, and the once-a-second tick takes succeeded entries off the map.
 * g_soundFile remembers the wanted map music and g_fullSoundFile its path, which lets tick
 * recognise and start it.
 */
#include "qzcore/core/qzGameSounds.h"

#include <cstdio>
#include <cstring>

#include "common/log/QZLog.h"
#include "platform/engine/AudioEngine.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scheduler.h"
#include "qzcore/core/ITaskContext.h"
#include "qzcore/core/qzUpdateManager.h"
#include "qzcore/loader/MDPPacket.h"
#include "qzcore/loader/QZPackageFiles.h"
#include "qzcore/loader/WriteAblePath.h"
#include "qzcore/loader/qzHttpLoader.h"

char g_soundFile[128] = {};
char g_fullSoundFile[128] = {};

namespace {
const char* const kGameFolder = "sounds/game/";
const char* const kEffectFolder = "sounds/effect/";
const char* const kMonsterFolder = "sounds/monster/";
const char* const kMapFolder = "sounds/map/";
const char* const kSoundEnding = ".mp3";

QZLog& log() {
  return QZSingleton<QZLog>::get_instance();
}
}  // namespace

bool saveTextureToDisk(const char* name, const void* data, int length) {
  return saveDownloadToDisk(name, data, length);
}

GameSounds* GameSounds::getInstance() {
  // Lives to the end of the process (the scheduler holds it too).
  static GameSounds* s_pInstance = new GameSounds();
  return s_pInstance;
}

GameSounds::GameSounds() : m_bEnabled(true), m_bBackgroundEnabled(true) {
  engine::AudioEngine::sharedEngine()->setBackgroundMusicVolume(0.3f);
  engine::AudioEngine::sharedEngine()->setEffectsVolume(0.4f);
  engine::Director::sharedDirector()->getScheduler()->scheduleSelector(
      schedule_selector(GameSounds::tick), this, 1.0f, engine::Scheduler::kRepeatForever, 0.0f,
      false);
}

GameSounds::~GameSounds() {
  engine::Director::sharedDirector()->getScheduler()->unscheduleSelector(
      schedule_selector(GameSounds::tick), this);
  for (auto& e : m_mapPending) e.second->release();
}

std::string GameSounds::soundPath(int id, int kind) {
  // Pads to five digits: id 42 of kind 1 gives sounds/effect/00042.mp3. Longer ids keep all their
  // digits, and an unknown kind gets no folder.
  char number[16];
  snprintf(number, sizeof(number), "%05d", id);
  const char* folder = kind == 0   ? kGameFolder
                       : kind == 1 ? kEffectFolder
                       : kind == 2 ? kMonsterFolder
                                   : "";
  return std::string(folder) + number + kSoundEnding;
}

// Switching on replays the name in g_soundFile, which playMapSound records even while music is
// off.
void GameSounds::setBackgroudSoundEnabled(bool on) {
  if (on == m_bBackgroundEnabled) return;
  m_bBackgroundEnabled = on;
  if (!on)
    engine::AudioEngine::sharedEngine()->stopBackgroundMusic(true);
  else if (g_soundFile[0] != '\0')
    playMapSound(g_soundFile, true);
}

void GameSounds::stopMapSound() {
  engine::AudioEngine::sharedEngine()->stopBackgroundMusic(true);
}

void GameSounds::playMapSound(const std::string& name, bool loop) {
  if (!name.empty() && !isSafeRelativePath(name.c_str())) {
    log().error(" ... GameSounds refused the map music name: %s", name.c_str());
    return;
  }
  if (name.size() >= sizeof(g_soundFile)) {
    log().error(" ... GameSounds map music name too long: %s", name.c_str());
    return;
  }
  // Stored before the enabled check so that a later switch-on knows the current map; an empty name
  // clears it.
  snprintf(g_soundFile, sizeof(g_soundFile), "%s", name.c_str());
  if (!m_bBackgroundEnabled || name.empty()) return;
  std::string full = std::string(kMapFolder) + name;
  // The folder takes 11 characters, so a name of up to 116 fits the 128 bytes with its terminator;
  // a longer one is not played.
  if (full.size() >= sizeof(g_fullSoundFile)) return;
  snprintf(g_fullSoundFile, sizeof(g_fullSoundFile), "%s", full.c_str());
  if (isPending(full)) return;
  if (QZPackageFiles::isFileExist(QZPackageFiles::fullPathForFilename(full.c_str())) &&
      _isValidVersion(full.c_str()))
    engine::AudioEngine::sharedEngine()->playBackgroundMusic(full.c_str(), loop);
  else
    loadSoundFromHttp(full.c_str());
}

void GameSounds::playSound(int id) {
  if (m_bEnabled && id > 0) playEffect(soundPath(id, 0).c_str());
}

void GameSounds::playEffectSound(int id, int kind) {
  if (m_bEnabled && id > 0) playEffect(soundPath(id, kind).c_str());
}

void GameSounds::playEffect(const char* path) {
  // An effect asked for during its download is dropped, not queued; only a request after tick has
  // cleared the entry can play it.
  if (path == nullptr || isPending(path)) return;
  if (QZPackageFiles::isFileExist(QZPackageFiles::fullPathForFilename(path)) &&
      _isValidVersion(path))
    engine::AudioEngine::sharedEngine()->playEffect(path, false);
  else
    loadSoundFromHttp(path);
}

void GameSounds::loadSoundFromHttp(const char* path) {
  if (path == nullptr || isPending(path)) return;
  QZSoundLoadData* data = new QZSoundLoadData();
  // Entered before the task is queued, so a repeated request finds it pending. The map holds the
  // reference from new; the task carries a plain pointer.
  m_mapPending[path] = data;
  ITaskContext* task = new ITaskContext();
  task->m_pUserObject = data;
  task->m_pTarget = this;
  task->m_pfnCallback = callfuncO_selector(GameSounds::onHttpLoadComplete);
  char url[260];
  if (snprintf(url, sizeof(url), "%s%s", MDPPacket::getWebSite(), path) >= int(sizeof(url)))
    log().error(" ... GameSounds url cut: %s", url);
  task->setUrl(url);
  task->setPath(path);
  task->m_btWorkerCallback = 1;
  QZHttpLoader::shareInstance(0, 0)->addTask(task, 0, 2);
  task->release();
}

void GameSounds::onHttpLoadComplete(engine::Object* object) {
  ITaskContext* task = static_cast<ITaskContext*>(object);
  if (task == nullptr) return;
  QZSoundLoadData* data = static_cast<QZSoundLoadData*>(task->m_pUserObject);
  if (task->m_btSucceed == 1) {
    saveTextureToDisk(task->m_szPath, task->m_pData, task->m_nDataLen);
    QZUpdateManager::sharedInstance()->notifyUpdateComplete(task->m_szPath, nullptr, 0);
    if (data) data->m_bSucceed.store(true);
  } else {
    log().error(" ... GameSounds load sound failure");
    if (data) data->m_bSucceed.store(false);
  }
  // Set last, after the file is saved and m_bSucceed is final, because tick tests this flag first.
  if (data) data->m_bFinished.store(true);
}

void GameSounds::tick(float) {
  for (auto it = m_mapPending.begin(); it != m_mapPending.end(); ++it) {
    QZSoundLoadData* data = it->second;
    if (!data->m_bFinished.load() || !data->m_bSucceed.load()) continue;
    // Compared before the erase, which destroys the key. Music since replaced by another track no
    // longer matches g_fullSoundFile and does not start.
    bool music = it->first == g_fullSoundFile;
    data->release();
    // Erasing first lets playMapSound get past its pending check; it also invalidates the
    // iterator, hence the return after one entry per tick.
    m_mapPending.erase(it);
    if (music) playMapSound(g_soundFile, true);
    return;
  }
}

bool GameSounds::_isValidVersion(const char* path) {
  return !QZUpdateManager::sharedInstance()->isUpdateTarget(path);
}

void GameSounds::clearResources() {
  engine::AudioEngine::end();
}
