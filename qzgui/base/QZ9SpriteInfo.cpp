/*
 * Builds autoreleased image descriptions, with the shorter create forms filling in empty
 * rectangles and passing on to the full one, which leaves the storing to initInfo.
 */
#include "qzgui/base/QZ9SpriteInfo.h"

namespace QZGUI {

QZ9SpriteInfo* QZ9SpriteInfo::create(const char* textureName) {
  return create(textureName, engine::Rect(), engine::Rect());
}

QZ9SpriteInfo* QZ9SpriteInfo::create(const char* textureName, const engine::Rect& textureRect) {
  return create(textureName, textureRect, engine::Rect());
}

QZ9SpriteInfo* QZ9SpriteInfo::create(const char* textureName, const engine::Rect& textureRect,
                                     const engine::Rect& capInsets) {
  QZ9SpriteInfo* info = new QZ9SpriteInfo();
  info->initInfo(textureName, textureRect, capInsets);
  info->autorelease();
  return info;
}

QZ9SpriteInfo::QZ9SpriteInfo() : m_pTextureName(nullptr) {}

QZ9SpriteInfo::~QZ9SpriteInfo() {
  engine::safeRelease(m_pTextureName);
}

// May be called again on a live info: the earlier name is released first and both rectangles are
// overwritten.
void QZ9SpriteInfo::initInfo(const char* textureName, const engine::Rect& textureRect,
                             const engine::Rect& capInsets) {
  engine::safeRelease(m_pTextureName);
  // The new string's first reference belongs to this info; the destructor or the next initInfo
  // gives it back.
  if (textureName) m_pTextureName = new engine::String(textureName);
  m_obTextureRect = textureRect;
  m_obCapInsets = capInsets;
}

}  // namespace QZGUI
