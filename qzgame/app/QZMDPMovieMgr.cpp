/*
 * Starts a one-off movie from one of two packages; the public calls differ only in the package
 * name they hand to playFrom. That method settles the parent first, then creates the movie, sets
 * it up, attaches it and plays it. Both failing cases return before anything is created, so they
 * leave nothing to undo.
 */
#include "qzgame/app/QZMDPMovieMgr.h"

#include "common/log/QZLog.h"
#include "qzcore/core/qzResourceManager.h"
#include "qzcore/mdp/MDPMovie.h"
#include "qzgame/app/QZUIManager.h"
#include "qzgame/map/GameMap.h"

MDPMovie* QZMDPMovieMgr::playMDPMovie(int id, const engine::Point& position, engine::Node* parent,
                                      int loops, int interval, bool toUI) {
  return playFrom(MDP_EFFECT, id, position, parent, loops, interval, toUI);
}

MDPMovie* QZMDPMovieMgr::playSkillMDPMovie(int id, const engine::Point& position,
                                           engine::Node* parent, int loops, int interval,
                                           bool toUI) {
  return playFrom(MDP_SKILL_EFFECT, id, position, parent, loops, interval, toUI);
}

MDPMovie* QZMDPMovieMgr::playFrom(const char* package, int id, const engine::Point& position,
                                  engine::Node* parent, int loops, int interval, bool toUI) {
  engine::Node* container = nullptr;
  // Looked up only when it will be the parent; an explicit parent wins over toUI and needs neither
  // the map nor the layer stack.
  if (parent == nullptr && !toUI) container = GameMap::shareInstance()->getDisplayContainer();
  if (parent == nullptr && toUI && QZUIManager::getNormalLayer() == nullptr) {
    QZSingleton<QZLog>::get_instance().error(
        " ... QZMDPMovieMgr: no parent for effect %d of %s (the layer stack is not initialised)",
        id, package);
    return nullptr;
  }
  if (parent == nullptr && !toUI && container == nullptr) {
    QZSingleton<QZLog>::get_instance().error(
        " ... QZMDPMovieMgr: no parent for effect %d of %s (no map display container)", id,
        package);
    return nullptr;
  }
  MDPMovie* movie = MDPMovie::create();
  movie->setAsyncMovie(QZSingleton<QZResourceManager>::get_instance().getMDPMovie(package, id));
  movie->setPosition(position);
  // A negative interval becomes 0, because the cast alone would turn -1 into the largest unsigned
  // value.
  movie->setInterval(interval < 0 ? 0u : static_cast<unsigned int>(interval));
  if (parent != nullptr) {
    parent->addChild(movie);
  } else if (toUI) {
    QZUIManager::show(movie, true);
  } else {
    container->addChild(movie);
  }
  // Played only once attached, since a finished movie is taken off its parent.
  movie->play(loops, true);
  return movie;
}
