/*
 * Makes a progress bar draggable. A touch is held to the track, turned into a value by
 * valueForLocation, cut to an int by applyValue and given to setPercent, which updates the bar,
 * moves the thumb and fires the callback. The conversion needs the track length that setBarSpaces
 * computes, so until that has been called touches yield the minimum allowed value.
 */
#include "qzgui/value/QZScale9Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Touch.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteFrame.h"
#include "qzcore/loader/QZUISpriteFrameCache.h"
#include "qzgui/value/QZSliderLooks.h"

namespace QZGUI {

namespace {
constexpr float kThumbLift = 3.0f;  // the thumb stands this much above the bar's middle
}

QZScale9Slider* QZScale9Slider::create(QZ9SpriteInfo* background, const char* barPath,
                                       const char* thumbFrameName) {
  QZScale9Slider* slider = new QZScale9Slider();
  if (!slider->initWithSprites(background, barPath, thumbFrameName)) {
    delete slider;
    return nullptr;
  }
  slider->autorelease();
  return slider;
}

// The base part is constructed before the members, so m_dMax can already be read for the upper
// limit.
QZScale9Slider::QZScale9Slider()
    : m_fMinimumAllowedValue(0),
      m_fMaximumAllowedValue(static_cast<float>(m_dMax)),
      m_pThumbSprite(nullptr),
      m_fBarLength(0) {
  setSwallowTouch(true);
  setTouchPriority(kDefaultTouchPriority);
}

QZScale9Slider::~QZScale9Slider() {
  engine::safeRelease(m_pThumbSprite);
}

bool QZScale9Slider::initWithSprites(QZ9SpriteInfo* background, const char* barPath,
                                     const char* thumbFrameName) {
  // Checked before anything is built; on a later failure create deletes the half-built slider.
  if (background == nullptr || barPath == nullptr || thumbFrameName == nullptr) return false;
  if (!initProgressBar(background, barPath)) return false;
  engine::SpriteFrame* frame =
      QZUISpriteFrameCache::getInstance()->spriteFrameByName(thumbFrameName);
  if (frame == nullptr) return false;
  engine::Sprite* thumb = engine::Sprite::createWithSpriteFrame(frame);
  if (thumb == nullptr) return false;
  ignoreAnchorPointForPosition(false);
  setTouchEnabled(true);
  setThumbSprite(thumb);
  // A provisional place at the left end, which setBarSpaces replaces.
  thumb->setPosition(engine::Point(0, thumb->getContentSize().height * 0.5f));
  addChild(thumb, enuProgressSliderThumb);
  return true;
}

// Swaps only the held reference; making the sprite a child is a separate step, as in
// initWithSprites. Retaining before releasing keeps the sprite alive when it is the one already
// held.
void QZScale9Slider::setThumbSprite(engine::Sprite* sprite) {
  if (sprite) sprite->retain();
  engine::safeRelease(m_pThumbSprite);
  m_pThumbSprite = sprite;
}

void QZScale9Slider::setBarSpaces(int left, int top, int right, int bottom) {
  // The base places the bar first, because the thumb is centred on the resulting bounding box.
  QZProgressBar::setBarSpaces(left, top, right, bottom);
  if (m_pBarDisplay != nullptr && m_pThumbSprite != nullptr) {
    engine::Rect bar = m_pBarDisplay->boundingBox();
    m_pThumbSprite->setPosition(engine::Point(bar.origin.x + bar.size.width * 0.5f,
                                              bar.origin.y + bar.size.height * 0.5f + kThumbLift));
  }
  // A width of 300 with 10 on the left and 20 on the right leaves a track of 270.
  m_fBarLength = getContentSize().width - left - right;
}

void QZScale9Slider::setMax(int maximum) {
  QZProgressBar::setMax(maximum);
  // Kept in step with m_dMax: valueForLocation scales by one and limits by the other.
  m_fMaximumAllowedValue = static_cast<float>(maximum);
}

void QZScale9Slider::setPercent(int percent) {
  QZProgressBar::setPercent(percent);
  if (m_pThumbSprite != nullptr)
    m_pThumbSprite->setPositionX(m_nLeftSpace + percent * m_fBarLength * 0.01f);
  // Fires on each call, also when the code rather than a finger sets the percent or the number is
  // unchanged.
  invokeTarget(this);
}

void QZScale9Slider::setEnabled(bool enabled) {
  QZWidget::setEnabled(enabled);
  if (m_pThumbSprite)
    m_pThumbSprite->setOpacity(enabled ? kSliderThumbEnabledOpacity : kSliderThumbDisabledOpacity);
}

engine::Point QZScale9Slider::locationFromTouch(engine::Touch* touch) {
  engine::Point p = convertTouchToNodeSpace(touch);
  float left = static_cast<float>(m_nLeftSpace);
  // With left 10 and length 200, a finger at 250 counts as 210. The height comes from the thumb,
  // so drifting up or down has no effect.
  p.x = std::max(left, std::min(p.x, left + m_fBarLength));
  p.y = m_pThumbSprite ? m_pThumbSprite->getPositionY() : p.y;
  return p;
}

float QZScale9Slider::valueForLocation(const engine::Point& location) {
  if (!(m_fBarLength > 0)) return m_fMinimumAllowedValue;  // no track yet
  // With left 10, length 200 and maximum 100, x = 60 gives 25. The minimum is applied last, so it
  // wins if the two limits cross.
  float value = static_cast<float>((location.x - m_nLeftSpace) / m_fBarLength * m_dMax);
  if (value > m_fMaximumAllowedValue) value = m_fMaximumAllowedValue;
  if (value < m_fMinimumAllowedValue) value = m_fMinimumAllowedValue;
  return value;
}

// Cuts towards zero, so 49.9 becomes 49. The limits are applied to the double because casting one
// outside the int range is undefined.
void QZScale9Slider::applyValue(float value) {
  // Within int range: the maximum is an int and the allowed values are clamps.
  double whole = std::trunc(static_cast<double>(value));
  if (!(whole > -2147483648.0)) whole = -2147483648.0;  // also NaN
  if (whole > 2147483647.0) whole = 2147483647.0;
  setPercent(static_cast<int>(whole));
}

void QZScale9Slider::sliderBegan(const engine::Point& location) {
  if (m_pThumbSprite) m_pThumbSprite->setColor(kSliderThumbPressedColor);
  applyValue(valueForLocation(location));
}

void QZScale9Slider::sliderMoved(const engine::Point& location) {
  applyValue(valueForLocation(location));
}

void QZScale9Slider::sliderEnded() {
  // The value is taken from the thumb, not from the finger, and goes out through the callback once
  // more at the end of the drag.
  if (m_pThumbSprite) applyValue(valueForLocation(m_pThumbSprite->getPosition()));
  if (m_pThumbSprite) m_pThumbSprite->setColor(kSliderThumbColor);
}

bool QZScale9Slider::touchBegan(engine::Touch* touch, engine::Event*) {
  if (!isBeginTouch(touch)) return false;
  sliderBegan(locationFromTouch(touch));
  return true;
}

void QZScale9Slider::touchMoved(engine::Touch* touch, engine::Event*) {
  if (isMoveTouch(touch)) sliderMoved(locationFromTouch(touch));
}

void QZScale9Slider::touchEnded(engine::Touch* touch, engine::Event*) {
  if (isEndTouch(touch)) sliderEnded();
}

void QZScale9Slider::touchCancelled(engine::Touch*, engine::Event*) {
  // A cancelled touch only restores the colour: the last dragged value stays and no further
  // callback is fired.
  if (m_pThumbSprite) m_pThumbSprite->setColor(kSliderThumbColor);
}

}  // namespace QZGUI
