/*
 * Turns a touch into a target point held within a radius of a centre, and derives the thumb's
 * place, a direction number and a callback from it. clampTarget writes m_obTarget while
 * updateSprite and calcDirection read it, so the touch handlers call it first. A follow-mode press
 * also moves the centre; in fixed mode the centre stays where setPosition left it. Ended and
 * cancelled touches share letGo, which resets target and direction before the callback, so
 * listeners already see the released state.
 */
#include "qzgui/value/QZRocker.h"

#include <cmath>

#include "platform/engine/ActionEase.h"
#include "platform/engine/ActionIntervals.h"
#include "platform/engine/Director.h"
#include "platform/engine/Touch.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteFrame.h"
#include "qzcore/loader/QZUISpriteFrameCache.h"
#include "qzgui/base/QZHeldNode.h"

namespace QZGUI {

namespace {

constexpr float kSpringTime = 0.5f;
// A fraction of 0 would leave the thumb standing still however far the finger moved.
constexpr float kMinMovePercent = 0.1f;

engine::Sprite* spriteOfFrame(const std::string& name) {
  engine::SpriteFrame* frame = QZUISpriteFrameCache::getInstance()->spriteFrameByName(name.c_str());
  return frame ? engine::Sprite::createWithSpriteFrame(frame) : nullptr;
}

}  // namespace

QZRocker* QZRocker::create() {
  QZRocker* rocker = new QZRocker();
  if (!rocker->init()) {
    delete rocker;
    return nullptr;
  }
  rocker->autorelease();
  return rocker;
}

QZRocker* QZRocker::create(engine::Sprite* thumb, engine::Sprite* back, float radius, bool follow,
                           const engine::Point& position) {
  QZRocker* rocker = new QZRocker();
  if (!rocker->initWithSprite(thumb, back, radius, follow, position)) {
    delete rocker;
    return nullptr;
  }
  rocker->autorelease();
  return rocker;
}

QZRocker* QZRocker::create(std::string thumbFrame, std::string backFrame, float radius, bool follow,
                           const engine::Point& position) {
  engine::Sprite* thumb = spriteOfFrame(thumbFrame);
  engine::Sprite* back = spriteOfFrame(backFrame);
  if (thumb == nullptr || back == nullptr) return nullptr;
  return create(thumb, back, radius, follow, position);
}

QZRocker::QZRocker()
    : m_fInteractRadius(0),
      m_fFadeInTime(0),
      m_fFadeOutTime(0),
      m_fRadius(0),
      m_eFollowArea(enuAll),
      m_fMovePercent(1.0f),
      m_bFollow(false),
      m_bBackFade(false),
      m_pThumbSprite(nullptr),
      m_pBackSprite(nullptr),
      m_pStillBackSprite(nullptr),
      m_nDirection(-1) {
  setSwallowTouch(true);
}

QZRocker::~QZRocker() {
  engine::safeRelease(m_pThumbSprite);
  engine::safeRelease(m_pBackSprite);
  engine::safeRelease(m_pStillBackSprite);
}

bool QZRocker::init() {
  return QZWidget::init();
}

bool QZRocker::initWithSprite(engine::Sprite* thumb, engine::Sprite* back, float radius,
                              bool follow, const engine::Point& position) {
  if (!init() || thumb == nullptr || back == nullptr) return false;
  // The sprites come before setPosition, which moves only those that exist, and touches are
  // enabled once everything is in place.
  setRockerSprite(thumb, back);
  setRidius(radius);
  m_bFollow = follow;
  setPosition(position);
  setEnabled(true);
  return true;
}

void QZRocker::replaceSprite(engine::Sprite*& slot, engine::Sprite* sprite, int z, int tag) {
  // Passing the sprite already in the slot changes nothing, so it is not removed and its running
  // actions go on.
  if (sprite == nullptr || sprite == slot) return;
  // The old sprite leaves the node while the slot still points to it; after holdNode the pointer
  // would be the new one.
  if (slot != nullptr) removeChild(slot, true);
  holdNode(slot, sprite);
  addChild(sprite, z, tag);
}

void QZRocker::setRockerSprite(engine::Sprite* thumb, engine::Sprite* back) {
  replaceSprite(m_pThumbSprite, thumb, kThumbTag, kThumbTag);
  replaceSprite(m_pBackSprite, back, kBackTag, kBackTag);
}

void QZRocker::setRockerSprite(std::string thumbFrame, std::string backFrame) {
  engine::Sprite* thumb = spriteOfFrame(thumbFrame);
  engine::Sprite* back = spriteOfFrame(backFrame);
  if (thumb == nullptr || back == nullptr) return;
  setRockerSprite(thumb, back);
}

void QZRocker::setStillBackSprite(engine::Sprite* sprite) {
  if (sprite == nullptr || sprite == m_pStillBackSprite) return;
  if (m_pStillBackSprite != nullptr) removeChild(m_pStillBackSprite, true);
  holdNode(m_pStillBackSprite, sprite);
  addChild(sprite, 0);
  // A still sprite goes to the current centre at once, so it can be added after the joystick was
  // placed.
  sprite->setPosition(m_obCenter);
}

void QZRocker::setStillBackSprite(const char* frameName) {
  if (frameName == nullptr || *frameName == '\0') return;
  if (engine::Sprite* sprite = spriteOfFrame(frameName)) setStillBackSprite(sprite);
}

void QZRocker::setPosition(const engine::Point& position) {
  if (m_pBackSprite) m_pBackSprite->setPosition(position);
  if (m_pThumbSprite) m_pThumbSprite->setPosition(position);
  if (m_pStillBackSprite) m_pStillBackSprite->setPosition(position);
  // Target and centre become equal, so getDistance gives 0 and getTouchLocation (0, 0) until a
  // touch moves the target.
  m_obTarget = position;
  m_obCenter = position;
}

void QZRocker::setRidius(float radius) {
  m_fRadius = radius;
  m_fInteractRadius = radius;
}

void QZRocker::setMovePercent(float percent) {
  // 0.05 becomes 0.1. There is no upper limit: 1 puts the thumb on the target in one step, and a
  // larger fraction carries it past.
  m_fMovePercent = static_cast<double>(percent) < 0.1 ? kMinMovePercent : percent;
}

void QZRocker::setFadeTime(float fadeIn, float fadeOut) {
  m_fFadeInTime = fadeIn;
  m_fFadeOutTime = fadeOut;
}

void QZRocker::setBackSpriteFade(bool on, float fadeIn, float fadeOut) {
  m_bBackFade = on;
  // Turning the fade off leaves the opacity as it is.
  if (on && m_pBackSprite) m_pBackSprite->setOpacity(0);
  setFadeTime(fadeIn, fadeOut);
}

void QZRocker::fadeInBack() {
  // The still sprite disappears at once while the pad fades in over it; fadeOutBack does the
  // opposite.
  if (m_pStillBackSprite) m_pStillBackSprite->setVisible(false);
  if (m_pBackSprite) m_pBackSprite->runAction(engine::FadeIn::create(m_fFadeInTime));
}

void QZRocker::fadeOutBack() {
  if (m_pStillBackSprite) m_pStillBackSprite->setVisible(true);
  if (m_pBackSprite) m_pBackSprite->runAction(engine::FadeOut::create(m_fFadeOutTime));
}

void QZRocker::fadeInRocker() {
  // Stops what the last release left running, the pad's fade-out and the thumb's spring, which
  // would otherwise work against the new press.
  if (m_pBackSprite) m_pBackSprite->cleanup();
  if (m_pThumbSprite) m_pThumbSprite->cleanup();
  if (m_fFadeInTime > 0) {
    fadeInBack();
  } else if (m_pBackSprite) {
    // Without a fade-in time the opacity is set directly, since an earlier fade-out may have left
    // the pad transparent.
    m_pBackSprite->setOpacity(255);
  }
}

void QZRocker::fadeOutRocker() {
  fadeOutBack();
}

void QZRocker::openStartFadeOut(float time) {
  if (!m_bFollow) return;
  // A centre of exactly (0, 0) counts as not placed; in a window of 960 x 640 it becomes (480,
  // 320).
  if (m_obCenter.x == 0 && m_obCenter.y == 0) {
    engine::Size win = engine::Director::sharedDirector()->getWinSize();
    setPosition(engine::Point(win.width * 0.5f, win.height * 0.5f));
  }
  m_fFadeInTime = 0;
  // fadeOutBack reads the time from the field when it creates the action, so the field is changed
  // for this one call and then restored for later releases.
  float fadeOut = m_fFadeOutTime;
  m_fFadeOutTime = time;
  fadeOutRocker();
  m_fFadeOutTime = fadeOut;
}

engine::Point QZRocker::getTouchLocation() const {
  return getTouchLocation(m_obTarget);
}

engine::Point QZRocker::getTouchLocation(const engine::Point& point) const {
  // With the centre at (100, 100), the point (130, 140) gives (30, 40), length 50 and the result
  // (0.6, 0.8).
  engine::Point d = point - m_obCenter;
  float length = d.getLength();
  if (!(length > 0)) return engine::Point(0, 0);  // no direction to normalise
  return d / length;
}

void QZRocker::setEnabled(bool enabled) {
  QZWidget::setEnabled(enabled);
  setTouchEnabled(enabled);
}

bool QZRocker::isAllowArea(const engine::Point& p) {
  engine::Size win = engine::Director::sharedDirector()->getWinSize();
  float midX = win.width * 0.5f, midY = win.height * 0.5f;
  switch (m_eFollowArea) {
    case enuAll:
      return true;
    case enuUp:
      return p.y > midY;
    case enuDown:
      return p.y < midY;
    case enuLeft:
      return p.x < midX;
    case enuRight:
      return p.x > midX;
    case enuExtra:
      return engine::Rect(0, 0, kExtraAreaSide, kExtraAreaSide).containsPoint(p);
  }
  // A number outside the enumeration, which a script may pass, allows no touch.
  return false;
}

bool QZRocker::isAllowDistance(const engine::Point& p) {
  // The middle line is included here, unlike in isAllowArea: in a window 960 wide, x = 480 passes.
  return p.x <= engine::Director::sharedDirector()->getWinSize().width * 0.5f;
}

int QZRocker::directionOfAngle(double a) {
  if (a >= -22.5 && a <= 22.5) return 2;
  if (a > 22.5 && a < 67.5) return 3;
  if (a >= 67.5 && a <= 112.5) return 4;
  if (a > 112.5 && a < 157.5) return 5;
  if (a >= 157.5 || a <= -157.5) return 6;
  if (a > -67.5 && a < -22.5) return 1;
  if (a >= -112.5 && a <= -67.5) return 0;
  if (a > -157.5 && a < -112.5) return 7;
  return 0;
}

int QZRocker::calcDirection() {
  engine::Point v = getTouchLocation();
  if (v.x == 0 && v.y == 0) return 0;  // the target on the centre has no angle
  double degrees = std::atan2(static_cast<double>(v.y), static_cast<double>(v.x)) * 180.0 / M_PI;
  // atan2 counts counterclockwise with y upwards, and the negation makes the angle clockwise.
  // Straight up is 90, passed as -90, which gives 0; down-right is -45, passed as 45, which gives
  // 3.
  return directionOfAngle(-degrees);
}

void QZRocker::clampTarget(const engine::Point& p) {
  if (m_obCenter.getDistance(p) < m_fRadius) {
    m_obTarget = p;
    return;
  }
  // With centre (100, 100) and radius 50, the point (200, 100) gives the target (150, 100), so a
  // finger outside the pad still steers.
  m_obTarget = m_obCenter + getTouchLocation(p) * m_fRadius;
}

void QZRocker::updateSprite(float) {
  if (m_pThumbSprite == nullptr) return;
  const engine::Point& at = m_pThumbSprite->getPosition();
  // The step is a share of the remaining distance: at 0.5 a thumb 40 away is 20 away after one
  // event and 10 after the next. It moves on touch events, not with time.
  m_pThumbSprite->setPosition(at + (m_obTarget - at) * m_fMovePercent);
}

bool QZRocker::touchBegan(engine::Touch* touch, engine::Event*) {
  engine::Point p = convertTouchToNodeSpace(touch);
  if (m_bFollow) {
    // Returning false declines the touch, and nothing of the joystick has been changed yet.
    if (!isAllowArea(p)) return false;
    // With the centre under the finger, the first callback has distance 0 and direction 0, the
    // number that also means up; getDistance tells the two apart.
    m_obCenter = p;
    if (m_pBackSprite) m_pBackSprite->setPosition(p);
    if (m_pThumbSprite) m_pThumbSprite->setPosition(p);
    fadeInRocker();
  } else {
    if (!isAllowDistance(p)) return false;
    // A spring-back still running would pull the thumb away from the finger.
    if (m_pThumbSprite) m_pThumbSprite->stopActionByTag(kSpringActionTag);
  }
  clampTarget(p);
  m_nDirection = calcDirection();
  updateSprite(0);
  invokeTarget(this);
  if (m_bBackFade) fadeInBack();
  return true;
}

void QZRocker::touchMoved(engine::Touch* touch, engine::Event*) {
  clampTarget(convertTouchToNodeSpace(touch));
  updateSprite(0);
  m_nDirection = calcDirection();
  invokeTarget(this);
}

void QZRocker::letGo() {
  if (m_bFollow) fadeOutRocker();
  m_obTarget = m_obCenter;
  m_nDirection = -1;
  if (m_pThumbSprite) {
    const engine::Point& at = m_pThumbSprite->getPosition();
    // The same fraction as in updateSprite; at 1 the end point is the centre itself.
    engine::Point to = at + (m_obCenter - at) * m_fMovePercent;
    engine::Action* spring =
        engine::EaseElasticOut::create(engine::MoveTo::create(kSpringTime, to));
    // The tag lets a fixed-mode press stop this action alone and leave the thumb's others running.
    spring->setTag(kSpringActionTag);
    m_pThumbSprite->runAction(spring);
  }
  invokeTarget(this);
  if (m_bBackFade) fadeOutBack();
}

void QZRocker::touchEnded(engine::Touch*, engine::Event*) {
  letGo();
}

void QZRocker::touchCancelled(engine::Touch*, engine::Event*) {
  letGo();
}

}  // namespace QZGUI
