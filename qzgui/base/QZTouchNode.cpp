/*
 * Ties dispatcher registration to two conditions, touch enabled and node running, and answers the
 * hit test for new touches. setTouchEnabled acts at once on a running node; otherwise it stores
 * the flag for enterScene to act on, and exitScene takes the registration back. touchBegan decides
 * by visibility and bounding box, while the other three callbacks are empty for subclasses to
 * fill.
 */
#include "qzgui/base/QZTouchNode.h"

#include "platform/engine/Director.h"
#include "platform/engine/Touch.h"
#include "platform/engine/TouchDispatcher.h"

namespace QZGUI {

QZTouchNode::QZTouchNode()
    : m_uTouchMaxDurTime(kDefaultTouchMaxDurTime),
      m_fTouchMaxSQUSpace(kDefaultTouchMaxSQUSpace),
      m_nTouchPriority(kDefaultTouchPriority),
      m_bSwallowTouch(false),
      m_bTouchEnabled(false),
      m_uTouchBeginTime(0) {}

QZTouchNode::~QZTouchNode() = default;

void QZTouchNode::setTouchEnabled(bool enabled) {
  // Keeps repeated calls from registering the node twice.
  if (enabled == m_bTouchEnabled) return;
  m_bTouchEnabled = enabled;
  if (!m_bRunning) return;  // enterScene registers later
  if (enabled)
    registerTouchDelegate();
  else
    unregisterTouchDelegate();
}

void QZTouchNode::setTouchPriority(int priority) {
  if (priority != m_nTouchPriority) m_nTouchPriority = priority;
  if (m_bTouchEnabled) {
    // The priority is handed over only at registration, so the node is taken out and added again.
    // This happens for an unchanged priority too, and picks up a changed swallow flag. Outside a
    // scene only the flag flips.
    setTouchEnabled(false);
    setTouchEnabled(true);
  }
}

void QZTouchNode::registerTouchDelegate() {
  engine::Director::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(
      this, m_nTouchPriority, m_bSwallowTouch);
}

void QZTouchNode::unregisterTouchDelegate() {
  engine::Director::sharedDirector()->getTouchDispatcher()->removeDelegate(this);
}

void QZTouchNode::enterScene() {
  // Registers directly, because setTouchEnabled would return early with the flag already set.
  if (m_bTouchEnabled) registerTouchDelegate();
  engine::Node::enterScene();
}

void QZTouchNode::exitScene() {
  if (m_bTouchEnabled) unregisterTouchDelegate();
  engine::Node::exitScene();
}

bool QZTouchNode::touchBegan(engine::Touch* touch, engine::Event*) {
  return isSelfAndParentVisible() && isTouchInside(touch);
}

void QZTouchNode::touchMoved(engine::Touch*, engine::Event*) {}
void QZTouchNode::touchEnded(engine::Touch*, engine::Event*) {}
void QZTouchNode::touchCancelled(engine::Touch*, engine::Event*) {}

bool QZTouchNode::isTouchInside(engine::Touch* touch) {
  if (touch == nullptr) return false;
  engine::Rect box = boundingBox();
  if (m_pParent != nullptr) return box.containsPoint(m_pParent->convertTouchToNodeSpace(touch));
  // Own space starts at the node's corner, so the box's origin is dropped: a 100x50 box at (30,
  // 20) is tested as 0 to 100 by 0 to 50.
  engine::Rect own(0, 0, box.size.width, box.size.height);
  return own.containsPoint(convertTouchToNodeSpace(touch));
}

bool QZTouchNode::isSelfAndParentVisible() const {
  // A hidden ancestor does not change the node's own flag, so the whole chain has to be asked.
  for (const engine::Node* n = this; n != nullptr; n = n->getParent())
    if (!n->isVisible()) return false;
  return true;
}

}  // namespace QZGUI
