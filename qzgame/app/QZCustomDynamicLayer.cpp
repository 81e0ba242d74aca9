#include "qzgame/app/QZCustomDynamicLayer.h"

#include <cstdarg>

#include "platform/engine/Director.h"
#include "platform/engine/TouchDispatcher.h"
#include "qzcore/core/qzLuaFunction.h"
#include "qzgame/app/QZUIManager.h"

namespace {

int callScripts(const char* szFunction, const char* szSignature, ...) {
  va_list vl;
  va_start(vl, szSignature);
  // The format takes the function's name first; only the error is shown.
  int n = vcallGlobalLuaFunction(
      " ... QZCustomDynamicLayer::removeChild error in callLuaFunction: %.0s%s", szFunction,
      szSignature, vl);
  va_end(vl);
  return n;
}

}  // namespace

QZCustomDynamicLayer* QZCustomDynamicLayer::create() {
  QZCustomDynamicLayer* layer = new QZCustomDynamicLayer();
  if (!layer->init()) {
    delete layer;
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

QZCustomDynamicLayer::QZCustomDynamicLayer() {
  setTouchMode(engine::kTouchesOneByOne);
  setTouchPriority(kTouchPriority);
}

QZCustomDynamicLayer::~QZCustomDynamicLayer() {
  QZUIManager::layerGone(this);
}

void QZCustomDynamicLayer::addChild(engine::Node* child, int zOrder, int tag) {
  if (getChildrenCount() == 0) {
    setTouchEnabled(true);
    setVisible(true);
  }
  engine::Layer::addChild(child, zOrder, tag);
  if (getChildrenCount() == 0) updateOccupied();
}

void QZCustomDynamicLayer::removeChild(engine::Node* child, bool cleanup) {
  if (child == nullptr) return;
  child->retain();
  callScripts("QZDataEventDispatcher_dispatchEvent", "ip>", kChildRemovedEvent,
              static_cast<void*>(child));
  // The handler may have removed it already (or moved it elsewhere).
  if (child->getParent() == this) engine::Layer::removeChild(child, cleanup);
  updateOccupied();
  child->release();
}

void QZCustomDynamicLayer::removeAllChildrenWithCleanup(bool cleanup) {
  engine::Layer::removeAllChildrenWithCleanup(cleanup);
  setTouchEnabled(false);
  engine::Director::sharedDirector()->getTouchDispatcher()->removeDelegate(this);
  setVisible(false);
}

void QZCustomDynamicLayer::updateOccupied() {
  const bool occupied = getChildrenCount() > 0;
  setTouchEnabled(occupied);
  setVisible(occupied);
}
