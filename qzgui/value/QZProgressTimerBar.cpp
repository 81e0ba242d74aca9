/*
 * Shows a value as the percentage of an engine progress timer, either at once or through a
 * sequence of timed actions run on that timer. setCurPosition and the wrapping setPercent both
 * pass through the three-argument setProgress, which stores the numbers before it looks for a
 * timer, so a value set without one is kept but not drawn. setBarDisplayPath builds the timer and
 * reads the direction while doing so.
 */
#include "qzgui/value/QZProgressTimerBar.h"

#include <algorithm>
#include <vector>

#include "platform/engine/ActionCombinations.h"
#include "platform/engine/ActionInstants.h"
#include "platform/engine/ActionProgress.h"
#include "platform/render/LabelTTF.h"
#include "platform/render/ProgressTimer.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteFrame.h"
#include "qzcore/loader/QZUISpriteFrameCache.h"
#include "qzgui/value/QZProgressRatio.h"

namespace QZGUI {

QZProgressTimerBar* QZProgressTimerBar::create(QZ9SpriteInfo* background, const char* barPath) {
  QZProgressTimerBar* bar = new QZProgressTimerBar();
  if (!bar->init(background, barPath)) {
    delete bar;
    return nullptr;
  }
  bar->setShowText(true);
  bar->autorelease();
  return bar;
}

QZProgressTimerBar::QZProgressTimerBar()
    : m_fSpeed(1.0f), m_bCanReverse(true), m_bIsInterval(false) {}

QZProgressTimerBar::~QZProgressTimerBar() = default;

bool QZProgressTimerBar::init(QZ9SpriteInfo* background, const char* barPath) {
  return initCustomProgressBar(background, barPath);
}

engine::ProgressTimer* QZProgressTimerBar::getProgressTimer() const {
  // Null while there is no bar or the bar is another kind of node, so callers test the result.
  return dynamic_cast<engine::ProgressTimer*>(m_pBarDisplay);
}

void QZProgressTimerBar::setBarDisplayPath(const char* path) {
  if (path == nullptr) return;
  engine::SpriteFrame* frame = QZUISpriteFrameCache::getInstance()->spriteFrameByName(path);
  if (frame == nullptr) return;
  engine::ProgressTimer* timer =
      engine::ProgressTimer::create(engine::Sprite::createWithSpriteFrame(frame));
  if (timer == nullptr) return;
  timer->setType(engine::kProgressTimerTypeBar);
  timer->setBarChangeRate(m_nDirection == PRO_BAR_HORIZONTAL ? engine::Point(1, 0)
                                                             : engine::Point(0, 1));
  // setMidpoint finds the timer through m_pBarDisplay, so the new timer is installed first.
  setBarDisplaySprite(timer);
  setMidpoint(engine::Point(0, 0));
}

void QZProgressTimerBar::setMidpoint(const engine::Point& midpoint) {
  if (engine::ProgressTimer* timer = getProgressTimer()) timer->setMidpoint(midpoint);
}

void QZProgressTimerBar::setCurPosition(int position) {
  setProgress(position, m_dMax, 0);
}

void QZProgressTimerBar::setPercent(int percent, int wraps) {
  percent = std::max(0, std::min(percent, 100));
  // With a maximum of 80, 25 percent stores 20.
  setProgress(percent * m_dMax / 100.0, m_dMax, wraps);
}

void QZProgressTimerBar::showTextAfterAction() {
  updateText();
  if (m_pTextLabel != nullptr) m_pTextLabel->setVisible(true);
}

void QZProgressTimerBar::setProgress(double current, double maximum, int wraps) {
  m_dMax = maximum;
  // Only the upper end is limited here; progressRatio turns a negative value into an empty bar.
  m_dCurPosition = std::min(current, maximum);
  engine::ProgressTimer* timer = getProgressTimer();
  if (timer == nullptr) return;
  // The share of a maximum of 0 or less is full or empty, never 0/0.
  float percent = static_cast<float>(progressRatio(m_dCurPosition, m_dMax) * 100.0);
  if (!m_bIsInterval) {
    timer->setPercentage(percent);
    updateText();
    return;
  }

  // Stopping first makes the percentage read next the point the old animation had reached, and
  // keeps two sequences from driving one timer.
  timer->stopAllActions();
  float from = timer->getPercentage();
  // Without reversing, 60 to 40 runs from 0 to 40; an equal value also restarts from 0.
  if (!m_bCanReverse && !(percent > from)) from = 0;
  float step = 1.0f / m_fSpeed;
  std::vector<engine::FiniteTimeAction*> actions;
  if (wraps == 0) {
    actions.push_back(engine::ProgressFromTo::create(step, from, percent));
  } else if (wraps > 0) {
    // With wraps 3, from 40 and percent 25, the steps are 40 to 100, twice 0 to 100, then 0 to 25.
    actions.push_back(engine::ProgressFromTo::create(step, from, 100));
    // The full bars between as one repeat: the same steps, a fixed number of actions.
    if (wraps > 1)
      actions.push_back(engine::Repeat::create(engine::ProgressFromTo::create(step, 0, 100),
                                               static_cast<unsigned>(wraps - 1)));
    actions.push_back(engine::ProgressFromTo::create(step, 0, percent));
    if (m_pTextLabel != nullptr) m_pTextLabel->setVisible(false);
  }
  // Placed last so that the caption changes after the final step; with negative wraps it is the
  // only action.
  if (m_pTextLabel != nullptr && m_bShowText)
    actions.push_back(
        engine::CallFunc::create(this, callfunc_selector(QZProgressTimerBar::showTextAfterAction)));
  // Reached with nothing to run when wraps is negative and no caption is shown.
  if (actions.empty()) return;
  engine::Sequence* sequence = new engine::Sequence();
  if (!sequence->initWithActions(actions)) {
    delete sequence;
    return;
  }
  sequence->autorelease();
  timer->runAction(sequence);
}

}  // namespace QZGUI
