/*
 * Holds one tree item: an optional row on top and, below it, a container with the child nodes,
 * shifted by the indent. Sizes are worked out from the bottom up: updateSize measures the node and
 * calls the parent's updateChildSize, which places the children again and goes on upward until the
 * root informs its size delegate. Taps run downward through disposeTouchClick, row first and then
 * the open children. The child array gives the order on screen, the container puts the nodes into
 * the scene graph, and both must change together.
 */
#include "qzgui/scroll/QZTreeNode.h"

#include <algorithm>

#include "platform/engine/Array.h"
#include "qzgui/base/QZHeldNode.h"
#include "qzgui/scroll/QZTreeCtrl.h"

namespace QZGUI {

// Makes a node without a row, which is how the control builds its hidden root.
QZTreeNode* QZTreeNode::create() {
  QZTreeNode* node = new QZTreeNode();
  if (!node->init()) {
    delete node;
    return nullptr;
  }
  node->autorelease();
  return node;
}

QZTreeNode* QZTreeNode::create(const char* text, const char* fontName, float fontSize) {
  QZTreeNode* node = new QZTreeNode();
  if (!node->initWithTxt(text, fontName, fontSize)) {
    delete node;
    return nullptr;
  }
  node->autorelease();
  return node;
}

QZTreeNode::QZTreeNode()
    : m_pParentNode(nullptr),
      m_pChildContainer(nullptr),
      m_pChildren(engine::Array::create()),
      m_pRow(nullptr),
      m_fIndent(0),
      m_fRowSpace(0),
      m_pRecord(new QZTreeItemRecord()),
      m_pSizeDelegate(nullptr),
      m_pHandler(nullptr),
      m_pTarget(nullptr) {
  // The array comes autoreleased from its factory and needs a reference of its own to outlive the
  // current pool.
  m_pChildren->retain();
}

QZTreeNode::~QZTreeNode() {
  // A child may outlive this node through other references; its plain back pointer must not lead
  // to a deleted parent.
  for (engine::Object* o : *m_pChildren) static_cast<QZTreeNode*>(o)->m_pParentNode = nullptr;
  m_pChildren->removeAllObjects();
  m_pChildren->release();
  engine::safeRelease(m_pChildContainer);
  engine::safeRelease(m_pRow);
  delete m_pRecord;
}

bool QZTreeNode::init() {
  if (!engine::LayerColor::init()) return false;
  initData();
  // An empty node takes no room (the colour layer starts window-sized).
  updateSize();
  return true;
}

bool QZTreeNode::initWithTxt(const char* text, const char* fontName, float fontSize) {
  if (!engine::LayerColor::init()) return false;
  // The row and the child container are retained as well: a script may
  // remove the node's children.
  holdNode(m_pRow, QZTreeItem::create(text, fontName, fontSize));
  if (m_pRow == nullptr) return false;
  m_pRow->setDelegate(this);
  addChild(m_pRow);
  initData();
  updateSize();
  return true;
}

// Runs once per node; a repeated initialisation keeps the container and the children in it.
void QZTreeNode::initData() {
  if (m_pChildContainer != nullptr) return;
  holdNode(m_pChildContainer, engine::Node::create());
  m_pChildContainer->setVisible(!m_pRecord->closed);
  addChild(m_pChildContainer);
}

void QZTreeNode::setMessageCallFunc(engine::Object* target, SEL_TreeItemMessage handler) {
  m_pTarget = target;
  m_pHandler = handler;
}

// Refuses a node that already sits in the scene graph. Any other position is the id of the sibling
// to follow: with children 4, 7 and 9, position 7 gives index 2. An id that is not among them
// leaves the index at the end.
bool QZTreeNode::insertItem(QZTreeNode* node, int position) {
  if (node == nullptr || m_pChildContainer == nullptr || node->getParent() != nullptr) return false;
  unsigned int count = m_pChildren->count();
  unsigned int index = count;
  if (position == QZTVI_FIRST) {
    index = 0;
  } else if (position != QZTVI_LAST) {
    for (unsigned int i = 0; i < count; ++i) {
      if (static_cast<QZTreeNode*>(m_pChildren->objectAtIndex(i))->m_pRecord->id == position) {
        index = i + 1;
        break;
      }
    }
  }
  m_pChildren->insertObject(node, index);
  m_pChildContainer->addChild(node);
  node->m_pParentNode = this;
  // Must be set before the node is asked to open, since setIsExpandStatus refuses a node without
  // children.
  m_pRecord->hasChildren = true;
  updateChildSize();
  return true;
}

bool QZTreeNode::appendChild(QZTreeNode* node) {
  return insertItem(node, QZTVI_LAST);
}

// Stacks the children downward from the container's origin. A child's origin is its bottom edge,
// so its height is added before it is placed: heights of 30 and 20 give y = -30 and -50 and an
// area 50 high.
void QZTreeNode::updateChildSize() {
  float y = 0, width = 0;
  for (engine::Object* o : *m_pChildren) {
    QZTreeNode* child = static_cast<QZTreeNode*>(o);
    y += child->m_pRecord->size.height;
    child->setPosition(engine::Point(0, -y));
    width = std::max(width, child->m_pRecord->size.width);
  }
  m_obChildAreaSize = engine::Size(width, y);
  updateSize();
}

// Row space lies at the bottom, below open children. With a row of 30, children of 50 and a space
// of 5 the total is 85: the row sits at y = 55, the children fill 5 to 55 and the gap is 0 to 5.
// While the node is closed the child area is left out of the size but stays recorded, ready for
// opening.
void QZTreeNode::updateSize() {
  engine::Size row = m_pRow ? m_pRow->getSize() : engine::Size(0, 0);
  float w = row.width, h = row.height;
  bool open = !m_pRecord->closed;
  if (open) {
    h += m_obChildAreaSize.height;
    w = std::max(w, m_obChildAreaSize.width + m_fIndent);
  }
  float total = h + m_fRowSpace;
  m_pRecord->size = engine::Size(w, total);
  setContentSize(m_pRecord->size);
  if (m_pRow != nullptr) m_pRow->setPosition(engine::Point(0, total - row.height));
  if (open && m_pChildContainer != nullptr)
    m_pChildContainer->setPosition(engine::Point(m_fIndent, total - row.height));
  // Climbs one level; the parent's updateChildSize ends in its own updateSize, so the call repeats
  // up to the root.
  if (m_pParentNode != nullptr) m_pParentNode->updateChildSize();
  if (m_pSizeDelegate != nullptr) m_pSizeDelegate->treeNodeWithUpdateSize(this);
}

void QZTreeNode::setIndent(float indent) {
  // An unchanged value returns early and spares the recalculation of all ancestors.
  if (indent == m_fIndent) return;
  m_fIndent = indent;
  updateSize();
}

void QZTreeNode::setRowSpace(float space) {
  if (space == m_fRowSpace) return;
  m_fRowSpace = space;
  updateSize();
}

bool QZTreeNode::setIsExpandStatus(unsigned int request) {
  if (!m_pRecord->hasChildren) return false;
  bool open = !m_pRecord->closed;
  // Anything other than expand or toggle counts as collapse.
  bool wanted = request == QZTVE_EXPAND ? true : request == QZTVE_TOGGLE ? !open : false;
  // The row is told even if the node is already in that state. It keeps an open flag of its own
  // and ignores requests while it has no arrow, so an arrow added later can catch up here.
  if (m_pRow != nullptr) m_pRow->setIsExpandStatus(wanted);
  if (wanted == open) return false;
  m_pRecord->closed = !wanted;
  if (m_pChildContainer != nullptr) m_pChildContainer->setVisible(wanted);
  updateSize();
  return true;
}

bool QZTreeNode::setIsSelectStatus(bool selected) {
  m_pRecord->selected = selected;
  if (m_pRow != nullptr) m_pRow->setIsSelectStatus(selected);
  return true;
}

void QZTreeNode::deleteAllItems() {
  if (m_pChildren->count() == 0) return;
  // Cut the back pointers first; a child still held elsewhere would otherwise keep reporting size
  // changes to this node.
  for (engine::Object* o : *m_pChildren) static_cast<QZTreeNode*>(o)->m_pParentNode = nullptr;
  m_pChildren->removeAllObjects();
  if (m_pChildContainer != nullptr) m_pChildContainer->removeAllChildrenWithCleanup(true);
  // Has to run while hasChildren is still true, or the request would be refused and the arrow
  // would stay turned. The node remains closed when children are added again, until it is asked to
  // open.
  setIsExpandStatus(QZTVE_COLLAPSE);
  m_pRecord->hasChildren = false;
  updateChildSize();
}

void QZTreeNode::deleteItemWithObject(QZTreeNode* node) {
  if (node == nullptr || !m_pChildren->containsObject(node)) return;
  // The array and the container may hold the last references, and the node is still needed between
  // the two removals.
  node->retain();
  node->m_pParentNode = nullptr;
  m_pChildren->removeObject(node);
  // The check covers a node that has been taken out of the container by other means.
  if (node->getParent() == m_pChildContainer) m_pChildContainer->removeChild(node, true);
  node->release();
  if (m_pChildren->count() == 0) {
    setIsExpandStatus(QZTVE_COLLAPSE);
    m_pRecord->hasChildren = false;
  }
  updateChildSize();
}

// Returns the id of the item that was hit, or QZTVI_NONE. offsetX grows by each node's indent on
// the way down, which lets a row stretch its hit area back to the control's left edge. A width of
// 0 or less is replaced by this node's own width, which then holds for its children too.
int QZTreeNode::disposeTouchClick(engine::Touch* touch, float offsetX, float width) {
  if (width <= 0) width = m_pRecord->size.width;
  int hit = m_pRow ? m_pRow->getTouchContent(touch, offsetX, width) : kQZTouchTreeItemTouchNone;
  if (hit != kQZTouchTreeItemTouchNone) {
    // Read before the call, because the record may be gone afterwards. What the receiver answers
    // does not matter here: a row that was hit ends the search.
    int id = m_pRecord->id;
    if (m_pHandler != nullptr && m_pTarget != nullptr) {
      // The receiver may delete this very item.
      retain();
      (m_pTarget->*m_pHandler)(id, static_cast<QZTouchTreeItemTouchType>(hit));
      release();
    }
    return id;
  }
  // Children of a closed node are hidden and must not catch taps.
  if (m_pRecord->closed) return QZTVI_NONE;
  // A child that answers may be gone when it returns: nothing of this loop
  // is touched after an answer.
  for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
    QZTreeNode* child = static_cast<QZTreeNode*>(m_pChildren->objectAtIndex(i));
    int answer = child->disposeTouchClick(touch, offsetX + m_fIndent, width);
    if (answer != QZTVI_NONE) return answer;
  }
  return QZTVI_NONE;
}

const char* QZTreeNode::getString() const {
  return m_pRow ? m_pRow->getString() : "";
}

bool QZTreeNode::setString(const char* text) {
  return m_pRow != nullptr && m_pRow->setString(text);
}

const engine::Color3B* QZTreeNode::getStringColor() const {
  return m_pRow ? m_pRow->getStringColor() : nullptr;
}

bool QZTreeNode::setStringColor(const engine::Color3B& colour) {
  return m_pRow != nullptr && m_pRow->setStringColor(colour);
}

// Without a row nothing changes and the answer is still true, unlike the text setters above, which
// answer false.
bool QZTreeNode::setSelectedImagePath(const char* frameName) {
  return m_pRow == nullptr || m_pRow->setSelectedImagePath(frameName);
}

bool QZTreeNode::setArrowsImagePath(const char* frameName) {
  return m_pRow == nullptr || m_pRow->setArrowsImagePath(frameName);
}

// The row has already stored its new size, so measuring again is enough to carry the change
// upward.
void QZTreeNode::treeItemWithUpdateSize(QZTreeItem*) {
  updateSize();
}

}  // namespace QZGUI
