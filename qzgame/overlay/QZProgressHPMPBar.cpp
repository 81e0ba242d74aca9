/*
 * Draws a value against a maximum as layered child nodes and keeps the fill, the lost segment and
 * the label in step with both. Construction runs create, init, then initBar; the label must exist
 * before initBar, because setBorder positions it without a null check. Afterwards setMax,
 * setProgress and setPercent all end in setValue, which handles the lost segment first and then
 * refreshes fill and label. The three image parts may be null, so each use tests them.
 */
#include "qzgame/overlay/QZProgressHPMPBar.h"

#include "common/base/QZSingleton.h"
#include "common/log/QZLog.h"
#include "platform/engine/ActionIntervals.h"
#include "platform/render/LabelTTF.h"
#include "platform/render/ProgressTimer.h"
#include "platform/render/Sprite.h"
#include "qzcore/loader/QZUISpriteFrameCache.h"
#include "qzgame/overlay/BarLabel.h"

QZProgressHPMPBar* QZProgressHPMPBar::create(const char* szFrame, const char* szBar,
                                             const char* szLost, bool bLabelVisible) {
  QZProgressHPMPBar* pBar = new QZProgressHPMPBar();
  if (!pBar->init()) {
    // The object starts with one reference of its own, so a failed init must release it; on
    // success autorelease hands that reference to the pool and the caller retains the bar to keep
    // it.
    pBar->release();
    return nullptr;
  }
  pBar->initBar(szFrame, szBar, szLost);
  pBar->setLabelVisible(bLabelVisible);
  pBar->autorelease();
  return pBar;
}

QZProgressHPMPBar::QZProgressHPMPBar()
    : m_pLostSprite(nullptr),
      m_pBar(nullptr),
      m_pFrame(nullptr),
      m_pLabel(nullptr),
      m_fMax(0),
      m_fValue(0),
      m_fLostOrigin(0) {}

bool QZProgressHPMPBar::init() {
  if (!engine::Node::init()) return false;
  m_pLabel = barlabel::createLabel();
  if (m_pLabel == nullptr) return false;
  addChild(m_pLabel, 3);
  return true;
}

// The border comes last because it sets the content size and then moves the fill and the lost
// segment, which until then sit at the centre of the earlier size.
void QZProgressHPMPBar::initBar(const char* szFrame, const char* szBar, const char* szLost) {
  setBtmBar(szLost);
  setBar(szBar);
  setBorder(szFrame);
}

engine::Sprite* QZProgressHPMPBar::frameSprite(const char* szName) {
  engine::SpriteFrame* pFrame =
      szName ? QZUISpriteFrameCache::getInstance()->spriteFrameByName(szName) : nullptr;
  engine::Sprite* pSprite = pFrame ? engine::Sprite::createWithSpriteFrame(pFrame) : nullptr;
  // A null name skips the cache lookup and is logged as "(null)", since a null pointer must not
  // reach %s.
  if (pSprite == nullptr)
    QZSingleton<QZLog>::get_instance().error(" ... QZProgressHPMPBar no frame: %s",
                                             szName ? szName : "(null)");
  return pSprite;
}

engine::Point QZProgressHPMPBar::centre() const {
  return engine::Point(getContentSize().width / 2, getContentSize().height / 2);
}

void QZProgressHPMPBar::setBtmBar(const char* szName) {
  if (m_pLostSprite) m_pLostSprite->removeFromParent();
  m_pLostSprite = frameSprite(szName);
  if (m_pLostSprite == nullptr) return;
  m_pLostSprite->setVisible(false);
  // Anchored at its left edge, so scaling the width to 0 leaves that edge in place.
  m_pLostSprite->setAnchorPoint(engine::Point(0, 0.5f));
  addChild(m_pLostSprite, 1);
  m_pLostSprite->setPosition(centre());
}

void QZProgressHPMPBar::setBar(const char* szName) {
  if (m_pBar) m_pBar->removeFromParent();
  // Cleared before the early returns, so a missing frame cannot leave a pointer to the timer just
  // removed.
  m_pBar = nullptr;
  engine::Sprite* pSprite = frameSprite(szName);
  if (pSprite == nullptr) return;
  m_pBar = engine::ProgressTimer::create(pSprite);
  if (m_pBar == nullptr) return;
  m_pBar->setType(engine::kProgressTimerTypeBar);
  // Midpoint x 0 pins the left edge, and the change rate (1, 0) varies the width only, keeping the
  // full height.
  m_pBar->setMidpoint(engine::Point(0, 0));
  m_pBar->setBarChangeRate(engine::Point(1, 0));
  addChild(m_pBar, 2);
  m_pBar->setPosition(centre());
}

void QZProgressHPMPBar::setBorder(const char* szName) {
  if (m_pFrame) m_pFrame->removeFromParent();
  m_pFrame = frameSprite(szName);
  if (m_pFrame == nullptr) return;
  addChild(m_pFrame, 0);
  setContentSize(m_pFrame->getContentSize());
  engine::Point c = centre();
  m_pFrame->setPosition(c);
  if (m_pBar) m_pBar->setPosition(c);
  // The left edge of the frame in this node's coordinates; setValue adds it to the x of the lost
  // segment.
  m_fLostOrigin = c.x - m_pFrame->getContentSize().width / 2;
  if (m_pLostSprite) m_pLostSprite->setPosition(engine::Point(m_fLostOrigin, c.y));
  m_pLabel->setPosition(engine::Point(c.x, getContentSize().height));
}

void QZProgressHPMPBar::setMax(float fMax) {
  // Tested here as well as in setValue, so a hidden bar does not take a new maximum without its
  // value.
  if (!isVisible()) return;
  m_fMax = fMax;
  setValue(m_fValue);
}

void QZProgressHPMPBar::setValue(float fValue) {
  if (!isVisible()) return;
  float fOld = m_fValue;
  m_fValue = fValue;
  if (m_pLostSprite) {
    // Only a decrease shows the segment. An equal value, as setMax passes, or a higher one hides
    // it at once.
    if (fOld - fValue > 0 && m_pBar) {
      // Cover the part between the old fill (the timer still shows it) and
      // the new one, then shrink towards the new fill's end.
      float fBarWidth = m_pBar->getSprite()->getContentSize().width;
      float fLostWidth = m_pLostSprite->getContentSize().width;
      float fNew = barlabel::ratio(fValue, m_fMax);
      m_pLostSprite->stopAllActions();
      m_pLostSprite->setVisible(true);
      // With a bar 100 wide, a lost sprite 10 wide, the timer at 75 and a new ratio of 0.5, the
      // scale is 100 * 0.25 / 10 = 2.5, so 25 units are covered from x = 50 plus the origin. A
      // sprite without width gets scale 0 instead of a division by zero.
      m_pLostSprite->setScaleX(
          fLostWidth > 0 ? fBarWidth * (m_pBar->getPercentage() / 100 - fNew) / fLostWidth : 0);
      m_pLostSprite->setPositionX(fBarWidth * fNew + m_fLostOrigin);
      m_pLostSprite->runAction(engine::ScaleTo::create(0.7f, 0, 1));
    } else {
      m_pLostSprite->setVisible(false);
    }
  }
  // Must follow the block above, which reads the old fill from the timer's percentage.
  updateBar();
  updataLabel();
}

void QZProgressHPMPBar::setProgress(float fValue, float fMax) {
  if (!isVisible()) return;
  // Without this return a repeated update with the same numbers would reach setValue as no
  // decrease and hide a segment that is still shrinking.
  if (fValue == m_fValue && fMax == m_fMax) return;
  m_fMax = fMax;
  setValue(fValue);
}

void QZProgressHPMPBar::setPercent(float fPercent) {
  setValue(barlabel::percentOf(fPercent, m_fMax));
}

float QZProgressHPMPBar::getPercent() const {
  return barlabel::absRatio(m_fValue, m_fMax);
}

void QZProgressHPMPBar::setLabelVisible(bool bVisible) {
  m_pLabel->setVisible(bVisible);
}

void QZProgressHPMPBar::updataLabel() {
  if (!m_pLabel->isVisible()) return;
  m_pLabel->setString(barlabel::text(m_fValue, m_fMax).c_str());
}

void QZProgressHPMPBar::updateBar() {
  if (m_pBar) m_pBar->setPercentage(barlabel::ratio(m_fValue, m_fMax) * 100);
}
