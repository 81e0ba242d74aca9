/*
 * Sizes each state node to the widget's stored content size, then leaves holding, parenting and
 * showing it to the base class. create runs the inherited initSprite, which stores the window size
 * before it calls the virtual setters, so the first nodes are fitted to the window. A later
 * setContentSize refits whatever nodes are held.
 */
#include "qzgui/base/QZStatusScale9Sprite.h"

#include "platform/render/Scale9Sprite.h"

namespace QZGUI {

QZStatusScale9Sprite* QZStatusScale9Sprite::create(engine::Node* normal, engine::Node* down,
                                                   engine::Node* disabled, engine::Node* selected) {
  QZStatusScale9Sprite* sprite = new QZStatusScale9Sprite();
  if (!sprite->initSprite(normal, down, disabled, selected)) {
    delete sprite;
    return nullptr;
  }
  sprite->autorelease();
  return sprite;
}

void QZStatusScale9Sprite::fit(engine::Node* node) const {
  if (engine::Scale9Sprite* nine = dynamic_cast<engine::Scale9Sprite*>(node))
    nine->setPreferredSize(m_obContentSize);
  else
    node->setContentSize(m_obContentSize);
}

void QZStatusScale9Sprite::setContentSize(const engine::Size& size) {
  // The engine node's own setter: the anchor in points follows the size.
  engine::Node::setContentSize(size);
  // Widget init also comes through here, before any node is set, so the slots may all be null.
  for (engine::Node* node : m_pNodes)
    if (node) fit(node);
}

void QZStatusScale9Sprite::setNormalSprite(engine::Node* node) {
  // Null leaves the held node in place; the base setter would clear the slot instead.
  if (node == nullptr) return;
  fit(node);
  QZStatusSprite::setNormalSprite(node);
}

void QZStatusScale9Sprite::setDownSprite(engine::Node* node) {
  if (node == nullptr) return;
  fit(node);
  QZStatusSprite::setDownSprite(node);
}

void QZStatusScale9Sprite::setDisabledSprite(engine::Node* node) {
  if (node == nullptr) return;
  fit(node);
  QZStatusSprite::setDisabledSprite(node);
}

void QZStatusScale9Sprite::setSelectedSprite(engine::Node* node) {
  if (node == nullptr) return;
  fit(node);
  QZStatusSprite::setSelectedSprite(node);
}

}  // namespace QZGUI
