/*
 * Extends the engine node with a parent-widget link, name search, touch tests that respect scroll
 * views, and clipped drawing. addChild sets the link, detaching or destroying the parent clears
 * it, and getParentWidget checks it against the real ancestor chain before the touch tests follow
 * it upward. With clipping on, visit brackets the engine's drawing with beforeDraw and afterDraw,
 * which share the saved outer scissor through two members.
 */
#include "qzgui/base/QZWidget.h"

#include <algorithm>

#include "platform/engine/Array.h"
#include "platform/engine/Director.h"
#include "platform/render/GLHeaders.h"
#include "platform/render/GLView.h"

namespace QZGUI {

QZWidget* QZWidget::create() {
  QZWidget* widget = new QZWidget();
  if (!widget->init()) {
    // Not autoreleased yet, so it is deleted directly; the pool takes over only after a successful
    // init.
    delete widget;
    return nullptr;
  }
  widget->autorelease();
  return widget;
}

QZWidget* QZWidget::create(const engine::Point& position, const engine::Size& size) {
  QZWidget* widget = create();
  if (widget == nullptr) return nullptr;
  widget->setPosition(position);
  widget->setContentSize(size);
  return widget;
}

QZWidget::QZWidget()
    : m_pParentWidget(nullptr),
      m_nWidgetType(WT_QZWidget),
      m_bEnabled(true),
      m_bOuterScissorActive(false),
      m_bClippingToBounds(false) {}

QZWidget::~QZWidget() {
  // Descendants that outlive this widget (a container retained elsewhere)
  // must not keep a link to it.
  releaseDescendantLinks(this);
}

// Covers the whole subtree, since setChildParentWidget can link a widget at any depth. Links to
// other widgets are left alone.
void QZWidget::releaseDescendantLinks(engine::Node* node) {
  engine::Array* children = node->getChildren();
  if (children == nullptr) return;
  for (engine::Object* o : *children) {
    engine::Node* child = static_cast<engine::Node*>(o);
    QZWidget* widget = dynamic_cast<QZWidget*>(child);
    if (widget != nullptr && widget->m_pParentWidget == this) widget->m_pParentWidget = nullptr;
    releaseDescendantLinks(child);
  }
}

void QZWidget::setParent(engine::Node* parent) {
  // Only a detach clears the link. addChild sets it before the engine attaches the child, so
  // clearing it for a non-null parent would lose it.
  if (parent == nullptr) m_pParentWidget = nullptr;
  engine::Node::setParent(parent);
}

bool QZWidget::init() {
  // A virtual call: a subclass's override runs here, before its own child nodes are set.
  setContentSize(engine::Director::sharedDirector()->getWinSize());
  return true;
}

QZWidget* QZWidget::getChildWithName(const char* name) {
  if (name == nullptr || m_pChildren == nullptr) return nullptr;
  for (engine::Object* o : *m_pChildren) {
    QZWidget* child = dynamic_cast<QZWidget*>(o);
    // A plain engine node is skipped along with everything below it, so widgets inside it are not
    // found.
    if (child == nullptr) continue;
    // A child is tested before its subtree, and that subtree before the next sibling; with
    // duplicate names the first in this order wins.
    if (child->getName() == name) return child;
    if (QZWidget* found = child->getChildWithName(name)) return found;
  }
  return nullptr;
}

QZWidget* QZWidget::getParentWidget() {
  if (m_pParentWidget == nullptr) return nullptr;
  // The link counts only while that widget is an ancestor, at any depth. When a plain container
  // between the two is detached, the walk ends without meeting it and the result is null, though
  // the member is still set.
  for (engine::Node* n = m_pParent; n != nullptr; n = n->getParent())
    if (n == static_cast<engine::Node*>(m_pParentWidget)) return m_pParentWidget;
  return nullptr;
}

bool QZWidget::setChildParentWidget(engine::Node* child) {
  QZWidget* widget = dynamic_cast<QZWidget*>(child);
  if (widget == nullptr) return false;
  widget->setParentWidget(this);
  return true;
}

bool QZWidget::isTouchInsideWithParentWidget(engine::Touch* touch) {
  // Starts with this widget and follows parent widgets. Each scroll view on the way must contain
  // the touch, so the part of a child that sticks out of its scroll view does not react.
  for (QZWidget* w = this; w != nullptr; w = w->getParentWidget())
    if (w->m_nWidgetType == WT_SCROLL_VIEW && !w->isTouchInside(touch)) return false;
  return true;
}

bool QZWidget::isBeginTouch(engine::Touch* touch) {
  return isEnabled() && isSelfAndParentVisible() && isTouchInsideWithParentWidget(touch) &&
         isTouchInside(touch);
}

// Leaves out the widget's own box, unlike isBeginTouch, so a finger that slides off the widget
// still counts while it stays within the enclosing scroll views.
bool QZWidget::isMoveTouch(engine::Touch* touch) {
  return isEnabled() && isSelfAndParentVisible() && isTouchInsideWithParentWidget(touch);
}

bool QZWidget::isEndTouch(engine::Touch* touch) {
  return isEnabled() && isSelfAndParentVisible() && isTouchInsideWithParentWidget(touch);
}

// Does not ask isEnabled, unlike isBeginTouch, so a disabled widget claims touches as well.
bool QZWidget::touchBegan(engine::Touch* touch, engine::Event*) {
  return isSelfAndParentVisible() && isTouchInsideWithParentWidget(touch) && isTouchInside(touch);
}

void QZWidget::setZOrder(int zOrder) {
  engine::Node::setZOrder(zOrder);
}

void QZWidget::setContentSize(const engine::Size& size) {
  engine::Node::setContentSize(size);
}

void QZWidget::addChild(engine::Node* child) {
  addChild(child, child ? child->getZOrder() : 0);
}

void QZWidget::addChild(engine::Node* child, int zOrder) {
  addChild(child, zOrder, child ? child->getTag() : engine::kNodeTagInvalid);
}

void QZWidget::addChild(engine::Node* child, int zOrder, int tag) {
  QZWidget* widget = dynamic_cast<QZWidget*>(child);
  QZWidget* previous = widget != nullptr ? widget->m_pParentWidget : nullptr;
  // Linked before the engine call, so code that runs during the attach can already find its parent
  // widget.
  setChildParentWidget(child);
  engine::Node::addChild(child, zOrder, tag);
  // When the engine did not take the child, its former link comes back: a widget still attached
  // elsewhere stays linked to its old parent widget.
  if (widget != nullptr && widget->getParent() != this) widget->m_pParentWidget = previous;
}

void QZWidget::visit() {
  if (!m_bVisible) return;
  // Without a GL context there is no scissor to set (a director without a view).
  if (!m_bClippingToBounds || !engine::GLView::sharedOpenGLView()->isOpenGLReady()) {
    engine::Node::visit();
    return;
  }
  // The two calls must stay paired around the visit, or this widget's clip would carry over to
  // whatever is drawn next.
  beforeDraw();
  engine::Node::visit();
  afterDraw();
}

engine::Rect QZWidget::getViewRect() const {
  engine::Point origin = m_pParent ? m_pParent->convertToWorldSpace(m_obPosition) : m_obPosition;
  float scaleX = 1.0f, scaleY = 1.0f;
  // Scales multiply up the chain: 0.5 here under a parent at 2 gives 1, so a width of 100 stays
  // 100 in world space.
  for (const engine::Node* n = this; n != nullptr; n = n->getParent()) {
    scaleX *= n->getScaleX();
    scaleY *= n->getScaleY();
  }
  // A negative scale mirrors the box across its origin. With scale -2, width 50 and x 300, x
  // becomes 200 and the scale 2, so the rectangle covers 200 to 300 with a positive width.
  if (scaleX < 0) {
    origin.x += scaleX * m_obContentSize.width;
    scaleX = -scaleX;
  }
  if (scaleY < 0) {
    origin.y += scaleY * m_obContentSize.height;
    scaleY = -scaleY;
  }
  return engine::Rect(origin.x, origin.y, scaleX * m_obContentSize.width,
                      scaleY * m_obContentSize.height);
}

void QZWidget::beforeDraw() {
  // Reset at each draw, since the flag may still be set from an earlier one.
  m_bOuterScissorActive = false;
  engine::Rect frame = getViewRect();
  engine::GLView* view = engine::GLView::sharedOpenGLView();
  if (view->isScissorEnabled()) {
    m_bOuterScissorActive = true;
    m_obOuterScissorRect = view->getScissorRect();
    // Without overlap the outer rectangle stays in force. Going on would give a negative width: 0
    // to 50 against 80 to 120 yields 50 - 80 = -30.
    if (!frame.intersectsRect(m_obOuterScissorRect)) return;
    // Nested clips may only shrink the area: a frame from 0 to 100 inside an outer 60 to 200
    // leaves 60 to 100, a width of 40.
    float left = std::max(frame.getMinX(), m_obOuterScissorRect.getMinX());
    float bottom = std::max(frame.getMinY(), m_obOuterScissorRect.getMinY());
    float right = std::min(frame.getMaxX(), m_obOuterScissorRect.getMaxX());
    float top = std::min(frame.getMaxY(), m_obOuterScissorRect.getMaxY());
    view->setScissorInPoints(left, bottom, right - left, top - bottom);
    return;
  }
  view->setScissorTestEnabled(true);
  view->setScissorInPoints(frame.origin.x, frame.origin.y, frame.size.width, frame.size.height);
}

void QZWidget::afterDraw() {
  engine::GLView* view = engine::GLView::sharedOpenGLView();
  // Under an outer clip the test stays on and that rectangle returns, so later siblings are still
  // clipped by it; otherwise the test was switched on here and is switched off again.
  if (m_bOuterScissorActive) {
    view->setScissorInPoints(m_obOuterScissorRect.origin.x, m_obOuterScissorRect.origin.y,
                             m_obOuterScissorRect.size.width, m_obOuterScissorRect.size.height);
  } else {
    view->setScissorTestEnabled(false);
  }
}

}  // namespace QZGUI
