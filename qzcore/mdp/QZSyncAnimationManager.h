#pragma once
// The one ticker that drives every playing movie with the world time, and
// disposes of the movies that asked for it after walking them.
#include <cstddef>
#include <cstdint>
#include <set>

#include "qzcore/core/ITicker.h"

class MDPMovie;

class QZSyncAnimationManager : public ITicker {
 public:
  static QZSyncAnimationManager* getInstance();
  ~QZSyncAnimationManager();

  void addSyncAnimation(MDPMovie* movie);
  void removeSyncAnimation(MDPMovie* movie);
  void clear();
  bool contains(MDPMovie* movie) const { return m_setMovies.count(movie) != 0; }
  size_t size() const { return m_setMovies.size(); }
  void onTick(uint32_t now) override;

 private:
  QZSyncAnimationManager() = default;
  std::set<MDPMovie*> m_setMovies;
};
