/*
 * Sizes a scene to the director's window; create gives its only reference to the autorelease pool,
 * so callers that keep the scene must retain it.
 */
#include "platform/engine/Scene.h"

#include "platform/engine/Director.h"

namespace engine {

Scene::Scene() {
  m_bIgnoreAnchorPointForPosition = true;
  setAnchorPoint(Point(0.5f, 0.5f));
}

Scene* Scene::create() {
  Scene* scene = new Scene();
  if (scene->init()) {
    scene->autorelease();
    return scene;
  }
  delete scene;
  return nullptr;
}

bool Scene::init() {
  setContentSize(Director::sharedDirector()->getWinSize());
  return true;
}

}  // namespace engine
