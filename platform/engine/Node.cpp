/*
 * Keeps a tree of nodes in drawing order and carries transforms, running state, schedules and
 * actions through it. Adding a child links it and, if the parent is running, enters it; removal
 * exits it, optionally cleans it up, then unlinks it. Geometry setters only mark the cached
 * transform dirty, and the next reader rebuilds it. Drawing walks the sorted child list with a
 * shared stack of transforms, so each push needs its pop. Schedules and actions live in the
 * scheduler and action manager, keyed by node, and are paused whenever the node is not running.
 */
#include "platform/engine/Node.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/Action.h"
#include "platform/engine/ActionManager.h"
#include "platform/engine/Array.h"
#include "platform/engine/Director.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Touch.h"
#include "platform/render/GLState.h"

namespace engine {

namespace {
// Shared by all parents and raised on each insertion, reorders included. It starts at 1, so a node
// that was never inserted keeps its initial 0.
unsigned int g_nextOrderOfArrival = 1;
std::vector<AffineTransform>& visitStack() {
  // The one base entry is never popped, so back() is valid even outside a visit.
  static std::vector<AffineTransform> stack{AffineTransform()};
  return stack;
}
constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.f;
}  // namespace

// Both services are retained here and released in the destructor, so they stay valid for as long
// as the node uses them.
Node::Node() {
  Director* director = Director::sharedDirector();
  m_pScheduler = director->getScheduler();
  m_pScheduler->retain();
  m_pActionManager = director->getActionManager();
  m_pActionManager->retain();
}

Node::~Node() {
  // Children lose their parent link; they are released with the array.
  if (m_pChildren) {
    // A child retained elsewhere outlives this node, so its raw parent pointer would dangle if it
    // were not cleared.
    for (Object* o : *m_pChildren) static_cast<Node*>(o)->setParent(nullptr);
  }
  safeRelease(m_pChildren);
  safeRelease(m_pActionManager);
  safeRelease(m_pScheduler);
}

// The node comes back autoreleased: add it to a parent or retain it to keep it. If init() fails,
// nothing is left behind and the result is null.
Node* Node::create() {
  Node* node = new Node();
  if (node->init()) {
    node->autorelease();
    return node;
  }
  delete node;
  return nullptr;
}

// ---- children ---------------------------------------------------------------

void Node::addChild(Node* child) {
  addChild(child, child ? child->m_nZOrder : 0);
}

void Node::addChild(Node* child, int zOrder) {
  addChild(child, zOrder, child ? child->m_nTag : 0);
}

void Node::addChild(Node* child, int zOrder, int tag) {
  // All refusals come before the first change, so a refused call leaves both nodes as they were.
  if (!child) {
    engineLog(kLogError, "addChild: no child");
    return;
  }
  if (child->m_pParent) {
    engineLog(kLogError, "addChild: the child already has a parent");
    return;
  }
  // Walks from this node up to the root. If A holds B, then B->addChild(A) meets A on the way up
  // and is refused; such a cycle would make every loop over parents endless.
  for (const Node* n = this; n; n = n->m_pParent) {
    if (n == child) {
      engineLog(kLogError, "addChild: a node cannot be its own child or descendant");
      return;
    }
  }
  insertChild(child, zOrder);
  child->m_nTag = tag;
  child->setParent(this);
  // Entered last, so that code run on entry already finds the child in the list with its tag and
  // parent set.
  if (m_bRunning) child->enterScene();
}

// Only places the child in the list and sets its z and arrival number; parent, tag and running
// state are left to the caller, which lets reorderChild share it.
void Node::insertChild(Node* child, int zOrder) {
  if (!m_pChildren) {
    m_pChildren = new Array();
    m_pChildren->reserve(4);
  }
  child->m_nZOrder = zOrder;
  child->m_uOrderOfArrival = g_nextOrderOfArrival++;
  // After every child of the same or lower z: arrival order within a z.
  // The children are in z order (every insertion comes here, and removals
  // keep the order), so a binary search finds the place.
  Object* const* first = m_pChildren->begin();
  Object* const* last = m_pChildren->end();
  if (first != last && static_cast<Node*>(last[-1])->m_nZOrder <= zOrder) {
    m_pChildren->addObject(child);  // the common case: on top
    return;
  }
  // Finds the first child with a greater z. With z values 0, 0, 5 and a new child at 0, that is
  // index 2, after both equals and before the 5.
  Object* const* at = std::upper_bound(first, last, zOrder, [](int z, const Object* o) {
    return z < static_cast<const Node*>(o)->m_nZOrder;
  });
  m_pChildren->insertObject(child, static_cast<unsigned int>(at - first));
}

void Node::detachChild(Node* child, bool cleanup) {
  // The list may hold the last reference, so this one keeps the child alive until the function is
  // done with it.
  child->retain();
  // Exit and clean-up run while the child is still linked, so code they trigger can still reach
  // the parent.
  if (m_bRunning) child->exitScene();
  if (cleanup) child->cleanup();
  child->setParent(nullptr);
  m_pChildren->removeObject(child);
  child->release();
}

void Node::removeChild(Node* child) {
  removeChild(child, true);
}

void Node::removeChild(Node* child, bool cleanup) {
  // Anything that is not a direct child is ignored, so detachChild can rely on the child being in
  // the list.
  if (!child || !m_pChildren || !m_pChildren->containsObject(child)) return;
  detachChild(child, cleanup);
}

void Node::removeChildByTag(int tag) {
  removeChildByTag(tag, true);
}

void Node::removeChildByTag(int tag, bool cleanup) {
  // Only the first match in drawing order goes; other children with the same tag stay.
  Node* child = getChildByTag(tag);
  if (!child) {
    engineLog(kLogDebug, "removeChildByTag: no child with tag %d", tag);
    return;
  }
  removeChild(child, cleanup);
}

void Node::removeAllChildren() {
  removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
  if (!m_pChildren) return;
  // The detached array still holds the children, so they stay alive through the loop even though
  // this node no longer lists them.
  Array* children = m_pChildren;
  m_pChildren = nullptr;  // exit hooks that look at this node see no children
  for (Object* o : *children) {
    Node* child = static_cast<Node*>(o);
    if (m_bRunning) child->exitScene();
    if (cleanup) child->cleanup();
    child->setParent(nullptr);
  }
  if (m_pChildren) {
    // Children added by the exit hooks stay.
    children->release();
  } else {
    // No hook started a new list, so the emptied array is put back for reuse.
    children->removeAllObjects();
    m_pChildren = children;
  }
}

void Node::removeFromParent() {
  removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
  // The parent may hold the last reference, so the node may be gone when this returns; callers
  // should not touch it afterwards without a retain of their own.
  if (m_pParent) m_pParent->removeChild(this, cleanup);
}

void Node::reorderChild(Node* child, int zOrder) {
  if (!child || !m_pChildren) return;
  unsigned int index = m_pChildren->indexOfObject(child);
  if (index == Array::kNotFound) return;
  // Keeps the child alive between removal and reinsertion. It is neither exited nor cleaned up, so
  // its schedules and actions carry on.
  child->retain();
  m_pChildren->removeObjectAtIndex(index);
  insertChild(child, zOrder);
  child->release();
}

// Looks at direct children only, in drawing order, and returns the first match.
Node* Node::getChildByTag(int tag) const {
  if (!m_pChildren) return nullptr;
  for (Object* o : *m_pChildren) {
    Node* child = static_cast<Node*>(o);
    if (child->m_nTag == tag) return child;
  }
  return nullptr;
}

unsigned int Node::getChildrenCount() const {
  return m_pChildren ? m_pChildren->count() : 0;
}

// ---- geometry ---------------------------------------------------------------

void Node::setPosition(const Point& position) {
  m_obPosition = position;
  setTransformDirty();
}

void Node::setAnchorPoint(const Point& anchor) {
  m_obAnchorPoint = anchor;
  // The transform uses the anchor in points, so it is kept in step here: size 100 by 50 with
  // anchor (0.5, 0.5) gives (50, 25).
  m_obAnchorPointInPoints =
      Point(m_obContentSize.width * anchor.x, m_obContentSize.height * anchor.y);
  setTransformDirty();
}

void Node::ignoreAnchorPointForPosition(bool ignore) {
  m_bIgnoreAnchorPointForPosition = ignore;
  setTransformDirty();
}

void Node::setContentSize(const Size& size) {
  m_obContentSize = size;
  // The fraction stays and the point moves: with anchor x 0.5, widening from 100 to 200 shifts it
  // from 50 to 100.
  m_obAnchorPointInPoints = Point(size.width * m_obAnchorPoint.x, size.height * m_obAnchorPoint.y);
  setTransformDirty();
}

void Node::setScale(float scale) {
  m_fScaleX = m_fScaleY = scale;
  setTransformDirty();
}

void Node::setScaleX(float scaleX) {
  m_fScaleX = scaleX;
  setTransformDirty();
}

void Node::setScaleY(float scaleY) {
  m_fScaleY = scaleY;
  setTransformDirty();
}

void Node::setRotation(float degrees) {
  m_fRotation = degrees;
  setTransformDirty();
}

void Node::setSkewX(float degrees) {
  m_fSkewX = degrees;
  setTransformDirty();
}

void Node::setSkewY(float degrees) {
  m_fSkewY = degrees;
  setTransformDirty();
}

void Node::setZOrder(int zOrder) {
  // With a parent, the sorted list has to change along with the value. Without one the value is
  // just stored, and addChild(child) uses it later.
  if (m_pParent) {
    m_pParent->reorderChild(this, zOrder);
  } else {
    m_nZOrder = zOrder;
  }
}

Rect Node::boundingBox() const {
  // Covers this node's own content size; children that reach beyond it are not counted.
  return nodeToParentTransform().apply(Rect(0, 0, m_obContentSize.width, m_obContentSize.height));
}

// ---- transforms ---------------------------------------------------------------

const AffineTransform& Node::nodeToParentTransform() const {
  // Several setter calls in a row cost one rebuild, made here on the next read. The cache fields
  // are mutable so that this can happen in a const method.
  if (!m_bTransformDirty) return m_tTransform;
  // parent = position + rotate(skew(scale(p - anchor)))
  float x = m_obPosition.x, y = m_obPosition.y;
  // Adding the anchor back cancels the shift by -anchor below. Position (10, 10) with anchor
  // points (50, 25) translates by (60, 35), so at scale 1 without skew or rotation the origin
  // lands on (10, 10). Scale and rotation still pivot on the anchor.
  if (m_bIgnoreAnchorPointForPosition) {
    x += m_obAnchorPointInPoints.x;
    y += m_obAnchorPointInPoints.y;
  }
  // The sign flips because a positive angle turns counterclockwise in the usual formulas: 90
  // degrees here gives cosine 0 and sine -1.
  float radians = -m_fRotation * kDegreesToRadians;  // clockwise degrees
  float cs = std::cos(radians), sn = std::sin(radians);
  AffineTransform scale = AffineTransform::scaling(m_fScaleX, m_fScaleY);
  AffineTransform skew(1.f, std::tan(m_fSkewY * kDegreesToRadians),
                       std::tan(m_fSkewX * kDegreesToRadians), 1.f, 0.f, 0.f);
  AffineTransform rotate(cs, sn, -sn, cs, 0.f, 0.f);
  // The steps apply to a point in the order written. Moving the anchor to the origin first makes
  // it the fixed point of scale, skew and rotation; changing the order would change the result.
  AffineTransform t =
      AffineTransform::translation(-m_obAnchorPointInPoints.x, -m_obAnchorPointInPoints.y)
          .concat(scale)
          .concat(skew)
          .concat(rotate)
          .concat(AffineTransform::translation(x, y));
  m_tTransform = t;
  m_bTransformDirty = false;
  return m_tTransform;
}

AffineTransform Node::nodeToWorldTransform() const {
  AffineTransform t = nodeToParentTransform();
  // Each ancestor's transform is applied after the ones below it, up to the root. The product is
  // not cached, so each call costs one step per level.
  for (const Node* p = m_pParent; p; p = p->m_pParent) t = t.concat(p->nodeToParentTransform());
  return t;
}

Point Node::convertToNodeSpace(const Point& worldPoint) const {
  return worldToNodeTransform().apply(worldPoint);
}

Point Node::convertToWorldSpace(const Point& nodePoint) const {
  return nodeToWorldTransform().apply(nodePoint);
}

Point Node::convertToNodeSpaceAR(const Point& worldPoint) const {
  // Shifts the origin to the anchor: with anchor points (50, 25), node-space (60, 30) becomes (10,
  // 5).
  return convertToNodeSpace(worldPoint) - m_obAnchorPointInPoints;
}

Point Node::convertToWorldSpaceAR(const Point& nodePoint) const {
  return convertToWorldSpace(nodePoint + m_obAnchorPointInPoints);
}

Point Node::convertTouchToNodeSpace(const Touch* touch) const {
  return touch ? convertToNodeSpace(touch->getLocation()) : Point();
}

Point Node::convertTouchToNodeSpaceAR(const Touch* touch) const {
  return touch ? convertToNodeSpaceAR(touch->getLocation()) : Point();
}

// ---- life in the running scene ---------------------------------------------------

void Node::enterScene() {
  // Set before the loop, so a child added by a hook meanwhile is entered by addChild itself.
  m_bRunning = true;
  if (m_pChildren) {
    Array* children = Array::createWithArray(m_pChildren);  // hooks may change the list
    for (Object* o : *children) {
      Node* child = static_cast<Node*>(o);
      // An earlier hook may have removed this child from the node or already entered it; either
      // way it is skipped.
      if (child->m_pParent == this && !child->m_bRunning) child->enterScene();
    }
  }
  resumeSchedulerAndActions();
}

void Node::exitScene() {
  pauseSchedulerAndActions();
  // Cleared before the children exit, so a child added by their hooks is not entered into a scene
  // that is being left.
  m_bRunning = false;
  if (m_pChildren) {
    Array* children = Array::createWithArray(m_pChildren);
    for (Object* o : *children) {
      Node* child = static_cast<Node*>(o);
      if (child->m_pParent == this && child->m_bRunning) child->exitScene();
    }
  }
}

void Node::cleanup() {
  // Actions and schedules are removed here, not paused as in exitScene, so adding the node again
  // later does not bring them back.
  stopAllActions();
  unscheduleAllSelectors();
  if (m_pChildren) {
    Array* children = Array::createWithArray(m_pChildren);
    for (Object* o : *children) static_cast<Node*>(o)->cleanup();
  }
}

// ---- drawing ---------------------------------------------------------------

const AffineTransform& Node::currentVisitTransform() {
  return visitStack().back();
}

void Node::pushVisitTransform(const AffineTransform& transform) {
  visitStack().push_back(transform);
}

void Node::popVisitTransform() {
  // The size check protects the base entry from a pop without a push.
  if (visitStack().size() > 1) visitStack().pop_back();
  // The end of the outermost visit: nothing drawn waits any longer.
  if (visitStack().size() == 1) GLState::finishPendingDraw();
}

void Node::visit() {
  // A hidden node hides its whole subtree, since its children are visited only from here.
  if (!m_bVisible) return;
  // The node's own transform applies first, then that of the enclosing visit, giving its world
  // transform.
  pushVisitTransform(nodeToParentTransform().concat(currentVisitTransform()));
  unsigned int i = 0, n = getChildrenCount();
  for (; i < n; ++i) {
    Node* child = static_cast<Node*>(m_pChildren->objectAtIndex(i));
    // Relies on the list being sorted by z. For children at -1, 0 and 3, the first is visited, the
    // loop stops at 0, the node draws, and the second loop goes on with 0 and 3.
    if (child->m_nZOrder >= 0) break;
    child->visit();
  }
  draw();
  // The list and its count are read afresh each time, because drawing may change the children.
  for (; m_pChildren && i < m_pChildren->count(); ++i) {
    static_cast<Node*>(m_pChildren->objectAtIndex(i))->visit();
  }
  popVisitTransform();
}

// ---- schedules -------------------------------------------------------------------

void Node::setScheduler(Scheduler* scheduler) {
  if (scheduler == m_pScheduler || !scheduler) return;
  // Existing schedules are dropped, not moved; they must leave the old scheduler while it is still
  // the current one.
  unscheduleAllSelectors();
  scheduler->retain();
  m_pScheduler->release();
  m_pScheduler = scheduler;
}

void Node::scheduleUpdateWithPriority(int priority) {
  // The last argument starts the schedule paused while the node is not running; enterScene resumes
  // it.
  m_pScheduler->scheduleUpdateForTarget(this, priority, !m_bRunning);
}

void Node::unscheduleUpdate() {
  m_pScheduler->unscheduleUpdateForTarget(this);
}

void Node::schedule(SEL_SCHEDULE selector, float interval) {
  schedule(selector, interval, Scheduler::kRepeatForever, 0.f);
}

void Node::schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay) {
  if (!selector) return;
  m_pScheduler->scheduleSelector(selector, this, interval, repeat, delay, !m_bRunning);
}

void Node::scheduleOnce(SEL_SCHEDULE selector, float delay) {
  // Repeat 0 means no call after the first, so the interval of 0 plays no part: a delay of 2 gives
  // one call after two seconds.
  schedule(selector, 0.f, 0, delay);
}

void Node::unschedule(SEL_SCHEDULE selector) {
  if (selector) m_pScheduler->unscheduleSelector(selector, this);
}

void Node::unscheduleAllSelectors() {
  m_pScheduler->unscheduleAllForTarget(this);
}

void Node::pauseSchedulerAndActions() {
  m_pScheduler->pauseTarget(this);
  m_pActionManager->pauseTarget(this);
}

void Node::resumeSchedulerAndActions() {
  m_pScheduler->resumeTarget(this);
  m_pActionManager->resumeTarget(this);
}

// ---- actions -------------------------------------------------------------------

void Node::setActionManager(ActionManager* manager) {
  if (manager == m_pActionManager || !manager) return;
  // As with the scheduler, running actions end here and do not pass to the new manager.
  stopAllActions();
  manager->retain();
  m_pActionManager->release();
  m_pActionManager = manager;
}

Action* Node::runAction(Action* action) {
  if (!action) return nullptr;
  m_pActionManager->addAction(action, this, !m_bRunning);
  // Hands the same action back, so a caller can create, start and keep it in one expression.
  return action;
}

void Node::stopAllActions() {
  m_pActionManager->removeAllActionsFromTarget(this);
}
void Node::stopAction(Action* action) {
  m_pActionManager->removeAction(action);
}
void Node::stopActionByTag(int tag) {
  m_pActionManager->removeActionByTag(tag, this);
}
Action* Node::getActionByTag(int tag) const {
  return m_pActionManager->getActionByTag(tag, this);
}
unsigned int Node::numberOfRunningActions() const {
  return m_pActionManager->numberOfRunningActionsInTarget(this);
}

}  // namespace engine
