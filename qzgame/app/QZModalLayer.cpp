/*
 * Shows dialogs as children of a layer that claims the touches offered to it. The one-flag
 * showModal takes the z-order from the node's tag and passes on to the other, which overwrites
 * that tag, so the tag must be read first.
 */
#include "qzgame/app/QZModalLayer.h"

#include "platform/engine/Director.h"

QZModalLayer* QZModalLayer::create() {
  QZModalLayer* layer = new QZModalLayer();
  if (!layer->init()) {
    delete layer;
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

bool QZModalLayer::touchBegan(engine::Touch*, engine::Event*) {
  return true;
}

void QZModalLayer::showModal(engine::Node* node, int zOrder, bool centred) {
  if (node == nullptr || node->getParent() == this) return;
  if (centred) {
    const engine::Size visible = engine::Director::sharedDirector()->getVisibleSize();
    const engine::Size& size = node->getContentSize();
    // Half the spare space on each side: a dialog 200 wide on a visible width of 800 gets x 300.
    node->setPosition((visible.width - size.width) * 0.5f, (visible.height - size.height) * 0.5f);
  }
  addChild(node, zOrder, static_cast<int>(getChildrenCount()));
}

void QZModalLayer::showModal(engine::Node* node, bool centred) {
  if (node == nullptr) return;
  showModal(node, node->getTag(), centred);
}

void QZModalLayer::removeModal(engine::Node* node) {
  if (node != nullptr && node->getParent() == this) removeChild(node, true);
}
