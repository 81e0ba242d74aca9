#pragma once
// The list view of the widget library: a clipped window onto nodes stacked
// in one direction, top to bottom or left to right, dragged by a finger,
// with inertia after release, a rubber-band overscroll that springs back, an
// optional scroll-bar sprite that fades out when scrolling stops, and
// optional tap selection with a highlight behind the tapped node.
//
// Geometry. The nodes lie in a container node with anchor (0, 0), each
// taking its bounding box plus the item space along the axis (its extent).
// Vertically the container's origin is the top edge of the content: node i
// stands at (0, -(e0 + ... + ei)), and the container's y runs from the view
// height (first node at the top) to max(nodes length, view height).
// Horizontally node i stands at (e0 + ... + e(i-1), 0) and the container's x
// runs from 0 down to min(0, view width - nodes length).
//
// The target of the click mixin fires with the box as sender on a selection
// with notify, and on every end of a tracked touch when touch event is set.
#include <cstdint>

#include "platform/engine/Geometry.h"
#include "platform/engine/Types.h"
#include "qzgui/base/QZCallback.h"
#include "qzgui/base/QZWidget.h"

namespace engine {
class Array;
class LayerColor;
class Sprite;
}  // namespace engine

namespace QZGUI {

enum {
  kQZScrollBoxDirectionHorizontal = 0,
  kQZScrollBoxDirectionVertical = 1,
};

constexpr float SCROLLBAR_WIDTH_DEFAULT = 2.0f;

class QZScrollBox : public QZWidget, public QZCallback {
 public:
  // Window size, vertical, item space 0.
  static QZScrollBox* create();
  static QZScrollBox* create(const engine::Size& viewSize, int direction, float itemSpace);
  // Item space 0, then the target.
  static QZScrollBox* create(const engine::Size& viewSize, engine::Object* target,
                             engine::SEL_CallFuncO handler, int direction);

  QZScrollBox();
  ~QZScrollBox() override;

  bool init() override;
  virtual bool initWithViewSize(const engine::Size& viewSize, int direction, float itemSpace);
  // Re-measures every node when the direction changes.
  virtual void setDirection(int direction);
  int getDirection() const { return m_nDirection; }
  virtual float getScrollBarWidth() { return m_fScrollBarWidth; }
  virtual bool getIsCanClick() { return m_bCanClick; }
  virtual void setIsCanClick(bool canClick) { m_bCanClick = canClick; }
  virtual int getSelectNodeAtIndex() { return m_nSelectedIndex; }
  virtual bool getBarVisible() { return m_bBarVisible; }
  virtual void setBarVisible(bool visible) { m_bBarVisible = visible; }
  virtual bool getBounceable() { return m_bBounceable; }
  virtual void setBounceable(bool bounceable) { m_bBounceable = bounceable; }
  virtual bool getTouchEvent() { return m_bTouchEvent; }
  virtual void setTouchEvent(bool touchEvent) { m_bTouchEvent = touchEvent; }
  virtual float getMaxPos() { return m_fMaxPos; }
  virtual float getMinPos() { return m_fMinPos; }
  virtual float getMaxOverstepPos() { return m_fMaxOverstepPos; }
  virtual float getMinOverstepPos() { return m_fMinOverstepPos; }
  virtual float getCuttrentNodesLength() { return m_fNodesLength; }
  virtual float getItemSpace() { return m_fItemSpace; }
  // For later measurements only: nothing moves until updateInset.
  virtual void setItemSpace(float space) { m_fItemSpace = space; }
  // The inertia after a release, once per frame; ends itself.
  virtual void deaccelerateScrolling(float dt);

  // The view size; the borders follow and the container is kept inside.
  void setContentSize(const engine::Size& size) override;
  void setViewSize(const engine::Size& size) { setContentSize(size); }
  const engine::Size& getViewSize() const { return m_obViewSize; }

  bool touchBegan(engine::Touch* touch, engine::Event* event) override;
  void touchMoved(engine::Touch* touch, engine::Event* event) override;
  void touchEnded(engine::Touch* touch, engine::Event* event) override;
  void touchCancelled(engine::Touch* touch, engine::Event* event) override;

  // ---- the node list -------------------------------------------------------
  // Null nodes, nodes that already have a parent and the box or one of its
  // ancestors are refused (false, nothing changes). An appended or inserted
  // widget gets the box as its parent widget, so it takes touches only
  // inside the box.
  bool appendNode(engine::Node* node);
  // An index above the count fails.
  bool insertNode(engine::Node* node, unsigned int index);
  // Deleting the last node selects the one before it.
  bool deleteNodeAtIndex(int index);
  bool deleteNode(engine::Node* node);
  bool deleteAllNode();
  unsigned int getCount() const;
  int getIndexByNode(engine::Node* node) const;
  engine::Node* getNodeByIndex(int index) const;
  // Re-measures all nodes, then the borders, then keeps the container inside.
  void updateInset();
  void updateAllNodeSize();
  engine::Node* getObjectNode() const { return m_pContainer; }
  // The node's bounding-box size with the item space added along the axis.
  engine::Size GetRealSizeWithChildNode(engine::Node* node) const;

  // ---- movement --------------------------------------------------------------
  // Animated: a 0.3 s move (the bar tracks it). Otherwise placed at once,
  // clamped to [min, max] along the axis when bounce is off.
  void setObjectNodeOffset(const engine::Point& position, bool animated, bool fadeBar);
  // Back inside [min, max] along the axis, animated or at once.
  void relocateContainer(bool animated);
  void updateBorder();
  void reviseObjectNodePos();

  // ---- selection -------------------------------------------------------------
  // Outside 0 .. count - 1: nothing selected, no notification.
  void setSelectNodeAtIndex(int index, bool notify);
  void setSelectBGColor(const engine::Color3B& colour);
  void setSelectBGOpacity(uint8_t opacity);
  // While set, moves do not scroll; a touch begin and the end of the last
  // tracked touch clear it.
  void setCancelDrag(bool cancel) { m_bCancelDrag = cancel; }
  bool getCancelDrag() const { return m_bCancelDrag; }

  // ---- scroll bar ---------------------------------------------------------------
  // A frame of the UI atlases; a missing frame leaves the box without a bar.
  void setScrollBar(const char* frameName, const engine::Point& offset);
  engine::Sprite* getScrollBar() const { return m_pScrollBar; }
  void setScrollBarVisible(bool visible);
  // A 0.5 s fade-out.
  void setScrollBarNotVisibleAction();
  void updateScrollBar();
  void updateScrollBarPos(bool fade);

 protected:
  // Whether the container can take the node as a new child (a log line
  // says why not).
  bool canTakeNode(engine::Node* node) const;
  bool isVertical() const { return m_nDirection != kQZScrollBoxDirectionHorizontal; }
  float axisOf(const engine::Point& p) const { return isVertical() ? p.y : p.x; }
  float extentOf(engine::Node* node) const;
  // Places the node after the nodes measured so far and adds its extent.
  void stackAtEnd(engine::Node* node);
  bool isTracked(engine::Touch* touch) const;
  // Removes the touch from the tracked ones; true when none is left.
  bool untrack(engine::Touch* touch);
  // Leaves the node's parent-widget link pointing nowhere when it is this box.
  void releaseParentWidget(engine::Node* node);
  void onClickAtPos(const engine::Point& point);
  void performedAnimatedScroll(float dt);
  void stoppedAnimatedScroll(engine::Node* node);

  float m_fScrollBarWidth;
  bool m_bCanClick;
  int m_nSelectedIndex;
  bool m_bBarVisible;
  bool m_bBounceable;
  bool m_bTouchEvent;
  float m_fMaxPos;
  float m_fMinPos;
  float m_fMaxOverstepPos;
  float m_fMinOverstepPos;
  float m_fNodesLength;
  float m_fItemSpace;
  int m_nDirection;
  bool m_bDragging;
  bool m_bCancelDrag;
  bool m_bMoved;
  engine::Point m_obScrollDistance;
  engine::Point m_obLastTouchPoint;
  engine::Size m_obViewSize;
  engine::Array* m_pTouches;
  engine::Array* m_pNodes;
  engine::Node* m_pContainer;
  engine::Sprite* m_pScrollBar;
  engine::LayerColor* m_pHighlight;
  engine::Point m_obScrollBarOffset;
};

}  // namespace QZGUI
