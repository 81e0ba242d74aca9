// A part of a texture that a sprite shows: the rectangle (points and
// pixels), whether it is stored rotated, the offset of the trimmed picture
// from the centre of the original, and the original (untrimmed) size.
#pragma once

#include "platform/render/RenderDeps.h"

namespace engine {

class Texture2D;

class SpriteFrame : public Object {
 public:
  // Autoreleased, or null without a texture.
  static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
  static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                        const Point& offset, const Size& originalSize);

  SpriteFrame();
  ~SpriteFrame() override;
  bool initWithTexture(Texture2D* texture, const Rect& rect);
  // The rectangle, offset and original size are in points (= pixels here).
  bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Point& offset,
                       const Size& originalSize);

  Texture2D* getTexture() const { return m_pTexture; }
  void setTexture(Texture2D* texture);
  const Rect& getRect() const { return m_obRect; }
  void setRect(const Rect& rect);
  const Rect& getRectInPixels() const { return m_obRectInPixels; }
  bool isRotated() const { return m_bRotated; }
  void setRotated(bool rotated) { m_bRotated = rotated; }
  const Point& getOffset() const { return m_obOffset; }
  void setOffset(const Point& offset);
  const Point& getOffsetInPixels() const { return m_obOffsetInPixels; }
  const Size& getOriginalSize() const { return m_obOriginalSize; }
  void setOriginalSize(const Size& size);
  const Size& getOriginalSizeInPixels() const { return m_obOriginalSizeInPixels; }

 private:
  Texture2D* m_pTexture;
  Rect m_obRect;
  Rect m_obRectInPixels;
  bool m_bRotated;
  Point m_obOffset;
  Point m_obOffsetInPixels;
  Size m_obOriginalSize;
  Size m_obOriginalSizeInPixels;
};

}  // namespace engine
