/*
 * Stacks rows of equal height from the top of the box down and scrolls them by raising their
 * common container, from offset 0 to maxOffset. A touch stops any running settling, drags the
 * container, and on its end picks a whole row to settle on; a touch that hardly moved also reports
 * its row index to the script handler. The settling itself runs in update. Row positions and the
 * content height change only in updateNodesPos, so a batch of edits made without relayout needs
 * one call of it at the end.
 */
#include "qzgame/app/QZQuestScrollBox.h"

#include <algorithm>
#include <cmath>

#include "common/log/QZLog.h"
#include "platform/engine/Director.h"
#include "platform/engine/LuaEngine.h"
#include "platform/engine/LuaStack.h"
#include "platform/engine/Touch.h"
#include "platform/engine/TouchDispatcher.h"
#include "platform/render/GLHeaders.h"
#include "platform/render/GLView.h"
#include "qzgui/base/QZHeldNode.h"

QZQuestScrollBox* QZQuestScrollBox::create(float width, float height, float rowHeight) {
  QZQuestScrollBox* box = new QZQuestScrollBox();
  if (!box->init(width, height, rowHeight)) {
    delete box;
    return nullptr;
  }
  box->autorelease();
  return box;
}

QZQuestScrollBox::~QZQuestScrollBox() {
  unregisterScriptTapHandler();
  for (engine::Node* row : m_vRows) row->release();
  engine::safeRelease(m_pContainer);
}

bool QZQuestScrollBox::init(float width, float height, float rowHeight) {
  // Rows of no height would make every index arithmetic divide by zero.
  if (!(rowHeight > 0)) {
    QZSingleton<QZLog>::get_instance().error(" ... QZQuestScrollBox::init row height %g",
                                             rowHeight);
    return false;
  }
  m_fRowHeight = rowHeight;
  for (engine::Node* row : m_vRows) row->release();
  m_vRows.clear();
  unregisterScriptTapHandler();
  setContentSize(engine::Size(width, height));
  m_fContentHeight = 0;
  QZGUI::holdNode(m_pContainer, engine::Node::create());
  addChild(m_pContainer);
  return true;
}

void QZQuestScrollBox::appendNode(engine::Node* node, bool relayout) {
  insertNode(node, getNodeLength(), relayout);
}

void QZQuestScrollBox::insertNode(engine::Node* node, int index, bool relayout) {
  // An index equal to the length is allowed and appends.
  if (node == nullptr || index < 0 || index > getNodeLength()) return;
  if (node->getParent() != nullptr) {
    QZSingleton<QZLog>::get_instance().error(" ... QZQuestScrollBox: the row already has a parent");
    return;
  }
  // The list holds its own reference besides the container's, so its pointer stays valid even if a
  // script takes the row off the container.
  node->retain();
  m_vRows.insert(m_vRows.begin() + index, node);
  m_pContainer->addChild(node);
  if (relayout) updateNodesPos();
}

void QZQuestScrollBox::removeRow(size_t index) {
  engine::Node* row = m_vRows[index];
  m_vRows.erase(m_vRows.begin() + static_cast<long>(index));
  // The row may already have been taken out of the container elsewhere; the list's reference is
  // dropped either way, and last, because the row is used until then.
  if (row->getParent() == m_pContainer) m_pContainer->removeChild(row, true);
  row->release();
}

void QZQuestScrollBox::deleteNodeAt(int index, bool relayout) {
  if (index < 0 || index >= getNodeLength()) return;
  removeRow(static_cast<size_t>(index));
  if (relayout) updateNodesPos();
}

void QZQuestScrollBox::deleteLastNode(bool relayout) {
  deleteNodeAt(getNodeLength() - 1, relayout);
}

void QZQuestScrollBox::deleteAllNode() {
  m_pContainer->removeAllChildrenWithCleanup(true);
  for (engine::Node* row : m_vRows) row->release();
  m_vRows.clear();
  updateNodesPos();
}

int QZQuestScrollBox::getNodeIndex(engine::Node* node) const {
  auto it = std::find(m_vRows.begin(), m_vRows.end(), node);
  return it == m_vRows.end() ? -1 : static_cast<int>(it - m_vRows.begin());
}

engine::Node* QZQuestScrollBox::getNodeByIndex(int index) const {
  if (index < 0 || index >= getNodeLength()) return nullptr;
  return m_vRows[static_cast<size_t>(index)];
}

void QZQuestScrollBox::updateNodesPos() {
  const float height = getContentSize().height;
  // Row 0 touches the top edge: in a box 300 high with rows of 50 it sits at y 250 and row 1 at y
  // 200.
  for (size_t i = 0; i < m_vRows.size(); ++i)
    m_vRows[i]->setPosition(0, height - static_cast<float>(i + 1) * m_fRowHeight);
  m_fContentHeight = static_cast<float>(m_vRows.size()) * m_fRowHeight;
}

void QZQuestScrollBox::registerScriptTapHandler(int handler) {
  // The previous handler's id is released before the new one takes its place.
  unregisterScriptTapHandler();
  m_nScriptHandler = handler;
}

void QZQuestScrollBox::unregisterScriptTapHandler() {
  if (m_nScriptHandler == 0) return;
  if (engine::LuaStack* stack = engine::LuaEngine::defaultEngine()->getLuaStack())
    stack->removeScriptHandler(m_nScriptHandler);
  m_nScriptHandler = 0;
}

bool QZQuestScrollBox::containsTouchLocation(engine::Touch* touch) const {
  const engine::Point p = convertTouchToNodeSpaceAR(touch);
  const engine::Size& size = getContentSize();
  return engine::Rect(0, 0, size.width, size.height).containsPoint(p);
}

float QZQuestScrollBox::depthOf(engine::Touch* touch) const {
  const engine::Point p = convertTouchToNodeSpace(touch);
  // Distance from the top of the content down to the touch. In a box 300 high, a touch at y 280
  // with the container raised by 50 gives 20 + 50 = 70, which is row 1 for rows of 50.
  return (getContentSize().height - p.y) + m_pContainer->getPositionY();
}

float QZQuestScrollBox::maxOffset() const {
  // 0 when the rows fit in the box, which pins the container in place.
  return std::max(0.0f, m_fContentHeight - getContentSize().height);
}

void QZQuestScrollBox::enterScene() {
  // Paired with the removal in exitScene, so the box takes part in touch dispatch only while it is
  // in a scene.
  engine::Director::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, 0, true);
  engine::Node::enterScene();
}

void QZQuestScrollBox::exitScene() {
  engine::Director::sharedDirector()->getTouchDispatcher()->removeDelegate(this);
  engine::Node::exitScene();
}

bool QZQuestScrollBox::touchBegan(engine::Touch* touch, engine::Event*) {
  if (!isVisible() || !containsTouchLocation(touch)) return false;
  if (depthOf(touch) > m_fContentHeight) return false;  // below the last row
  // Otherwise the settling would keep pulling the container while the finger drags it.
  unscheduleUpdate();
  m_fTouchStartY = m_fLastTouchY = touch->getLocation().y;
  return true;
}

void QZQuestScrollBox::touchMoved(engine::Touch* touch, engine::Event*) {
  // Content shorter than the box does not scroll.
  if (m_fContentHeight < getContentSize().height) return;
  const float y = touch->getLocation().y;
  const float offset = m_pContainer->getPositionY() + (y - m_fLastTouchY);
  // Clamped on each move, so the content cannot be dragged past either end.
  m_pContainer->setPositionY(std::min(std::max(offset, 0.0f), maxOffset()));
  m_fLastTouchY = y;
}

void QZQuestScrollBox::touchEnded(engine::Touch* touch, engine::Event*) {
  const float offset = m_pContainer->getPositionY();
  // The nearest whole row, inside the range (rows that do not divide the
  // range would snap past its end).
  const float rows = std::floor(offset / m_fRowHeight + 0.5f);
  // With 4 rows of 50 in a box 120 high the range ends at 80: an offset of 70 settles at 50, while
  // 78 rounds to 100 and is cut to 80.
  m_fTargetY = std::min(std::max(rows * m_fRowHeight, 0.0f), maxOffset());
  if (std::fabs(m_fTouchStartY - touch->getLocation().y) < kTapDistance && m_nScriptHandler != 0) {
    const float depth = depthOf(touch);
    if (depth > m_fContentHeight) return;
    if (engine::LuaStack* stack = engine::LuaEngine::defaultEngine()->getLuaStack()) {
      // The handler may remove the box or empty it.
      retain();
      // The index comes from the depth measured before the call, so changes the handler makes to
      // the rows do not affect it.
      stack->pushInt(static_cast<int>(depth / m_fRowHeight));
      stack->executeFunctionByHandler(m_nScriptHandler, 1);
      stack->clean();
      // Comes before the release, which may destroy the box if the handler dropped the other
      // references.
      scheduleUpdate();
      release();
      return;
    }
  }
  scheduleUpdate();
}

void QZQuestScrollBox::update(float) {
  const float y = m_pContainer->getPositionY();
  // Halves the remaining distance each frame: from 40 away the steps are 20, 10, 5, 2.5 and 1.25.
  // The next would be 0.625, so the container is put exactly on the target and the updates end;
  // halving alone would go on creeping.
  const float step = (m_fTargetY - y) * 0.5f;
  if (std::fabs(step) < 1.0f) {
    m_pContainer->setPositionY(m_fTargetY);
    unscheduleUpdate();
    return;
  }
  m_pContainer->setPositionY(y + step);
}

void QZQuestScrollBox::visit() {
  if (!isVisible()) return;
  const engine::Point origin =
      getParent() != nullptr ? getParent()->convertToWorldSpace(getPosition()) : getPosition();
  const float s = getScale();
  const engine::Size& size = getContentSize();
  engine::GLView* view = engine::GLView::sharedOpenGLView();
  // The scissor cuts off rows scrolled outside the box. It is on only around the base visit, so
  // that nodes drawn later are not clipped to this box.
  view->setScissorTestEnabled(true);
  view->setScissorInPoints(origin.x * s, origin.y * s, size.width * s, size.height * s);
  engine::Node::visit();
  view->setScissorTestEnabled(false);
}
