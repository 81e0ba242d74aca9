#include "qzgame/app/QZCustomDynamicLayer.h"

#include <algorithm>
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
  // A handler closing the node it is told about comes back here: the
  // removal under way finishes it.
  if (std::find(m_vLeaving.begin(), m_vLeaving.end(), child) != m_vLeaving.end()) return;
  // The handler may take down this layer too (its root emptied, or the
  // script's own layer removed).
  retain();
  child->retain();
  m_vLeaving.push_back(child);
  callScripts("QZDataEventDispatcher_dispatchEvent", "ip>", kChildRemovedEvent,
              static_cast<void*>(child));
  m_vLeaving.erase(std::find(m_vLeaving.begin(), m_vLeaving.end(), child));
  // The handler may have removed it already (or moved it elsewhere).
  if (child->getParent() == this) engine::Layer::removeChild(child, cleanup);
  updateOccupied();
  child->release();
  release();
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
