/*
 * Builds a button's looks from nine-slice descriptions by turning each one into a sprite and
 * passing it to the inherited look setters. The shorter create overloads fill in nulls and end in
 * the eight-argument one, which runs initScale9SpriteButton: text button first, then an empty
 * status sprite, then the looks. The look setters can be called again later to swap a single look.
 * Size changes arrive at setRealContentSize, and no look setter here changes the button's size.
 */
#include "qzgui/button/QZScale9Button.h"

#include "platform/render/Scale9Sprite.h"
#include "qzcore/loader/QZUISpriteFrameCache.h"
#include "qzgui/base/QZ9SpriteInfo.h"
#include "qzgui/base/QZStatusScale9Sprite.h"

namespace QZGUI {

namespace {
// An engine nine-slice sprite of the frame the description names, or null.
engine::Scale9Sprite* infoSprite(QZ9SpriteInfo* info) {
  // A null description gives a null name, so the return below also guards the later use of info
  // for the cap insets.
  engine::String* name = info != nullptr ? info->getTextureName() : nullptr;
  if (name == nullptr) return nullptr;
  engine::SpriteFrame* frame =
      QZUISpriteFrameCache::getInstance()->spriteFrameByName(name->getCString());
  return frame != nullptr ? engine::Scale9Sprite::createWithSpriteFrame(frame, info->getCapInsets())
                          : nullptr;
}
}  // namespace

QZScale9Button* QZScale9Button::create() {
  return create(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

QZScale9Button* QZScale9Button::create(QZ9SpriteInfo* normal) {
  return create(normal, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

QZScale9Button* QZScale9Button::create(QZ9SpriteInfo* normal, QZ9SpriteInfo* down,
                                       QZ9SpriteInfo* disabled, QZ9SpriteInfo* selected) {
  return create(normal, down, disabled, selected, nullptr, nullptr, nullptr, nullptr);
}

QZScale9Button* QZScale9Button::create(QZ9SpriteInfo* normal, QZ9SpriteInfo* down,
                                       QZ9SpriteInfo* disabled, QZ9SpriteInfo* selected,
                                       engine::Object* target, engine::SEL_CallFuncO handler) {
  return create(normal, down, disabled, selected, nullptr, nullptr, target, handler);
}

QZScale9Button* QZScale9Button::create(QZ9SpriteInfo* normal, QZ9SpriteInfo* down,
                                       QZ9SpriteInfo* disabled, QZ9SpriteInfo* selected,
                                       const char* text, QZTextFormat* format,
                                       engine::Object* target, engine::SEL_CallFuncO handler) {
  // The new button starts with one reference. Success hands that reference to the autorelease
  // pool, so a caller that keeps the button must retain it; failure deletes it before it ever
  // reaches the pool.
  QZScale9Button* button = new QZScale9Button();
  if (!button->initScale9SpriteButton(normal, down, disabled, selected, text, format, target,
                                      handler)) {
    delete button;
    return nullptr;
  }
  button->autorelease();
  return button;
}

bool QZScale9Button::init() {
  return initScale9SpriteButton(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr);
}

bool QZScale9Button::initScale9SpriteButton(QZ9SpriteInfo* normal, QZ9SpriteInfo* down,
                                            QZ9SpriteInfo* disabled, QZ9SpriteInfo* selected,
                                            const char* text, QZTextFormat* format,
                                            engine::Object* target, engine::SEL_CallFuncO handler) {
  // The text part goes first because it runs the widget's own init, and nothing else is set up if
  // that fails. The status sprite is then in place before any look is handed over.
  if (!initWithTextFormat(text, format, target, handler)) return false;
  setStatusSprite(QZStatusScale9Sprite::create(nullptr));
  return initScaleSpriteInfo(normal, down, disabled, selected);
}

// The result is true even when no look could be made, so a missing frame leaves a button without
// that look and does not make create return null. On a later call a null argument keeps the look
// already set.
bool QZScale9Button::initScaleSpriteInfo(QZ9SpriteInfo* normal, QZ9SpriteInfo* down,
                                         QZ9SpriteInfo* disabled, QZ9SpriteInfo* selected) {
  setNormalSpriteInfo(normal);
  setDownSpriteInfo(down);
  setDisabledSpriteInfo(disabled);
  setSelectedSpriteInfo(selected);
  return true;
}

void QZScale9Button::setNormalSpriteInfo(QZ9SpriteInfo* info) {
  if (engine::Scale9Sprite* sprite = infoSprite(info)) setNormalSprite(sprite);
}

void QZScale9Button::setDownSpriteInfo(QZ9SpriteInfo* info) {
  if (engine::Scale9Sprite* sprite = infoSprite(info)) setDownSprite(sprite);
}

void QZScale9Button::setDisabledSpriteInfo(QZ9SpriteInfo* info) {
  engine::Scale9Sprite* sprite = infoSprite(info);
  if (sprite == nullptr) return;
  // Grey is set on a sprite made for this call alone, so passing one description as both normal
  // and disabled leaves the normal look in colour.
  sprite->setGray(true);
  setDisabledSprite(sprite);
}

void QZScale9Button::setSelectedSpriteInfo(QZ9SpriteInfo* info) {
  if (engine::Scale9Sprite* sprite = infoSprite(info)) setSelectedSprite(sprite);
}

// The status sprite gets the new size as its content size, not as a scale, so the nine-slice
// borders keep their thickness while the middle stretches. Without a status sprite only the button
// itself is resized.
void QZScale9Button::setRealContentSize(const engine::Size& size) {
  if (m_pStatusSprite != nullptr) m_pStatusSprite->setContentSize(size);
  QZBaseSpriteButton::setRealContentSize(size);
}

}  // namespace QZGUI
