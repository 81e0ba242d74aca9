// The scene-graph node: children ordered by z then by arrival, position,
// anchor, size, scale, rotation, skew, visibility, the running state while
// in the running scene, and per-node schedules and actions.
#pragma once

#include "platform/engine/AffineTransform.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/Object.h"

namespace engine {

class Action;
class ActionManager;
class Array;
class Scheduler;
class Touch;

constexpr int kNodeTagInvalid = -1;

class Node : public Object {
 public:
  Node();
  ~Node() override;

  static Node* create();
  virtual bool init() { return true; }

  // ---- children -----------------------------------------------------------
  // The three forms meet in addChild(child, z, tag). A child that already
  // has a parent is refused with a log line.
  virtual void addChild(Node* child);
  virtual void addChild(Node* child, int zOrder);
  virtual void addChild(Node* child, int zOrder, int tag);
  virtual void removeChild(Node* child);  // with clean-up
  virtual void removeChild(Node* child, bool cleanup);
  virtual void removeChildByTag(int tag);  // with clean-up
  virtual void removeChildByTag(int tag, bool cleanup);
  virtual void removeAllChildren();  // with clean-up
  virtual void removeAllChildrenWithCleanup(bool cleanup);
  virtual void removeFromParent();  // with clean-up
  virtual void removeFromParentAndCleanup(bool cleanup);
  // Moves the child to the end of its new z group.
  virtual void reorderChild(Node* child, int zOrder);
  virtual Node* getChildByTag(int tag) const;
  // Children in drawing order; null until the first child is added.
  Array* getChildren() const { return m_pChildren; }
  unsigned int getChildrenCount() const;
  Node* getParent() const { return m_pParent; }
  virtual void setParent(Node* parent) { m_pParent = parent; }

  // ---- geometry -----------------------------------------------------------
  virtual void setPosition(const Point& position);
  void setPosition(float x, float y) { setPosition(Point(x, y)); }
  const Point& getPosition() const { return m_obPosition; }
  void setPositionX(float x) { setPosition(Point(x, m_obPosition.y)); }
  void setPositionY(float y) { setPosition(Point(m_obPosition.x, y)); }
  float getPositionX() const { return m_obPosition.x; }
  float getPositionY() const { return m_obPosition.y; }

  // Anchor as a fraction of the content size; in points it follows the size.
  virtual void setAnchorPoint(const Point& anchor);
  const Point& getAnchorPoint() const { return m_obAnchorPoint; }
  const Point& getAnchorPointInPoints() const { return m_obAnchorPointInPoints; }
  // When set, the position places the node's origin, not its anchor.
  virtual void ignoreAnchorPointForPosition(bool ignore);
  bool isIgnoreAnchorPointForPosition() const { return m_bIgnoreAnchorPointForPosition; }

  virtual void setContentSize(const Size& size);
  virtual const Size& getContentSize() const { return m_obContentSize; }

  // Negative scales mirror.
  virtual void setScale(float scale);
  float getScale() const { return m_fScaleX; }  // the x scale when they differ
  virtual void setScaleX(float scaleX);
  virtual void setScaleY(float scaleY);
  float getScaleX() const { return m_fScaleX; }
  float getScaleY() const { return m_fScaleY; }
  // Degrees, clockwise.
  virtual void setRotation(float degrees);
  float getRotation() const { return m_fRotation; }
  // Degrees.
  virtual void setSkewX(float degrees);
  virtual void setSkewY(float degrees);
  float getSkewX() const { return m_fSkewX; }
  float getSkewY() const { return m_fSkewY; }

  virtual void setVisible(bool visible) { m_bVisible = visible; }
  bool isVisible() const { return m_bVisible; }
  virtual void setTag(int tag) { m_nTag = tag; }
  int getTag() const { return m_nTag; }
  // Reorders within the parent when there is one.
  virtual void setZOrder(int zOrder);
  int getZOrder() const { return m_nZOrder; }
  unsigned int getOrderOfArrival() const { return m_uOrderOfArrival; }
  void* getUserData() const { return m_pUserData; }
  void setUserData(void* data) { m_pUserData = data; }

  // The content rectangle in the parent's space.
  Rect boundingBox() const;

  // ---- transforms and conversions ------------------------------------------
  const AffineTransform& nodeToParentTransform() const;
  AffineTransform parentToNodeTransform() const { return nodeToParentTransform().invert(); }
  AffineTransform nodeToWorldTransform() const;
  AffineTransform worldToNodeTransform() const { return nodeToWorldTransform().invert(); }
  Point convertToNodeSpace(const Point& worldPoint) const;
  Point convertToWorldSpace(const Point& nodePoint) const;
  // Relative to the anchor point.
  Point convertToNodeSpaceAR(const Point& worldPoint) const;
  Point convertToWorldSpaceAR(const Point& nodePoint) const;
  Point convertTouchToNodeSpace(const Touch* touch) const;
  Point convertTouchToNodeSpaceAR(const Touch* touch) const;

  // ---- life in the running scene -------------------------------------------
  bool isRunning() const { return m_bRunning; }
  // Entered when the node joins the running scene (children after the node),
  // exited when it leaves (children first). Schedules and actions are
  // resumed on entry and paused on exit.
  virtual void enterScene();
  virtual void exitScene();
  // Stops the actions and schedules of the node and its children.
  virtual void cleanup();

  // ---- drawing --------------------------------------------------------------
  // Visits children with negative z, draws this node, then visits the rest,
  // under the visit transform (world transform of the node being visited).
  virtual void visit();
  virtual void draw() {}
  // The transform stack that visit keeps; draw() reads the top.
  static const AffineTransform& currentVisitTransform();
  static void pushVisitTransform(const AffineTransform& transform);
  static void popVisitTransform();

  // ---- schedules ------------------------------------------------------------
  Scheduler* getScheduler() const { return m_pScheduler; }
  void setScheduler(Scheduler* scheduler);
  void scheduleUpdate() { scheduleUpdateWithPriority(0); }
  void scheduleUpdateWithPriority(int priority);
  void unscheduleUpdate();
  // Interval in seconds (0: every frame); repeat: further calls after the
  // first (kRepeatForever for no end); delay before the first call.
  void schedule(SEL_SCHEDULE selector) { schedule(selector, 0.f); }
  void schedule(SEL_SCHEDULE selector, float interval);
  void schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay);
  void scheduleOnce(SEL_SCHEDULE selector, float delay);
  void unschedule(SEL_SCHEDULE selector);
  void unscheduleAllSelectors();
  void pauseSchedulerAndActions();
  void resumeSchedulerAndActions();

  // ---- actions --------------------------------------------------------------
  ActionManager* getActionManager() const { return m_pActionManager; }
  void setActionManager(ActionManager* manager);
  // Starts the action on this node (paused while the node is not running).
  Action* runAction(Action* action);
  void stopAllActions();
  void stopAction(Action* action);
  void stopActionByTag(int tag);
  Action* getActionByTag(int tag) const;
  unsigned int numberOfRunningActions() const;

 protected:
  void setTransformDirty() { m_bTransformDirty = true; }
  void insertChild(Node* child, int zOrder);
  void detachChild(Node* child, bool cleanup);

  Point m_obPosition;
  Point m_obAnchorPoint;
  Point m_obAnchorPointInPoints;
  Size m_obContentSize;
  float m_fScaleX = 1.f;
  float m_fScaleY = 1.f;
  float m_fRotation = 0.f;
  float m_fSkewX = 0.f;
  float m_fSkewY = 0.f;
  bool m_bVisible = true;
  bool m_bIgnoreAnchorPointForPosition = false;
  bool m_bRunning = false;
  int m_nTag = kNodeTagInvalid;
  int m_nZOrder = 0;
  unsigned int m_uOrderOfArrival = 0;
  void* m_pUserData = nullptr;
  Node* m_pParent = nullptr;
  Array* m_pChildren = nullptr;
  Scheduler* m_pScheduler = nullptr;
  ActionManager* m_pActionManager = nullptr;

 private:
  mutable AffineTransform m_tTransform;
  mutable bool m_bTransformDirty = true;
};

}  // namespace engine
