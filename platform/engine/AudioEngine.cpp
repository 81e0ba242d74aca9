/*
 * Records audio requests as plain state in one shared object. Music is a single slot of path,
 * loop, playing and paused flags, while effects live in a map by id until they are stopped or the
 * engine ends. Starting music or an effect after end clears the ended flag again.
 */
#include "platform/engine/AudioEngine.h"

#include "platform/engine/EngineLog.h"

namespace engine {

namespace {
float clampVolume(float v) {
  return v < 0.f ? 0.f : (v > 1.f ? 1.f : v);
}
}  // namespace

AudioEngine* AudioEngine::sharedEngine() {
  static AudioEngine* engine = new AudioEngine();  // lives to the end
  return engine;
}

void AudioEngine::end() {
  AudioEngine* a = sharedEngine();
  a->stopBackgroundMusic(true);
  a->m_strMusicPath.clear();
  a->m_bMusicLoop = false;
  a->m_effects.clear();
  // m_uNextEffectId is not reset, so ids handed out before the end are not reused straight away.
  a->m_uEffectsPlayed = 0;
  a->m_bEnded = true;
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
  m_fMusicVolume = clampVolume(volume);
}
void AudioEngine::setEffectsVolume(float volume) {
  m_fEffectsVolume = clampVolume(volume);
}

void AudioEngine::playBackgroundMusic(const char* path, bool loop) {
  if (!path || !*path) return;
  m_strMusicPath = path;
  m_bMusicLoop = loop;
  m_bMusicPlaying = true;
  m_bMusicPaused = false;
  m_bEnded = false;
  engineLog(kLogDebug, "audio: music %s%s", path, loop ? " (loop)" : "");
}

// The path and loop flag stay readable after a stop; only end clears them.
void AudioEngine::stopBackgroundMusic(bool) {
  m_bMusicPlaying = false;
  m_bMusicPaused = false;
}

void AudioEngine::pauseBackgroundMusic() {
  if (m_bMusicPlaying) m_bMusicPaused = true;
}

void AudioEngine::resumeBackgroundMusic() {
  // Stopped music stays stopped, because m_bMusicPlaying is not touched.
  m_bMusicPaused = false;
}

unsigned int AudioEngine::playEffect(const char* path, bool loop) {
  if (!path || !*path) return 0;
  unsigned int id = m_uNextEffectId++;
  // 0 is the result for a refused path, so the counter skips it when it wraps.
  if (m_uNextEffectId == 0) m_uNextEffectId = 1;
  Effect e;
  e.path = path;
  e.loop = loop;
  m_effects[id] = e;
  // Counts starts, so stopping effects does not lower it.
  ++m_uEffectsPlayed;
  m_bEnded = false;
  return id;
}

void AudioEngine::stopEffect(unsigned int id) {
  m_effects.erase(id);
}

void AudioEngine::pauseEffect(unsigned int id) {
  auto it = m_effects.find(id);
  if (it != m_effects.end()) it->second.paused = true;
}

void AudioEngine::resumeEffect(unsigned int id) {
  auto it = m_effects.find(id);
  if (it != m_effects.end()) it->second.paused = false;
}

void AudioEngine::stopAllEffects() {
  m_effects.clear();
}

}  // namespace engine
