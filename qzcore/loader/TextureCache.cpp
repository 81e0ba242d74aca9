/*
 * Holds one texture and the sprites handed out before it came. Such sprites are kept in a pending
 * list until setTexture fills them and releases the list, so a later texture change doesn't reach
 * them.
 */
#include "qzcore/loader/TextureCache.h"

#include "platform/render/Texture2D.h"
#include "qzcore/loader/QZSprite.h"

TextureCache::TextureCache() : m_pTexture(nullptr), m_pPending(nullptr) {}

TextureCache::~TextureCache() {
  engine::safeRelease(m_pTexture);
  engine::safeRelease(m_pPending);
}

QZSprite* TextureCache::getCloneableSprite() {
  if (m_pTexture != nullptr) return QZSprite::createWithTexture(m_pTexture);
  QZSprite* sprite = QZSprite::create();
  if (sprite == nullptr) return nullptr;
  if (m_pPending == nullptr) m_pPending = new engine::Array();
  m_pPending->addObject(sprite);
  return sprite;
}

void TextureCache::setTexture(engine::Texture2D* texture) {
  // Retained before the old one is released, so setting the same texture again can't destroy it.
  if (texture != nullptr) texture->retain();
  engine::safeRelease(m_pTexture);
  m_pTexture = texture;
  if (m_pPending == nullptr) return;
  engine::Size size = texture ? texture->getContentSize() : engine::Size(0, 0);
  for (engine::Object* o : *m_pPending) {
    QZSprite* sprite = static_cast<QZSprite*>(o);
    // This fires the sprite's callbacks, before its rectangle is set.
    sprite->setTexture(texture);
    sprite->setTextureRect(engine::Rect(0, 0, size.width, size.height), false, size);
  }
  engine::safeRelease(m_pPending);
}
