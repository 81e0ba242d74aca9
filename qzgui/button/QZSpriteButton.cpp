/*
 * Makes a button's looks from named atlas frames and lets the normal frame decide the button's
 * size. Creation runs through initSpriteButton, which sets up the text button, installs an empty
 * status sprite and then applies the names through the setters. Those setters also serve for
 * changing one look afterwards. Auto-sizing turns the relation round: the label and its spaces
 * give the size, and setRealContentSize scales the looks to match.
 */
#include "qzgui/button/QZSpriteButton.h"

#include "platform/render/Sprite.h"
#include "qzcore/loader/QZUISpriteFrameCache.h"
#include "qzgui/base/QZStatusSprite.h"

namespace QZGUI {

namespace {
// An engine sprite over a frame of the UI atlases, or null.
engine::Sprite* frameSprite(const char* name) {
  // The null test comes before the cache lookup, so looks left out by the shorter create overloads
  // cost no search.
  if (name == nullptr) return nullptr;
  engine::SpriteFrame* frame = QZUISpriteFrameCache::getInstance()->spriteFrameByName(name);
  return frame != nullptr ? engine::Sprite::createWithSpriteFrame(frame) : nullptr;
}
}  // namespace

QZSpriteButton* QZSpriteButton::create() {
  return create(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

QZSpriteButton* QZSpriteButton::create(const char* normal) {
  return create(normal, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

QZSpriteButton* QZSpriteButton::create(const char* normal, const char* down, const char* disabled,
                                       const char* selected) {
  return create(normal, down, disabled, selected, nullptr, nullptr, nullptr, nullptr);
}

QZSpriteButton* QZSpriteButton::create(const char* normal, const char* down, const char* disabled,
                                       const char* selected, engine::Object* target,
                                       engine::SEL_CallFuncO handler) {
  return create(normal, down, disabled, selected, nullptr, nullptr, target, handler);
}

QZSpriteButton* QZSpriteButton::create(const char* normal, const char* down, const char* disabled,
                                       const char* selected, const char* text, QZTextFormat* format,
                                       engine::Object* target, engine::SEL_CallFuncO handler) {
  // Only the result of initSpriteButton decides between autorelease and delete. The caller
  // receives a button it does not own and must retain it to keep it beyond the pool's next drain.
  QZSpriteButton* button = new QZSpriteButton();
  if (!button->initSpriteButton(normal, down, disabled, selected, text, format, target, handler)) {
    delete button;
    return nullptr;
  }
  button->autorelease();
  return button;
}

bool QZSpriteButton::init() {
  return initSpriteButton(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

bool QZSpriteButton::initSpriteButton(const char* normal, const char* down, const char* disabled,
                                      const char* selected, const char* text, QZTextFormat* format,
                                      engine::Object* target, engine::SEL_CallFuncO handler) {
  // Auto-sizing is still off at this point, since the constructor clears the flag, so the normal
  // frame applied below can set the starting size.
  if (!initWithTextFormat(text, format, target, handler)) return false;
  setStatusSprite(QZStatusSprite::create(nullptr));
  return initSpritePath(normal, down, disabled, selected);
}

// Names that find no frame are passed over without an error and the result stays true. Called
// again with some nulls, this replaces only the looks that are named.
bool QZSpriteButton::initSpritePath(const char* normal, const char* down, const char* disabled,
                                    const char* selected) {
  setNormalSpritePath(normal);
  setDownSpritePath(down);
  setDisabledSpritePath(disabled);
  setSelectedSpritePath(selected);
  return true;
}

void QZSpriteButton::setNormalSpritePath(const char* name) {
  engine::Sprite* sprite = frameSprite(name);
  // Returning here keeps the old look and the old size together when the frame is not found.
  if (sprite == nullptr) return;
  setNormalSprite(sprite);
  // This goes through setContentSize, not setRealContentSize, because the former does nothing
  // while the button is auto-sized and so cannot override the size taken from the label.
  setContentSize(sprite->getContentSize());
}

void QZSpriteButton::setDownSpritePath(const char* name) {
  if (engine::Sprite* sprite = frameSprite(name)) setDownSprite(sprite);
}

void QZSpriteButton::setDisabledSpritePath(const char* name) {
  if (engine::Sprite* sprite = frameSprite(name)) setDisabledSprite(sprite);
}

void QZSpriteButton::setSelectedSpritePath(const char* name) {
  if (engine::Sprite* sprite = frameSprite(name)) setSelectedSprite(sprite);
}

void QZSpriteButton::setRealContentSize(const engine::Size& size) {
  // The scale is the wanted size divided by the looks' own extent: looks of 100 x 40 in a button
  // of 150 x 60 get 1.5 on both axes. The tests for a positive extent avoid a division by zero,
  // for instance while the status sprite is still empty.
  if (m_bAutoSizeWithLabel && m_pStatusSprite != nullptr) {
    const engine::Size looks = m_pStatusSprite->getContentSize();
    if (looks.width > 0) m_pStatusSprite->setScaleX(size.width / looks.width);
    if (looks.height > 0) m_pStatusSprite->setScaleY(size.height / looks.height);
  }
  QZBaseSpriteButton::setRealContentSize(size);
}

}  // namespace QZGUI
