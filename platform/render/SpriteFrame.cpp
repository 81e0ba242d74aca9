/*
 * Describes a piece of a texture and keeps that texture alive through a retained reference. Both
 * factories end in the full initWithTexture, which sends its values through the setters so that
 * the point and pixel copies of each measure stay equal.
 */
#include "platform/render/SpriteFrame.h"

#include "platform/render/Texture2D.h"

namespace engine {

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
  // The short form means an unrotated, untrimmed picture: no offset, and an original size equal to
  // the rectangle's.
  return createWithTexture(texture, rect, false, Point(0, 0), rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                            const Point& offset, const Size& originalSize) {
  SpriteFrame* frame = new SpriteFrame();
  if (!frame->initWithTexture(texture, rect, rotated, offset, originalSize)) {
    frame->release();
    return nullptr;
  }
  frame->autorelease();
  return frame;
}

SpriteFrame::SpriteFrame() : m_pTexture(nullptr), m_bRotated(false) {}

SpriteFrame::~SpriteFrame() {
  if (m_pTexture) m_pTexture->release();
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect) {
  return initWithTexture(texture, rect, false, Point(0, 0), rect.size);
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                  const Point& offset, const Size& originalSize) {
  // A missing texture is refused before anything is stored, so a frame that was already set up
  // keeps its old values.
  if (!texture) return false;
  setTexture(texture);
  setRect(rect);
  m_bRotated = rotated;
  setOffset(offset);
  setOriginalSize(originalSize);
  return true;
}

void SpriteFrame::setTexture(Texture2D* texture) {
  if (texture == m_pTexture) return;
  // The new texture is retained before the old one is released, and the early return above leaves
  // the count alone when both are the same.
  if (texture) texture->retain();
  if (m_pTexture) m_pTexture->release();
  m_pTexture = texture;
}

// One point is one pixel: the engine runs with a content scale of 1.
void SpriteFrame::setRect(const Rect& rect) {
  m_obRect = rect;
  m_obRectInPixels = rect;
}

void SpriteFrame::setOffset(const Point& offset) {
  // Both copies must change together, since readers may use either.
  m_obOffset = offset;
  m_obOffsetInPixels = offset;
}

void SpriteFrame::setOriginalSize(const Size& size) {
  m_obOriginalSize = size;
  m_obOriginalSizeInPixels = size;
}

}  // namespace engine
