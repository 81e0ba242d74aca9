#include "qzcore/mdp/QZSyncAnimationManager.h"

#include <vector>

#include "qzcore/core/qzCoreApp.h"
#include "qzcore/mdp/MDPMovie.h"

namespace {
uint32_t s_uLastWorldTime = 0;
}

QZSyncAnimationManager* QZSyncAnimationManager::getInstance() {
  static QZSyncAnimationManager s_instance;
  return &s_instance;
}

QZSyncAnimationManager::~QZSyncAnimationManager() {
  m_setMovies.clear();
}

void QZSyncAnimationManager::addSyncAnimation(MDPMovie* movie) {
  if (movie != nullptr) m_setMovies.insert(movie);
}

void QZSyncAnimationManager::removeSyncAnimation(MDPMovie* movie) {
  m_setMovies.erase(movie);
}

void QZSyncAnimationManager::clear() {
  m_setMovies.clear();
}

void QZSyncAnimationManager::onTick(uint32_t now) {
  if (m_setMovies.empty()) return;
  uint32_t time = now;
  uint32_t world = g_pCoreApp ? g_pCoreApp->getWorldTime() : 0;
  if (world != 0 && world != s_uLastWorldTime) {
    time = world;
    s_uLastWorldTime = world;
  }
  // A movie's step may call its target or script handler, which may stop,
  // play or release any movie: the walk goes over a snapshot of the set,
  // each movie held until the end of the tick, and skips the movies that
  // left the set meanwhile. The disposals are collected and applied after
  // the walk.
  std::vector<MDPMovie*> walk(m_setMovies.begin(), m_setMovies.end());
  for (MDPMovie* movie : walk) movie->retain();
  std::vector<MDPMovie*> disposal;
  for (MDPMovie* movie : walk) {
    if (m_setMovies.count(movie) == 0) continue;
    if (movie->getNeedDispose())
      disposal.push_back(movie);
    else if (movie->getPlaying())
      movie->tick(time);
  }
  for (MDPMovie* movie : disposal) {
    if (m_setMovies.count(movie) == 0) continue;  // stopped meanwhile
    if (movie->isRemove()) movie->removeFromParent();
    m_setMovies.erase(movie);
    movie->setPlaying(false);
    movie->setAddedUpdate(false);
  }
  for (MDPMovie* movie : walk) movie->release();
}
