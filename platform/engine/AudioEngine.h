// The audio engine. There is no sound device here: this stand-in keeps
// what the game asked for (volumes, the music with its loop flag and
// state, the effects with their ids) so that tests and the host can read
// it back.
#pragma once

#include <map>
#include <string>

namespace engine {

class AudioEngine {
 public:
  struct Effect {
    std::string path;
    bool loop = false;
    bool paused = false;
  };

  static AudioEngine* sharedEngine();
  // Stops everything and forgets what was played (volumes stay).
  static void end();

  void setBackgroundMusicVolume(float volume);  // clamped to 0..1
  float getBackgroundMusicVolume() const { return m_fMusicVolume; }
  void setEffectsVolume(float volume);
  float getEffectsVolume() const { return m_fEffectsVolume; }

  void playBackgroundMusic(const char* path, bool loop = false);
  void stopBackgroundMusic(bool releaseData = false);
  void pauseBackgroundMusic();
  void resumeBackgroundMusic();
  void rewindBackgroundMusic() {}
  bool isBackgroundMusicPlaying() const { return m_bMusicPlaying && !m_bMusicPaused; }
  const std::string& getBackgroundMusicPath() const { return m_strMusicPath; }
  bool isBackgroundMusicLooping() const { return m_bMusicLoop; }
  bool isBackgroundMusicPaused() const { return m_bMusicPaused; }

  // Returns the effect's id (> 0), 0 for no path.
  unsigned int playEffect(const char* path, bool loop = false);
  void stopEffect(unsigned int id);
  void pauseEffect(unsigned int id);
  void resumeEffect(unsigned int id);
  void stopAllEffects();
  void preloadEffect(const char* path) { (void)path; }
  void unloadEffect(const char* path) { (void)path; }
  // Effects that play (or are paused) by id.
  const std::map<unsigned int, Effect>& getEffects() const { return m_effects; }
  // How many effects were started since the last end.
  unsigned int getEffectsPlayed() const { return m_uEffectsPlayed; }
  bool hasEnded() const { return m_bEnded; }

 private:
  AudioEngine() = default;

  float m_fMusicVolume = 1.f;
  float m_fEffectsVolume = 1.f;
  std::string m_strMusicPath;
  bool m_bMusicPlaying = false;
  bool m_bMusicPaused = false;
  bool m_bMusicLoop = false;
  std::map<unsigned int, Effect> m_effects;
  unsigned int m_uNextEffectId = 1;
  unsigned int m_uEffectsPlayed = 0;
  bool m_bEnded = false;
};

}  // namespace engine
