// The scroll box's dragging, inertia, animated offsets and scroll bar.
//
// A touch that begins on the box is tracked (two at most); its moves scroll
// the content along the axis, at half the finger's speed outside [min, max].
// Releasing the only tracked touch after it moved starts the inertia: the
// last step goes on each frame, shrinking by 5 % with bounce, until it is at
// most one point or the content reaches an overstep limit; then the content
// springs back inside [min, max] in 0.3 s and the bar fades out. A touch
// ending within 499 ms of its begin is also a tap (selection).
#include <algorithm>
#include <cmath>

#include "platform/engine/ActionCombinations.h"
#include "platform/engine/ActionInstants.h"
#include "platform/engine/ActionIntervals.h"
#include "platform/engine/Array.h"
#include "platform/engine/Touch.h"
#include "platform/render/Sprite.h"
#include "qzcore/loader/QZUISpriteFrameCache.h"
#include "qzgui/base/QZHeldNode.h"
#include "qzgui/base/QZUIClock.h"
#include "qzgui/scroll/QZScrollBox.h"

namespace QZGUI {

namespace {
constexpr float kAnimatedScrollSeconds = 0.3f;
constexpr float kBarFadeSeconds = 0.5f;
constexpr float kDeceleration = 0.95f;
// In points per frame, compared with the size of the last step.
constexpr float kInertiaStop = 1.0f;
constexpr uint32_t kTapMaxMs = 499;
}  // namespace

// ---- touches ------------------------------------------------------------------------

bool QZScrollBox::isTracked(engine::Touch* touch) const {
  return m_pTouches->containsObject(touch);
}

bool QZScrollBox::untrack(engine::Touch* touch) {
  m_pTouches->removeObject(touch);
  return m_pTouches->count() == 0;
}

bool QZScrollBox::touchBegan(engine::Touch* touch, engine::Event*) {
  // The count test lets a second touch in and refuses a third.
  if (!isSelfAndParentVisible() || !isTouchInsideWithParentWidget(touch) || !isTouchInside(touch) ||
      m_pTouches->count() > 1)
    return false;
  m_pTouches->addObject(touch);
  m_obLastTouchPoint = convertTouchToNodeSpace(touch);
  m_bMoved = false;
  // The inertia and the bar tracking both check this flag on their next frame and unschedule
  // themselves, so a new touch takes over from them.
  m_bDragging = true;
  m_bCancelDrag = false;
  m_obScrollDistance = engine::Point(0, 0);
  // The clock's values are compared with kTapMaxMs at the end of the touch, so they count
  // milliseconds.
  m_uTouchBeginTime = getUISecondNow();
  return true;
}

void QZScrollBox::touchMoved(engine::Touch* touch, engine::Event*) {
  // A move outside the box returns before the last point is updated, so the first move back inside
  // covers the whole distance in between.
  if (!isVisible() || !isTracked(touch) || !m_bDragging || !isTouchInside(touch) || m_bCancelDrag ||
      m_pContainer == nullptr)
    return;
  m_bMoved = true;
  engine::Point point = convertTouchToNodeSpace(touch);
  engine::Point step = point - m_obLastTouchPoint;
  m_obLastTouchPoint = point;
  if (isVertical())
    step.x = 0;
  else
    step.y = 0;
  const engine::Point& position = m_pContainer->getPosition();
  float next = axisOf(position + step);
  // The test uses the full step and then halves all of it. With a range of 200 to 500, a step of
  // 20 from 495 would reach 515, so it becomes 10 and the content goes to 505. Without bounce,
  // setObjectNodeOffset then holds it at 500.
  if (next < m_fMinPos || next > m_fMaxPos) step = step * 0.5f;
  // Kept for deaccelerateScrolling, whose first frame repeats this step.
  m_obScrollDistance = step;
  setObjectNodeOffset(position + step, false, false);
}

void QZScrollBox::touchEnded(engine::Touch* touch, engine::Event*) {
  if (!isVisible() || !isTracked(touch)) return;
  // Has to be tested before untrack and the resets below, which change both the count and
  // m_bMoved. The scheduled step runs later, when m_bDragging is already false.
  if (m_pTouches->count() == 1 && m_bMoved)
    schedule(schedule_selector(QZScrollBox::deaccelerateScrolling));
  if (static_cast<uint32_t>(getUISecondNow() - m_uTouchBeginTime) <= kTapMaxMs &&
      isTouchInside(touch))
    onClickAtPos(convertTouchToNodeSpace(touch));
  bool last = untrack(touch);
  // Called after the touch has left the list, whether or not another one is still tracked.
  if (m_bTouchEvent) invokeTarget(this);
  if (last) {
    m_bDragging = false;
    m_bMoved = false;
    m_bCancelDrag = false;
  }
}

void QZScrollBox::touchCancelled(engine::Touch* touch, engine::Event*) {
  if (!isVisible() || !isTracked(touch)) return;
  if (untrack(touch)) {
    m_bDragging = false;
    m_bMoved = false;
  }
  setScrollBarNotVisibleAction();
}

// ---- inertia and offsets ------------------------------------------------------------

void QZScrollBox::deaccelerateScrolling(float) {
  // Runs once per frame after a release. With bounce, a last step of 10 moves 10, then 9.5, and so
  // on, ending after 45 frames and about 180 points unless a limit comes first. Without bounce,
  // the step is applied once and zeroed, which makes the slow test below true in the same frame.
  if (m_bDragging || m_pContainer == nullptr) {
    unschedule(schedule_selector(QZScrollBox::deaccelerateScrolling));
    return;
  }
  engine::Point position = m_pContainer->getPosition() + m_obScrollDistance;
  float low, high;
  if (m_bBounceable) {
    m_obScrollDistance = m_obScrollDistance * kDeceleration;
    low = m_fMinOverstepPos;
    high = m_fMaxOverstepPos;
  } else {
    m_obScrollDistance = engine::Point(0, 0);
    low = m_fMinPos;
    high = m_fMaxPos;
  }
  float axis = std::max(low, std::min(axisOf(position), high));
  if (isVertical())
    position.y = axis;
  else
    position.x = axis;
  setObjectNodeOffset(position, false, false);

  bool slow = std::fabs(m_obScrollDistance.x) <= kInertiaStop &&
              std::fabs(m_obScrollDistance.y) <= kInertiaStop;
  // The axis was clamped above, so with bounce it equals the limit exactly when the content
  // reaches it, and the movement ends there however large the step still is.
  if (slow || axis >= m_fMaxOverstepPos || axis <= m_fMinOverstepPos) {
    unschedule(schedule_selector(QZScrollBox::deaccelerateScrolling));
    relocateContainer(true);
    // Covers the case where relocateContainer finds nothing to move. When it does animate, the
    // tracking makes a shown bar opaque again and stoppedAnimatedScroll starts the fade afresh.
    setScrollBarNotVisibleAction();
  }
}

void QZScrollBox::relocateContainer(bool animated) {
  if (m_pContainer == nullptr) return;
  engine::Point position = m_pContainer->getPosition();
  float axis = axisOf(position);
  float inside = std::max(m_fMinPos, std::min(axis, m_fMaxPos));
  // The exact comparison works because min and max return one of their arguments unchanged.
  // Content already inside starts no action.
  if (inside == axis) return;
  if (isVertical())
    position.y = inside;
  else
    position.x = inside;
  setObjectNodeOffset(position, animated, false);
}

void QZScrollBox::setObjectNodeOffset(const engine::Point& position, bool animated, bool fadeBar) {
  if (m_pContainer == nullptr) return;
  // The animated way applies no clamp and ignores fadeBar, so callers pass a position where the
  // content may rest; the bar fades when the move ends.
  if (animated) {
    m_pContainer->runAction(engine::Sequence::createWithTwoActions(
        engine::MoveTo::create(kAnimatedScrollSeconds, position),
        engine::CallFuncN::create(this, callfuncN_selector(QZScrollBox::stoppedAnimatedScroll))));
    // MoveTo changes the container's position without telling the box, so the bar is brought up to
    // date each frame until stoppedAnimatedScroll ends this.
    schedule(schedule_selector(QZScrollBox::performedAnimatedScroll));
    return;
  }
  engine::Point placed = position;
  if (!m_bBounceable) {
    float axis = std::max(m_fMinPos, std::min(axisOf(placed), m_fMaxPos));
    if (isVertical())
      placed.y = axis;
    else
      placed.x = axis;
  }
  m_pContainer->setPosition(placed);
  updateScrollBarPos(fadeBar);
}

void QZScrollBox::performedAnimatedScroll(float) {
  if (m_bDragging) {
    unschedule(schedule_selector(QZScrollBox::performedAnimatedScroll));
    return;
  }
  updateScrollBarPos(false);
}

void QZScrollBox::stoppedAnimatedScroll(engine::Node*) {
  unschedule(schedule_selector(QZScrollBox::performedAnimatedScroll));
  setScrollBarNotVisibleAction();
}

// ---- scroll bar -----------------------------------------------------------------------

void QZScrollBox::setScrollBar(const char* frameName, const engine::Point& offset) {
  if (m_pScrollBar != nullptr) {
    removeChild(m_pScrollBar, true);
    engine::safeRelease(m_pScrollBar);
  }
  engine::SpriteFrame* frame =
      frameName ? QZUISpriteFrameCache::getInstance()->spriteFrameByName(frameName) : nullptr;
  if (frame != nullptr) {
    holdNode(m_pScrollBar, engine::Sprite::createWithSpriteFrame(frame));
    // The high z order keeps the bar above the container, which is added with the default order.
    if (m_pScrollBar != nullptr) addChild(m_pScrollBar, 100);
  }
  m_obScrollBarOffset = offset;
  updateScrollBar();
}

void QZScrollBox::setScrollBarVisible(bool visible) {
  if (m_pScrollBar == nullptr) return;
  m_pScrollBar->setOpacity(visible ? 255 : 0);
  m_pScrollBar->setVisible(visible);
  // Ends a running fade, which would otherwise go on lowering the opacity just set.
  m_pScrollBar->stopAllActions();
}

void QZScrollBox::setScrollBarNotVisibleAction() {
  // The fade lowers the opacity and leaves the visible flag set, which is why setScrollBarVisible
  // restores both.
  if (m_pScrollBar != nullptr) m_pScrollBar->runAction(engine::FadeOut::create(kBarFadeSeconds));
}

void QZScrollBox::updateScrollBar() {
  if (m_pScrollBar == nullptr || !m_bBarVisible) return;
  const engine::Size& bar = m_pScrollBar->getContentSize();
  const engine::Point& offset = m_obScrollBarOffset;
  if (isVertical()) {
    m_pScrollBar->setPosition(engine::Point(offset.x, bar.height * 0.5f + offset.y));
    // The cast drops the fraction, so content longer than the view by less than one point shows no
    // bar: 200 - 200.5 becomes 0.
    m_pScrollBar->setVisible(static_cast<int>(m_obViewSize.height - m_fNodesLength) < 0);
  } else {
    m_pScrollBar->setPosition(engine::Point(bar.width * 0.5f + offset.x, offset.y));
    m_pScrollBar->setVisible(static_cast<int>(m_obViewSize.width - m_fNodesLength) < 0);
  }
}

void QZScrollBox::updateScrollBarPos(bool fade) {
  if (m_pScrollBar == nullptr || m_pContainer == nullptr || !m_bBarVisible) return;
  const engine::Size& bar = m_pScrollBar->getContentSize();
  const engine::Point& offset = m_obScrollBarOffset;
  const engine::Point& position = m_pContainer->getPosition();
  float length = m_fNodesLength;
  // Needing content longer than the view also keeps the divisor below above zero.
  if (isVertical() && length > m_obViewSize.height) {
    float h = m_obViewSize.height, half = bar.height * 0.5f;
    setScrollBarVisible(true);
    float f = (position.y - h) / (length - h);
    // f is 0 at the first node and 1 at the end, and 1 - f turns it round because y grows upwards.
    // With a view of 200, a length of 500, a bar of 40 and no offset, a container at 350 gives f =
    // 0.5 and y = 20 + 0.5 * 160 = 100.
    float y = half + offset.y + (1 - f) * (h - bar.height - 2 * offset.y);
    // During an overscroll f leaves 0 to 1. At 600 in the same example y would be about -33, and
    // this holds it at 20.
    if (y < half) y = half + offset.y;
    if (y > h - half - offset.y) y = h - half - offset.y;
    m_pScrollBar->setPositionY(y);
  } else if (!isVertical() && length > m_obViewSize.width) {
    float w = m_obViewSize.width, half = bar.width * 0.5f;
    setScrollBarVisible(true);
    // The container's x runs from 0 downwards, so its sign is turned to get the same 0 to 1 range.
    float f = -position.x / (length - w);
    float x = half + offset.x + f * (w - bar.width - 2 * offset.x);
    if (x < half) x = half + offset.x;
    if (x > w - half - offset.x) x = w - half - offset.x;
    m_pScrollBar->setPositionX(x);
  }
  if (fade) setScrollBarNotVisibleAction();
}

}  // namespace QZGUI
