/*
 * Turns an image description into a stretched child sprite and keeps that child matched to the
 * widget's size. setNineSpriteInfo does the building: it looks the frame up by name, creates the
 * engine sprite and holds it both as a child and by its own reference. The other setters forward
 * to that sprite, so they have an effect only once one exists.
 */
#include "qzgui/base/QZScale9Sprite.h"

#include "platform/render/Scale9Sprite.h"
#include "qzcore/loader/QZUISpriteFrameCache.h"
#include "qzgui/base/QZ9SpriteInfo.h"
#include "qzgui/base/QZHeldNode.h"

namespace QZGUI {

QZScale9Sprite* QZScale9Sprite::create() {
  return create(nullptr);
}

QZScale9Sprite* QZScale9Sprite::create(QZ9SpriteInfo* info) {
  QZScale9Sprite* sprite = new QZScale9Sprite();
  if (!sprite->init()) {
    delete sprite;
    return nullptr;
  }
  sprite->setNineSpriteInfo(info);
  sprite->autorelease();
  return sprite;
}

QZScale9Sprite::QZScale9Sprite()
    : m_pSpriteInfo(nullptr), m_pScale9Sprite(nullptr), m_bGray(false) {}

QZScale9Sprite::QZScale9Sprite(QZ9SpriteInfo* info) : QZScale9Sprite() {
  setNineSpriteInfo(info);
}

QZScale9Sprite::~QZScale9Sprite() {
  engine::safeRelease(m_pSpriteInfo);
  // Removed while this widget's own reference still keeps the sprite alive; that reference is
  // dropped afterwards.
  if (m_pScale9Sprite) removeChild(m_pScale9Sprite, true);
  engine::safeRelease(m_pScale9Sprite);
}

void QZScale9Sprite::setNineSpriteInfo(QZ9SpriteInfo* info) {
  if (info == nullptr || info == m_pSpriteInfo) return;
  info->retain();
  engine::safeRelease(m_pSpriteInfo);
  if (m_pScale9Sprite) {
    removeChild(m_pScale9Sprite, true);
    engine::safeRelease(m_pScale9Sprite);
  }
  // Stored before the frame lookup, so after a failed lookup the same info counts as already held
  // and passing it again does not retry.
  m_pSpriteInfo = info;

  engine::String* name = info->getTextureName();
  engine::SpriteFrame* frame =
      name ? QZUISpriteFrameCache::getInstance()->spriteFrameByName(name->getCString()) : nullptr;
  if (frame == nullptr) return;
  engine::Scale9Sprite* sprite =
      engine::Scale9Sprite::createWithSpriteFrame(frame, info->getCapInsets());
  if (sprite == nullptr) return;
  // A size set before the sprite existed reached only the widget, so it is applied here.
  sprite->setPreferredSize(m_obContentSize);
  sprite->setAnchorPoint(engine::Point(0, 0));
  addChild(sprite, 0);
  holdNode(m_pScale9Sprite, sprite);
}

void QZScale9Sprite::setContentSize(const engine::Size& size) {
  QZWidget::setContentSize(size);
  if (m_pScale9Sprite) m_pScale9Sprite->setPreferredSize(size);
}

// The value is not kept in the widget: a sprite made later does not receive it.
void QZScale9Sprite::setOpacity(uint8_t opacity) {
  if (m_pScale9Sprite) m_pScale9Sprite->setOpacity(opacity);
}

void QZScale9Sprite::setColor(const engine::Color3B& color) {
  if (m_pScale9Sprite) m_pScale9Sprite->setColor(color);
}

void QZScale9Sprite::setGray(bool gray) {
  if (m_pScale9Sprite == nullptr || m_pScale9Sprite->getGray() == gray) return;
  m_pScale9Sprite->setGray(gray);
  // The engine sprite refuses grey while one of its nine parts is missing.
  m_bGray = m_pScale9Sprite->getGray();
}

}  // namespace QZGUI
