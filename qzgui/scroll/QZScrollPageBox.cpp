/*
 * Turns the scroll box into a pager that comes to rest on one page at a time. Drags use the base
 * class's touch handling with bounce off; a release after a move schedules the deceleration step,
 * which here runs for a single frame. That step compares the container with the active page's
 * resting position, picks the page, starts the animated move and notifies the target if the page
 * was turned. Resting positions are multiples of the view size, so each page must fill the view.
 */
#include "qzgui/scroll/QZScrollPageBox.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Array.h"
#include "platform/engine/Touch.h"
#include "qzgui/base/QZUIClock.h"
#include "qzgui/panel/QZCustomPage.h"

namespace QZGUI {

namespace {
constexpr float kTurnDistance = 50.0f;
constexpr uint32_t kTapMaxMs = 499;
}  // namespace

QZScrollPageBox* QZScrollPageBox::create() {
  QZScrollPageBox* box = new QZScrollPageBox();
  if (!box->init()) {
    delete box;
    return nullptr;
  }
  box->autorelease();
  return box;
}

QZScrollPageBox* QZScrollPageBox::create(const engine::Size& viewSize, int direction) {
  QZScrollPageBox* box = new QZScrollPageBox();
  if (!box->initWithViewSize(viewSize, direction)) {
    delete box;
    return nullptr;
  }
  box->autorelease();
  return box;
}

QZScrollPageBox::QZScrollPageBox() : m_nActivePageIndex(0) {}

QZScrollPageBox::~QZScrollPageBox() = default;

bool QZScrollPageBox::initWithViewSize(const engine::Size& viewSize, int direction) {
  if (!QZScrollBox::initWithViewSize(viewSize, direction, 0)) return false;
  // Drags then stop at the first and last page instead of going past them.
  setBounceable(false);
  return true;
}

bool QZScrollPageBox::addPage(QZCustomPage* page) {
  return appendNode(page);
}

engine::Point QZScrollPageBox::restingPosition(int page) const {
  // With a view height of 300, page 0 rests at 300 and page 2 at 900; horizontally, a width of 200
  // puts page 2 at -400.
  if (isVertical()) return engine::Point(0, (page + 1) * m_obViewSize.height);
  return engine::Point(-page * m_obViewSize.width, 0);
}

void QZScrollPageBox::setActivePageIndex(int index, bool animated) {
  if (index == m_nActivePageIndex) return;
  m_nActivePageIndex = index;
  setObjectNodeOffset(restingPosition(index), animated, false);
}

void QZScrollPageBox::touchEnded(engine::Touch* touch, engine::Event*) {
  if (!isVisible() || !isTracked(touch)) return;
  if (m_pTouches->count() == 1 && m_bMoved)
    schedule(schedule_selector(QZScrollBox::deaccelerateScrolling));
  if (static_cast<uint32_t>(getUISecondNow() - m_uTouchBeginTime) <= kTapMaxMs &&
      isTouchInside(touch))
    onClickAtPos(convertTouchToNodeSpace(touch));
  setScrollBarNotVisibleAction();
  if (untrack(touch)) {
    m_bDragging = false;
    m_bMoved = false;
  }
}

void QZScrollPageBox::deaccelerateScrolling(float) {
  unschedule(schedule_selector(QZScrollBox::deaccelerateScrolling));
  if (m_bDragging || m_pContainer == nullptr) return;
  m_obScrollDistance = engine::Point(0, 0);
  int page = m_nActivePageIndex;
  int last = static_cast<int>(getCount()) - 1;
  float d = axisOf(m_pContainer->getPosition()) - axisOf(restingPosition(page));
  // Without pages there is nothing to turn to: back to the active page.
  bool turned = std::fabs(d) > kTurnDistance && last >= 0;
  if (turned) {
    // Vertical positions grow towards later pages and horizontal ones fall. With a height of 300
    // and page 1 active at 600, releasing at 660 goes to page 2 and at 540 to page 0.
    bool backwards = isVertical() ? d < 0 : d > 0;
    page = backwards ? std::max(page - 1, 0) : std::min(page + 1, last);
    m_nActivePageIndex = page;
  }
  setObjectNodeOffset(restingPosition(page), true, false);
  setScrollBarNotVisibleAction();
  // The index is already updated, so the handler sees the new page while the move is still
  // running.
  if (turned) invokeTarget(this);
}

}  // namespace QZGUI
