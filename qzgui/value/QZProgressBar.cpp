/*
 * Draws progress by scaling a bar picture over a nine-slice background. The setters store the
 * position, maximum, spaces, direction or size and then call the virtual updateBar, which works
 * out the bar's target size and sets its scale. Position and maximum are doubles, though some
 * setters take ints.
 */
#include "qzgui/value/QZProgressBar.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "qzgui/base/QZ9SpriteInfo.h"
#include "qzgui/base/QZHeldNode.h"
#include "qzgui/value/QZProgressRatio.h"

namespace QZGUI {

QZProgressBar* QZProgressBar::create(QZ9SpriteInfo* background, const char* barPath) {
  QZProgressBar* bar = new QZProgressBar();
  if (!bar->initProgressBar(background, barPath)) {
    delete bar;
    return nullptr;
  }
  bar->autorelease();
  return bar;
}

QZProgressBar::QZProgressBar()
    : m_pBarDisplay(nullptr),
      m_nLeftSpace(0),
      m_nTopSpace(0),
      m_nRightSpace(0),
      m_nBottomSpace(0),
      m_nDirection(PRO_BAR_HORIZONTAL),
      m_dMax(100),
      m_dCurPosition(0) {}

QZProgressBar::~QZProgressBar() {
  engine::safeRelease(m_pBarDisplay);
}

bool QZProgressBar::initProgressBar(QZ9SpriteInfo* background, const char* barPath) {
  if (!QZWidget::init()) return false;
  setBackgroundDisplay(background);
  setBarDisplayPath(barPath);
  // Needed for a null path, where no sprite is set and so nothing has called updateBar yet.
  updateBar();
  return true;
}

void QZProgressBar::setBackgroundDisplay(QZ9SpriteInfo* background) {
  setNineSpriteInfo(background);
}

void QZProgressBar::setBarDisplayPath(const char* path) {
  if (path == nullptr) return;
  setBarDisplaySprite(QZScale9Sprite::create(QZ9SpriteInfo::create(path)));
}

void QZProgressBar::setBarDisplaySprite(engine::Node* bar) {
  if (bar == m_pBarDisplay) return;
  if (m_pBarDisplay != nullptr) removeChild(m_pBarDisplay, true);
  holdNode(m_pBarDisplay, bar);
  if (bar != nullptr) {
    // Anchored at its lower left corner, so scaling extends the bar to the right and upwards.
    bar->setAnchorPoint(engine::Point(0, 0));
    addChild(bar, kBarZOrder);
  }
  updateBar();
}

void QZProgressBar::setBarSpaces(int left, int top, int right, int bottom) {
  m_nLeftSpace = left;
  m_nTopSpace = top;
  m_nRightSpace = right;
  m_nBottomSpace = bottom;
  // The origin is at the lower left, so only the left and bottom spaces move the bar; right and
  // top just reduce the room updateBar gives it.
  if (m_pBarDisplay != nullptr)
    m_pBarDisplay->setPosition(engine::Point(static_cast<float>(left), static_cast<float>(bottom)));
  updateBar();
}

void QZProgressBar::setDirection(int direction) {
  if (direction == m_nDirection) return;
  m_nDirection = direction;
  engine::Size size = getContentSize();
  // Turning the bar swaps its sides, 200 x 20 becoming 20 x 200, and setContentSize then refreshes
  // it.
  setContentSize(engine::Size(size.height, size.width));
}

void QZProgressBar::setContentSize(const engine::Size& size) {
  QZScale9Sprite::setContentSize(size);
  updateBar();
}

void QZProgressBar::setMax(int maximum) {
  if (maximum == m_dMax) return;
  m_dMax = maximum;
  updateBar();
}

void QZProgressBar::setCurPosition(int position) {
  if (position == m_dCurPosition) return;
  m_dCurPosition = std::min<double>(position, m_dMax);
  updateBar();
}

void QZProgressBar::setProgress(double current, double maximum) {
  if (current == m_dCurPosition && maximum == m_dMax) return;
  // Capped by the new maximum, not the stored one, which is replaced only on the next line.
  m_dCurPosition = std::min(current, maximum);
  m_dMax = maximum;
  updateBar();
}

// The sign is dropped and the share stops at 100: with a maximum of 250, both 30 and -30 set the
// position to 75.
void QZProgressBar::setPercent(int percent) {
  // In doubles: the most negative int has no int absolute value.
  double share = std::min(std::fabs(static_cast<double>(percent)), 100.0);
  m_dCurPosition = share * m_dMax / 100.0;
  updateBar();
}

int QZProgressBar::getPercent() {
  // Keeps the division below from dividing by zero.
  if (m_dMax == 0) return 0;
  // Cut, not rounded: 2 of 3 gives 66.
  double percent = std::fabs(std::trunc(m_dCurPosition * 100.0 / m_dMax));
  // The negated test catches NaN too, which gives 0; a percentage too large for int gives INT_MAX.
  if (!(percent < static_cast<double>(INT_MAX))) return std::isnan(percent) ? 0 : INT_MAX;
  return static_cast<int>(percent);
}

void QZProgressBar::updateBar() {
  if (m_pBarDisplay == nullptr) return;
  double r = progressRatio(m_dCurPosition, m_dMax);
  const engine::Size& size = getContentSize();
  const engine::Size& bar = m_pBarDisplay->getContentSize();
  // At 50 of 100, a width of 200 with spaces of 5 on both sides leaves 190, so w is 95; a picture
  // 50 wide then gets a scale of 1.9.
  float innerW = size.width - m_nLeftSpace - m_nRightSpace;
  float innerH = size.height - m_nTopSpace - m_nBottomSpace;
  double w, h;
  if (m_nDirection == PRO_BAR_HORIZONTAL) {
    w = std::trunc(r * innerW);
    h = std::trunc(innerH);
  } else {
    w = std::trunc(innerW);
    h = std::trunc(r * innerH);
  }
  // Spaces wider than the bar make the room negative, and a negative scale would mirror the
  // picture.
  w = std::max(w, 0.0);
  h = std::max(h, 0.0);
  // Compares whole units, so a change too small to move the bar by one leaves the scale alone.
  if (w == std::trunc(bar.width * m_pBarDisplay->getScaleX()) &&
      h == std::trunc(bar.height * m_pBarDisplay->getScaleY()))
    return;
  // A bar without width or height keeps its scale on that axis.
  if (bar.width > 0) m_pBarDisplay->setScaleX(static_cast<float>(w / bar.width));
  if (bar.height > 0) m_pBarDisplay->setScaleY(static_cast<float>(h / bar.height));
}

}  // namespace QZGUI
