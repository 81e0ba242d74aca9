#pragma once
// The game's sound service over the engine's audio engine: background music
// per map and short effects by numeric id. A file that is missing, or that
// the update manager still marks as out of date, is downloaded from the
// resource web site, saved under the writable folder and used the next time
// it is asked for; map music restarts by itself once its file has arrived.
#include <atomic>
#include <map>
#include <string>

#include "platform/engine/Object.h"

class QZSoundLoadData : public engine::Object {
 public:
  std::atomic<bool> m_bFinished{false};
  std::atomic<bool> m_bSucceed{false};
};

class GameSounds : public engine::Object {
 public:
  static GameSounds* getInstance();
  ~GameSounds() override;

  void setEnabled(bool enabled) { m_bEnabled = enabled; }
  bool getEnabled() const { return m_bEnabled; }
  void setBackgroudSoundEnabled(bool on);
  bool getBackgroudSoundEnabled() const { return m_bBackgroundEnabled; }
  void stopMapSound();
  void playMapSound(const std::string& name, bool loop = true);
  void playSound(int id);
  void playSoundByType(int type, int index = 0) { playSound(type + index); }
  void playEffectSound(int id, int kind = 1);
  void playEffect(const char* path);
  void loadSoundFromHttp(const char* path);
  void onHttpLoadComplete(engine::Object* task);
  void tick(float dt);
  bool _isValidVersion(const char* path);
  void clearResources();

  // The relative path of a sound id of a kind (0 game, 1 effect, 2 monster).
  static std::string soundPath(int id, int kind);
  bool isPending(const std::string& path) const { return m_mapPending.count(path) != 0; }
  size_t pendingCount() const { return m_mapPending.size(); }

 private:
  GameSounds();
  std::map<std::string, QZSoundLoadData*> m_mapPending;
  bool m_bEnabled;
  bool m_bBackgroundEnabled;
};

// Stores downloaded bytes under the writable folder (see saveDownloadToDisk).
bool saveTextureToDisk(const char* name, const void* data, int length);

extern char g_soundFile[128];
extern char g_fullSoundFile[128];
