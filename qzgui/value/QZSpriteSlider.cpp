/*
 * Maps a touch on a horizontal track to a float value and shows that value with three sprites. A
 * touch handler passes the touch to locationFromTouch, valueForLocation turns the point into a
 * value, and applyValue stores it, lays out the sprites and fires the target. The background's
 * content width is the scale in both directions, so needsLayout puts the thumb where
 * valueForLocation would read the same value back. The setters of the range go through setValue as
 * well, which keeps the value and the picture in step with the limits.
 */
#include "qzgui/value/QZSpriteSlider.h"

#include <algorithm>

#include "platform/engine/Touch.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteFrame.h"
#include "qzcore/loader/QZUISpriteFrameCache.h"
#include "qzgui/value/QZSliderLooks.h"

namespace QZGUI {

namespace {

// Retains the new sprite before it releases the old one.
void hold(engine::Sprite*& slot, engine::Sprite* sprite) {
  // When the new sprite is already the one held, releasing first could drop its last reference.
  // Either side may be null.
  if (sprite) sprite->retain();
  if (slot) slot->release();
  slot = sprite;
}

engine::Sprite* spriteOfFrame(const char* name) {
  engine::SpriteFrame* frame = QZUISpriteFrameCache::getInstance()->spriteFrameByName(name);
  return frame ? engine::Sprite::createWithSpriteFrame(frame) : nullptr;
}

}  // namespace

namespace {

// Construct, initialise from the three, autorelease; null when it fails.
template <typename T>
QZSpriteSlider* createFrom(T background, T progress, T thumb) {
  QZSpriteSlider* slider = new QZSpriteSlider();
  // T picks the overload: names are looked up as frames first, sprites are used as they are.
  if (!slider->initWithSprites(background, progress, thumb)) {
    delete slider;
    return nullptr;
  }
  slider->autorelease();
  return slider;
}

}  // namespace

QZSpriteSlider* QZSpriteSlider::create(const char* background, const char* progress,
                                       const char* thumb) {
  return createFrom(background, progress, thumb);
}

QZSpriteSlider* QZSpriteSlider::create(engine::Sprite* background, engine::Sprite* progress,
                                       engine::Sprite* thumb) {
  return createFrom(background, progress, thumb);
}

QZSpriteSlider* QZSpriteSlider::create() {
  QZSpriteSlider* slider = new QZSpriteSlider();
  if (!slider->init()) {
    delete slider;
    return nullptr;
  }
  slider->autorelease();
  return slider;
}

// Both ranges start as [0, 0], so a slider made without sprites turns setValue(5) into 0 until a
// range is set.
QZSpriteSlider::QZSpriteSlider()
    : m_fValue(0),
      m_fMinimumValue(0),
      m_fMaximumValue(0),
      m_fMinimumAllowedValue(0),
      m_fMaximumAllowedValue(0),
      m_pThumbSprite(nullptr),
      m_pProgressSprite(nullptr),
      m_pBackgroundSprite(nullptr) {
  m_bEnabled = true;
  setSwallowTouch(true);
  setTouchPriority(kDefaultTouchPriority);
}

QZSpriteSlider::~QZSpriteSlider() {
  engine::safeRelease(m_pThumbSprite);
  engine::safeRelease(m_pProgressSprite);
  engine::safeRelease(m_pBackgroundSprite);
}

bool QZSpriteSlider::init() {
  return QZWidget::init();
}

bool QZSpriteSlider::initWithSprites(const char* background, const char* progress,
                                     const char* thumb) {
  if (background == nullptr || progress == nullptr || thumb == nullptr) return false;
  engine::Sprite* b = spriteOfFrame(background);
  engine::Sprite* p = spriteOfFrame(progress);
  engine::Sprite* t = spriteOfFrame(thumb);
  // All three are looked up before anything is set, so a missing frame leaves the slider
  // unchanged.
  if (b == nullptr || p == nullptr || t == nullptr) return false;
  return initWithSprites(b, p, t);
}

bool QZSpriteSlider::initWithSprites(engine::Sprite* background, engine::Sprite* progress,
                                     engine::Sprite* thumb) {
  if (!init() || background == nullptr || progress == nullptr || thumb == nullptr) return false;
  ignoreAnchorPointForPosition(false);
  setTouchEnabled(true);
  setBackgroundSprite(background);
  setProgressSprite(progress);
  setThumbSprite(thumb);

  // Measured before the sprites are moved, so it depends on where they stand: boxes of 200x10 and
  // 30x30 with a common centre give 200x30, boxes lying apart give more.
  setContentSize(getRectUnion(background->boundingBox(), thumb->boundingBox()).size);
  const engine::Size& size = getContentSize();
  background->setAnchorPoint(engine::Point(0.5f, 0.5f));
  background->setPosition(engine::Point(size.width * 0.5f, size.height * 0.5f));
  // Anchored at its left end, so that a change of width in needsLayout moves only the right end.
  progress->setAnchorPoint(engine::Point(0, 0.5f));
  progress->setPosition(engine::Point(0, size.height * 0.5f));
  thumb->setPosition(engine::Point(0, size.height * 0.5f));
  addChild(background);
  addChild(progress);
  addChild(thumb);

  // Written directly, because setMaximumValue would also move the allowed range.
  m_fMinimumValue = 0;
  m_fMaximumValue = 1.0f;
  setValue(0);
  return true;
}

// The allowed range is not applied here, so code may set a value that no touch could give.
void QZSpriteSlider::setValue(float value) {
  if (value < m_fMinimumValue) value = m_fMinimumValue;
  if (value > m_fMaximumValue) value = m_fMaximumValue;
  m_fValue = value;
  needsLayout();
}

void QZSpriteSlider::setMinimumValue(float value) {
  m_fMinimumValue = value;
  m_fMinimumAllowedValue = value;
  // Keeps the range from becoming empty or reversed: with [0, 1] and value 0, a minimum of 5 makes
  // the maximum 6, and setValue then lifts the value to 5.
  if (value >= m_fMaximumValue) m_fMaximumValue = value + 1;
  setValue(m_fValue);
}

void QZSpriteSlider::setMaximumValue(float value) {
  m_fMaximumValue = value;
  m_fMaximumAllowedValue = value;
  if (value <= m_fMinimumValue) m_fMinimumValue = value - 1;
  // Needed even if the value stays the same, since its place depends on the range: 5 is at half of
  // [0, 10] but at a quarter of [0, 20].
  setValue(m_fValue);
}

// Does not lay out: a sprite set later gets its place at the next needsLayout.
void QZSpriteSlider::setThumbSprite(engine::Sprite* sprite) {
  hold(m_pThumbSprite, sprite);
}

void QZSpriteSlider::setProgressSprite(engine::Sprite* sprite) {
  hold(m_pProgressSprite, sprite);
}

void QZSpriteSlider::setBackgroundSprite(engine::Sprite* sprite) {
  hold(m_pBackgroundSprite, sprite);
}

void QZSpriteSlider::setEnabled(bool enabled) {
  QZWidget::setEnabled(enabled);
  if (m_pThumbSprite)
    m_pThumbSprite->setOpacity(enabled ? kSliderThumbEnabledOpacity : kSliderThumbDisabledOpacity);
}

// The smallest rectangle around both, gap included: (0, 0, 10, 10) and (20, 5, 10, 10) give (0, 0,
// 30, 15).
engine::Rect QZSpriteSlider::getRectUnion(const engine::Rect& a, const engine::Rect& b) {
  float left = std::min(a.getMinX(), b.getMinX());
  float bottom = std::min(a.getMinY(), b.getMinY());
  float right = std::max(a.getMaxX(), b.getMaxX());
  float top = std::max(a.getMaxY(), b.getMaxY());
  return engine::Rect(left, bottom, right - left, top - bottom);
}

engine::Point QZSpriteSlider::locationFromTouch(engine::Touch* touch) {
  engine::Point p = convertTouchToNodeSpace(touch);
  float width = m_pBackgroundSprite ? m_pBackgroundSprite->getContentSize().width : 0;
  // A finger dragged past an end counts as being at that end; y is left alone.
  p.x = std::max(0.f, std::min(p.x, width));
  return p;
}

float QZSpriteSlider::valueForLocation(const engine::Point& location) {
  float width = m_pBackgroundSprite ? m_pBackgroundSprite->getContentSize().width : 0;
  if (!(width > 0)) return m_fMinimumAllowedValue;
  // With a width of 200 and the range [10, 20], x = 50 gives 10 + 0.25 * 10 = 12.5; an allowed
  // range of [14, 18] then raises it to 14. The minimum is checked last, so it wins if the allowed
  // limits cross.
  float value = m_fMinimumValue + (location.x / width) * (m_fMaximumValue - m_fMinimumValue);
  if (value > m_fMaximumAllowedValue) value = m_fMaximumAllowedValue;
  if (value < m_fMinimumAllowedValue) value = m_fMinimumAllowedValue;
  return value;
}

void QZSpriteSlider::needsLayout() {
  if (!m_pThumbSprite || !m_pProgressSprite || !m_pBackgroundSprite) return;
  float range = m_fMaximumValue - m_fMinimumValue;
  // The inverse of valueForLocation: 12.5 in [10, 20] is 0.25, which on a width of 200 puts the
  // thumb at 50. An empty range would divide by zero.
  float fraction = range != 0 ? (m_fValue - m_fMinimumValue) / range : 0;
  float width = fraction * m_pBackgroundSprite->getContentSize().width;
  m_pThumbSprite->setPositionX(width);
  engine::Rect rect = m_pProgressSprite->getTextureRect();
  // Only the width changes, so the progress sprite is cut rather than squeezed. At the full value
  // the rect is as wide as the background, whatever the progress frame's own width.
  rect.size.width = width;
  m_pProgressSprite->setTextureRect(rect, m_pProgressSprite->isTextureRectRotated(), rect.size);
}

void QZSpriteSlider::applyValue(float value) {
  // Stored before the target fires, so a callback that asks for the value gets the new one. The
  // target fires even when the value did not change.
  setValue(value);
  invokeTarget(this);
}

void QZSpriteSlider::sliderBegan(const engine::Point& location) {
  if (m_pThumbSprite) m_pThumbSprite->setColor(kSliderThumbPressedColor);
  applyValue(valueForLocation(location));
}

void QZSpriteSlider::sliderMoved(const engine::Point& location) {
  applyValue(valueForLocation(location));
}

void QZSpriteSlider::sliderEnded() {
  if (m_pThumbSprite) applyValue(valueForLocation(m_pThumbSprite->getPosition()));
  // Tested again because the target has just run and may have replaced or cleared the thumb.
  if (m_pThumbSprite) m_pThumbSprite->setColor(kSliderThumbColor);
}

bool QZSpriteSlider::touchBegan(engine::Touch* touch, engine::Event*) {
  if (!isMoveTouch(touch)) return false;
  // The thumb is tested apart from the slider's own area because it can stick out of it, for
  // instance at x = 0. This test takes the touch point before x is limited.
  bool onThumb =
      m_pThumbSprite && m_pThumbSprite->boundingBox().containsPoint(convertTouchToNodeSpace(touch));
  if (!onThumb && !isTouchInside(touch)) return false;
  sliderBegan(locationFromTouch(touch));
  return true;
}

void QZSpriteSlider::touchMoved(engine::Touch* touch, engine::Event*) {
  // There is no inside test here, so a drag goes on when the finger leaves the slider.
  if (isMoveTouch(touch)) sliderMoved(locationFromTouch(touch));
}

void QZSpriteSlider::touchEnded(engine::Touch* touch, engine::Event*) {
  if (isEndTouch(touch)) sliderEnded();
}

void QZSpriteSlider::touchCancelled(engine::Touch*, engine::Event*) {
  // The value of the last move stays; it does not go back to the one before the touch.
  if (m_pThumbSprite) m_pThumbSprite->setColor(kSliderThumbColor);
}

}  // namespace QZGUI
