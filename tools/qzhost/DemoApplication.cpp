/*
 * Puts up a small touch scene: the launch hook creates a scene, adds a coloured layer with a dot
 * and then a title, and hands it to the director. The layer moves its dot directly in the touch
 * callbacks, so the dot's position is the only thing that changes.
 */
#include "DemoApplication.h"

#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Touch.h"
#include "platform/render/DrawNode.h"
#include "platform/render/LabelTTF.h"
#include "platform/render/LayerColor.h"

namespace qzhost {

namespace {

// A full-window layer that moves its dot to where a touch is.
class TouchDotLayer : public engine::LayerColor {
 public:
  // Returns null when the colour layer cannot be set up, after dropping the one reference it had.
  // A finished layer is autoreleased, so the caller has to add it to a parent to keep it.
  static TouchDotLayer* create() {
    TouchDotLayer* layer = new TouchDotLayer();
    if (!layer->initWithColor(engine::Color4B(24, 32, 64, 255))) {
      layer->release();
      return nullptr;
    }
    layer->m_pDot = engine::DrawNode::create();
    layer->m_pDot->drawDot(engine::Point(0, 0), 12, engine::Color4F(1.0f, 0.8f, 0.2f, 1.0f));
    engine::Size size = layer->getContentSize();
    // In an 800 x 480 layer the dot starts at (400, 160).
    layer->m_pDot->setPosition(engine::Point(size.width / 2, size.height / 3));
    layer->addChild(layer->m_pDot);
    layer->setTouchEnabled(true);
    layer->autorelease();
    return layer;
  }
  bool touchBegan(engine::Touch* touch, engine::Event*) override {
    m_pDot->setPosition(touch->getLocation());
    return true;
  }
  void touchMoved(engine::Touch* touch, engine::Event*) override {
    m_pDot->setPosition(touch->getLocation());
  }
  void touchEnded(engine::Touch*, engine::Event*) override {}
  void touchCancelled(engine::Touch*, engine::Event*) override {}

 private:
  engine::DrawNode* m_pDot = nullptr;
};

}  // namespace

bool DemoApplication::applicationDidFinishLaunching() {
  engine::Director* director = engine::Director::sharedDirector();
  engine::Scene* scene = engine::Scene::create();
  TouchDotLayer* layer = TouchDotLayer::create();
  if (!scene || !layer) return false;
  scene->addChild(layer);
  engine::Size size = director->getWinSize();
  engine::LabelTTF* title = engine::LabelTTF::create("qzhost", "Arial", 32);
  // The title may be missing without harm; a missing scene or layer makes the launch fail.
  if (title) {
    title->setPosition(engine::Point(size.width / 2, size.height * 0.75f));
    scene->addChild(title);
  }
  director->runWithScene(scene);
  return true;
}

}  // namespace qzhost
