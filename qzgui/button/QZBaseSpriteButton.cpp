/*
 * Passes a button's looks, opacity, grey flag and state changes to one status sprite, and hands
 * each state change on to QZTextButton as well. Calls that arrive while no status sprite is
 * installed are dropped, not remembered, so setStatusSprite has to come before the looks are
 * given.
 */
#include "qzgui/button/QZBaseSpriteButton.h"

#include "qzgui/base/QZHeldNode.h"
#include "qzgui/base/QZStatusSprite.h"

namespace QZGUI {

QZBaseSpriteButton::QZBaseSpriteButton() : m_pStatusSprite(nullptr) {}

QZBaseSpriteButton::~QZBaseSpriteButton() {
  // Gives back the button's own reference, which is separate from the one the content node has on
  // its child.
  engine::safeRelease(m_pStatusSprite);
}

bool QZBaseSpriteButton::initSprite(engine::Node* normal, engine::Node* selected,
                                    engine::Node* disabled, engine::Node* down) {
  setNormalSprite(normal);
  setDownSprite(down);
  setDisabledSprite(disabled);
  setSelectedSprite(selected);
  // True whether or not a look was taken, so the result does not tell if a status sprite was
  // there.
  return true;
}

void QZBaseSpriteButton::setNormalSprite(engine::Node* node) {
  if (node != nullptr && m_pStatusSprite != nullptr) m_pStatusSprite->setNormalSprite(node);
}

void QZBaseSpriteButton::setDownSprite(engine::Node* node) {
  if (node != nullptr && m_pStatusSprite != nullptr) m_pStatusSprite->setDownSprite(node);
}

void QZBaseSpriteButton::setDisabledSprite(engine::Node* node) {
  if (node != nullptr && m_pStatusSprite != nullptr) m_pStatusSprite->setDisabledSprite(node);
}

void QZBaseSpriteButton::setSelectedSprite(engine::Node* node) {
  if (node != nullptr && m_pStatusSprite != nullptr) m_pStatusSprite->setSelectedSprite(node);
}

bool QZBaseSpriteButton::setStatusSprite(QZStatusSprite* sprite) {
  if (sprite == nullptr || m_pContentNode == nullptr) return false;
  if (sprite == m_pStatusSprite) return true;
  // The old sprite is still retained while it is taken out of the content node, so m_pStatusSprite
  // stays valid until holdNode puts the new sprite in its place.
  m_pContentNode->addChild(sprite, QZBUTTON_BG_SPRITE_Z);
  if (m_pStatusSprite != nullptr) m_pContentNode->removeChild(m_pStatusSprite, true);
  holdNode(m_pStatusSprite, sprite);
  return true;
}

void QZBaseSpriteButton::setOpacity(uint8_t opacity) {
  if (m_pStatusSprite != nullptr) m_pStatusSprite->setOpacity(opacity);
}

void QZBaseSpriteButton::setIsDisabledGray(bool gray) {
  if (m_pStatusSprite != nullptr) m_pStatusSprite->setDisabledGray(gray);
}

void QZBaseSpriteButton::setButtonNormalDisplayState() {
  // The four state methods use display states 0 normal, 1 down, 2 disabled and 3 selected, which
  // is not the parameter order of initSprite.
  if (m_pStatusSprite != nullptr) m_pStatusSprite->setDisplayState(0);
  QZTextButton::setButtonNormalDisplayState();
}

void QZBaseSpriteButton::setButtonDownDisplayState() {
  if (m_pStatusSprite != nullptr) m_pStatusSprite->setDisplayState(1);
  QZTextButton::setButtonDownDisplayState();
}

void QZBaseSpriteButton::setButtonDisabledDisplayState() {
  if (m_pStatusSprite != nullptr) m_pStatusSprite->setDisplayState(2);
  QZTextButton::setButtonDisabledDisplayState();
}

void QZBaseSpriteButton::setButtonSelectedDisplayState() {
  if (m_pStatusSprite != nullptr) m_pStatusSprite->setDisplayState(3);
  QZTextButton::setButtonSelectedDisplayState();
}

void QZBaseSpriteButton::setRealContentSize(const engine::Size& size) {
  QZTextButton::setRealContentSize(size);
}

}  // namespace QZGUI
