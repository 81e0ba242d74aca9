/*
 * Claims the touches offered to it, which is what brings it their end, where it removes all
 * children with clean-up.
 */
#include "qzgame/app/QZPopupLayer.h"

QZPopupLayer* QZPopupLayer::create() {
  QZPopupLayer* layer = new QZPopupLayer();
  if (!layer->init()) {
    delete layer;
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

bool QZPopupLayer::touchBegan(engine::Touch*, engine::Event*) {
  return true;
}

void QZPopupLayer::touchEnded(engine::Touch*, engine::Event*) {
  removeAllChildrenWithCleanup(true);
}
