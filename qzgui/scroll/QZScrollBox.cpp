// The scroll box's creation, node list, borders and selection. Dragging,
// inertia, animated offsets and the scroll bar are in QZScrollBoxScrolling.cpp.
#include "qzgui/scroll/QZScrollBox.h"

#include <algorithm>

#include "common/log/QZLog.h"
#include "platform/engine/Array.h"
#include "platform/engine/Director.h"
#include "platform/render/LayerColor.h"
#include "platform/render/Sprite.h"
#include "qzgui/base/QZHeldNode.h"

namespace QZGUI {

// Construction and init are separate steps so that a failure can be reported: a box whose init
// fails is deleted here and the caller gets null. A finished box is autoreleased, so a caller that
// wants to keep it must retain it or add it to a parent.
QZScrollBox* QZScrollBox::create() {
  QZScrollBox* box = new QZScrollBox();
  if (!box->init()) {
    delete box;
    return nullptr;
  }
  box->autorelease();
  return box;
}

QZScrollBox* QZScrollBox::create(const engine::Size& viewSize, int direction, float itemSpace) {
  QZScrollBox* box = new QZScrollBox();
  if (!box->initWithViewSize(viewSize, direction, itemSpace)) {
    delete box;
    return nullptr;
  }
  box->autorelease();
  return box;
}

QZScrollBox* QZScrollBox::create(const engine::Size& viewSize, engine::Object* target,
                                 engine::SEL_CallFuncO handler, int direction) {
  QZScrollBox* box = create(viewSize, direction, 0);
  // The handler is attached after init, so nothing done while the box is being set up can reach
  // it.
  if (box != nullptr) box->setTarget(target, handler);
  return box;
}

QZScrollBox::QZScrollBox()
    : m_fScrollBarWidth(SCROLLBAR_WIDTH_DEFAULT),
      m_bCanClick(false),
      m_nSelectedIndex(-1),
      m_bBarVisible(false),
      m_bBounceable(true),
      m_bTouchEvent(false),
      m_fMaxPos(0),
      m_fMinPos(0),
      m_fMaxOverstepPos(0),
      m_fMinOverstepPos(0),
      m_fNodesLength(0),
      m_fItemSpace(0),
      m_nDirection(kQZScrollBoxDirectionVertical),
      m_bDragging(false),
      m_bCancelDrag(false),
      m_bMoved(true),
      m_pTouches(engine::Array::create()),
      m_pNodes(engine::Array::create()),
      m_pContainer(nullptr),
      m_pScrollBar(nullptr),
      m_pHighlight(nullptr) {
  // Array::create hands out autoreleased arrays. These two references keep them for the life of
  // the box, and the destructor gives them back.
  m_pTouches->retain();
  m_pNodes->retain();
  m_nWidgetType = WT_SCROLL_VIEW;
  m_bClippingToBounds = true;
}

QZScrollBox::~QZScrollBox() {
  // A listed node may be retained elsewhere and outlive the box, so its link back to the box has
  // to go while the list can still be walked.
  for (engine::Object* o : *m_pNodes) releaseParentWidget(static_cast<engine::Node*>(o));
  m_pNodes->removeAllObjects();
  m_pTouches->removeAllObjects();
  m_pNodes->release();
  m_pTouches->release();
  engine::safeRelease(m_pHighlight);
  engine::safeRelease(m_pContainer);
  engine::safeRelease(m_pScrollBar);
}

bool QZScrollBox::init() {
  return initWithViewSize(engine::Director::sharedDirector()->getWinSize(),
                          kQZScrollBoxDirectionVertical, 0);
}

// The clearing steps let this run again on a box that already has nodes. The view size is set
// before the direction because setDirection does nothing when the direction is unchanged; by then
// setViewSize has computed the borders, and a real change computes them again through updateInset.
bool QZScrollBox::initWithViewSize(const engine::Size& viewSize, int direction, float itemSpace) {
  if (!QZWidget::init()) return false;
  m_fItemSpace = itemSpace;
  m_bClippingToBounds = true;
  m_pTouches->removeAllObjects();
  for (engine::Object* o : *m_pNodes) releaseParentWidget(static_cast<engine::Node*>(o));
  m_pNodes->removeAllObjects();
  m_fNodesLength = 0;
  if (m_pContainer != nullptr) removeChild(m_pContainer, true);

  // The container, its highlight and the scroll bar are retained as well:
  // a script may remove the box's children.
  holdNode(m_pContainer, engine::Node::create());
  addChild(m_pContainer);
  holdNode(m_pHighlight, engine::LayerColor::create(engine::Color4B(255, 255, 255, 0), 0, 0));
  // Added before any node, so siblings of equal z order are drawn over it. As a child of the
  // container it also scrolls with the content.
  m_pContainer->addChild(m_pHighlight);

  setViewSize(viewSize);
  setDirection(direction);
  setTouchEnabled(true);
  setSelectNodeAtIndex(-1, false);
  return true;
}

void QZScrollBox::setDirection(int direction) {
  if (direction == m_nDirection) return;
  m_nDirection = direction;
  updateInset();
}

// The borders depend on the view size and the clamp depends on the borders, so the three steps
// must stay in this order.
void QZScrollBox::setContentSize(const engine::Size& size) {
  m_obViewSize = size;
  QZWidget::setContentSize(size);
  updateBorder();
  reviseObjectNodePos();
}

// ---- the node list -------------------------------------------------------------

engine::Size QZScrollBox::GetRealSizeWithChildNode(engine::Node* node) const {
  if (node == nullptr) return engine::Size(0, 0);
  // The bounding box is used rather than the content size, so a scaled node takes the room it
  // really covers. The item space follows each node, the last one included: three nodes of 40 with
  // a space of 5 give a length of 135.
  engine::Size size = node->boundingBox().size;
  if (isVertical())
    size.height += m_fItemSpace;
  else
    size.width += m_fItemSpace;
  return size;
}

float QZScrollBox::extentOf(engine::Node* node) const {
  engine::Size size = GetRealSizeWithChildNode(node);
  return isVertical() ? size.height : size.width;
}

// The link is cleared just when it still names this box; a parent widget set by someone else is
// left alone.
void QZScrollBox::releaseParentWidget(engine::Node* node) {
  QZWidget* widget = dynamic_cast<QZWidget*>(node);
  if (widget != nullptr && widget->getParentWidget() == this) widget->setParentWidget(nullptr);
}

bool QZScrollBox::canTakeNode(engine::Node* node) const {
  if (node == nullptr || m_pContainer == nullptr) return false;
  if (node->getParent() != nullptr) {
    QZSingleton<QZLog>::get_instance().error(" ... scroll box: the node already has a parent");
    return false;
  }
  // A node without a parent can still be the root of the tree the box sits in, which the parent
  // check above does not notice. Walking up from the container finds it, and adding it would close
  // the tree into a loop.
  for (const engine::Node* n = m_pContainer; n != nullptr; n = n->getParent()) {
    if (n == node) {
      QZSingleton<QZLog>::get_instance().error(
          " ... scroll box: a node cannot hold the box it is listed in");
      return false;
    }
  }
  return true;
}

bool QZScrollBox::appendNode(engine::Node* node) {
  if (!canTakeNode(node)) return false;
  m_pContainer->addChild(node);
  // The node is listed once it really hangs in the container, so a refused addChild leaves the
  // list and the length unchanged.
  if (node->getParent() != m_pContainer) return false;
  m_pNodes->addObject(node);
  setChildParentWidget(node);
  node->ignoreAnchorPointForPosition(false);
  // Positions in the container mean a node's lower left corner. The stacking, the hit test and the
  // highlight all count on that.
  node->setAnchorPoint(engine::Point(0, 0));
  stackAtEnd(node);
  updateBorder();
  return true;
}

// Works out the new node's place from the node now at that index, moves that node and the later
// ones by the new extent, and then adds the node. An index equal to the count places it after the
// last one.
bool QZScrollBox::insertNode(engine::Node* node, unsigned int index) {
  if (node == nullptr || m_pContainer == nullptr) return false;
  unsigned int count = m_pNodes->count();
  if (index > count || !canTakeNode(node)) return false;
  node->setAnchorPoint(engine::Point(0, 0));
  float extent = extentOf(node);
  if (index < count) {
    engine::Node* old = static_cast<engine::Node*>(m_pNodes->objectAtIndex(index));
    engine::Point p = old->getPosition();
    // Vertically a position is a node's bottom edge, so the old node's top edge is found first and
    // the new extent hung below it. With extents 40 and 30, inserting 20 at index 1 gives -70 + 30
    // - 20 = -60, and the old node then moves from -70 to -90.
    if (isVertical()) p.y += extentOf(old) - extent;
    node->setPosition(p);
  } else if (isVertical()) {
    node->setPosition(engine::Point(0, -(m_fNodesLength + extent)));
  } else {
    node->setPosition(engine::Point(m_fNodesLength, 0));
  }
  m_fNodesLength += extent;
  // Starts with the node being displaced and must run before insertObject, or the new node would
  // be shifted as well.
  for (unsigned int i = index; i < count; ++i) {
    engine::Node* later = static_cast<engine::Node*>(m_pNodes->objectAtIndex(i));
    engine::Point p = later->getPosition();
    if (isVertical())
      p.y -= extent;
    else
      p.x += extent;
    later->setPosition(p);
  }
  m_pContainer->addChild(node);
  m_pNodes->insertObject(node, index);
  setChildParentWidget(node);
  updateBorder();
  return true;
}

// Closes the gap by moving the later nodes back by the deleted extent. With vertical extents 40,
// 20 and 30, deleting index 1 moves the last node from -90 to -70. Since lengths are kept by
// adding and subtracting, updateInset has to run first if a node's size or the item space has
// changed.
bool QZScrollBox::deleteNodeAtIndex(int index) {
  if (index < 0 || static_cast<unsigned int>(index) >= m_pNodes->count()) return false;
  engine::Node* node = static_cast<engine::Node*>(m_pNodes->objectAtIndex(index));
  float extent = extentOf(node);
  m_fNodesLength -= extent;
  for (unsigned int i = index + 1; i < m_pNodes->count(); ++i) {
    engine::Node* later = static_cast<engine::Node*>(m_pNodes->objectAtIndex(i));
    engine::Point p = later->getPosition();
    if (isVertical())
      p.y += extent;
    else
      p.x -= extent;
    later->setPosition(p);
  }
  releaseParentWidget(node);
  // The list and the container may hold the last references; this one keeps the node alive until
  // both have let go.
  node->retain();
  m_pNodes->removeObjectAtIndex(index);
  if (node->getParent() == m_pContainer) m_pContainer->removeChild(node, true);
  node->release();
  updateBorder();
  reviseObjectNodePos();
  // Deleting the sole node passes -1 here, which clears the selection.
  if (static_cast<unsigned int>(index) >= m_pNodes->count()) setSelectNodeAtIndex(index - 1, false);
  return true;
}

bool QZScrollBox::deleteNode(engine::Node* node) {
  if (node == nullptr) return false;
  int index = getIndexByNode(node);
  return index >= 0 && deleteNodeAtIndex(index);
}

bool QZScrollBox::deleteAllNode() {
  if (m_pNodes->count() == 0) return true;
  for (engine::Object* o : *m_pNodes) releaseParentWidget(static_cast<engine::Node*>(o));
  m_pNodes->removeAllObjects();
  if (m_pContainer != nullptr) {
    // removeAllChildrenWithCleanup takes the highlight out too, so it is held across the call and
    // put back as the container's first child.
    engine::Node* highlight = m_pHighlight;
    if (highlight != nullptr) highlight->retain();
    m_pContainer->removeAllChildrenWithCleanup(true);
    if (highlight != nullptr) {
      m_pContainer->addChild(highlight);
      highlight->release();
    }
  }
  m_fNodesLength = 0;
  updateBorder();
  reviseObjectNodePos();
  setSelectNodeAtIndex(-1, false);
  return true;
}

unsigned int QZScrollBox::getCount() const {
  return m_pNodes->count();
}

int QZScrollBox::getIndexByNode(engine::Node* node) const {
  unsigned int index = m_pNodes->indexOfObject(node);
  // Turns the array's unsigned "not found" value into the -1 that callers test for.
  return index == engine::Array::kNotFound ? -1 : static_cast<int>(index);
}

engine::Node* QZScrollBox::getNodeByIndex(int index) const {
  if (index < 0) return nullptr;
  return static_cast<engine::Node*>(m_pNodes->objectAtIndex(static_cast<unsigned int>(index)));
}

// Each step uses the result of the one before: the node extents give the length, the length gives
// the borders, and the borders limit the container.
void QZScrollBox::updateInset() {
  updateAllNodeSize();
  updateBorder();
  reviseObjectNodePos();
}

// Rebuilds positions and length from zero in list order. The borders stay as they were, so a
// caller needs updateBorder afterwards.
void QZScrollBox::updateAllNodeSize() {
  m_fNodesLength = 0;
  for (engine::Object* o : *m_pNodes) stackAtEnd(static_cast<engine::Node*>(o));
}

void QZScrollBox::stackAtEnd(engine::Node* node) {
  float extent = extentOf(node);
  // The length grows before the placement vertically and after it horizontally, because a position
  // is the bottom edge in one case and the left edge in the other. Extents 40 and 30 give -40 and
  // -70, or 0 and 40.
  if (isVertical()) {
    m_fNodesLength += extent;
    node->setPosition(engine::Point(0, -m_fNodesLength));
  } else {
    node->setPosition(engine::Point(m_fNodesLength, 0));
    m_fNodesLength += extent;
  }
}

// ---- borders ------------------------------------------------------------------------

void QZScrollBox::updateBorder() {
  float length = m_fNodesLength;
  // With a view of 200 and a length of 500, the vertical range is 200 to 500 with overstep limits
  // 100 and 600; the horizontal range is -300 to 0 with limits -400 and 100. Content shorter than
  // the view has equal minimum and maximum, so it rests in one place.
  if (isVertical()) {
    float h = m_obViewSize.height;
    m_fMaxPos = std::max(length, h);
    m_fMinPos = h;
    m_fMaxOverstepPos = std::max(length + h * 0.5f, h);
    m_fMinOverstepPos = h * 0.5f;
  } else {
    float w = m_obViewSize.width;
    m_fMaxPos = 0;
    m_fMinPos = std::min(w - length, 0.0f);
    m_fMaxOverstepPos = w * 0.5f;
    // For short content the first form would be zero or above, inside the resting place, so half
    // the length is used: a view of 200 and a length of 50 give -25.
    m_fMinOverstepPos = w * 0.5f - length < 0 ? w * 0.5f - length : -length * 0.5f;
  }
  updateScrollBar();
}

void QZScrollBox::reviseObjectNodePos() {
  if (m_pContainer == nullptr) return;
  float axis = std::max(m_fMinPos, std::min(axisOf(m_pContainer->getPosition()), m_fMaxPos));
  m_pContainer->setPosition(isVertical() ? engine::Point(0, axis) : engine::Point(axis, 0));
}

// ---- selection ------------------------------------------------------------------------

void QZScrollBox::onClickAtPos(const engine::Point& point) {
  if (!m_bCanClick || m_pContainer == nullptr) return;
  // Brings the point into the container's space. With the container at 200, a tap at 150 becomes
  // -50, which falls in the second of two nodes with extents 40 and 30, spanning -70 to -40.
  float coordinate = axisOf(point) - axisOf(m_pContainer->getPosition());
  int chosen = -1;
  for (unsigned int i = 0; i < m_pNodes->count(); ++i) {
    engine::Node* node = static_cast<engine::Node*>(m_pNodes->objectAtIndex(i));
    float p = axisOf(node->getPosition());
    // Both ends count as inside, so a tap exactly on a shared edge matches two nodes and the lower
    // index wins. A miss leaves -1, which clears the selection without notifying.
    if (p <= coordinate && coordinate <= p + extentOf(node)) {
      chosen = static_cast<int>(i);
      break;
    }
  }
  setSelectNodeAtIndex(chosen, true);
}

void QZScrollBox::setSelectNodeAtIndex(int index, bool notify) {
  engine::Node* node = getNodeByIndex(index);
  if (node == nullptr) {
    m_nSelectedIndex = -1;
    if (m_pHighlight != nullptr) m_pHighlight->setVisible(false);
    return;
  }
  m_nSelectedIndex = index;
  if (m_pHighlight != nullptr) {
    m_pHighlight->setVisible(true);
    m_pHighlight->setPosition(node->getPosition());
    const engine::Size& box = getContentSize();
    float extent = extentOf(node);
    // Covers the box's full size across the axis and the node's extent along it, so the item space
    // is highlighted too.
    m_pHighlight->setContentSize(isVertical() ? engine::Size(box.width, extent)
                                              : engine::Size(extent, box.height));
  }
  // Comes last, so a handler that asks for the selected index already gets the new one.
  if (notify) invokeTarget(this);
}

void QZScrollBox::setSelectBGColor(const engine::Color3B& colour) {
  if (m_pHighlight != nullptr) m_pHighlight->setColor(colour);
}

void QZScrollBox::setSelectBGOpacity(uint8_t opacity) {
  if (m_pHighlight != nullptr) m_pHighlight->setOpacity(opacity);
}

}  // namespace QZGUI
