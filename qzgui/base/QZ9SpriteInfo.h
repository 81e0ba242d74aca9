#pragma once
// The description of a stretchable image: a frame name of the UI sprite-
// frame cache ("<atlas>/<frame>.png"), a texture rectangle for widgets that
// need one, and the cap insets that cut the frame into nine parts (zero
// insets leave the cut to the engine's nine-slice sprite).
#include "platform/engine/Geometry.h"
#include "platform/engine/Object.h"
#include "platform/engine/String.h"

namespace QZGUI {

class QZ9SpriteInfo : public engine::Object {
 public:
  // Autoreleased; omitted rectangles are zero.
  static QZ9SpriteInfo* create(const char* textureName);
  static QZ9SpriteInfo* create(const char* textureName, const engine::Rect& textureRect);
  static QZ9SpriteInfo* create(const char* textureName, const engine::Rect& textureRect,
                               const engine::Rect& capInsets);

  QZ9SpriteInfo();
  ~QZ9SpriteInfo() override;
  // A null name leaves the info without one.
  void initInfo(const char* textureName, const engine::Rect& textureRect,
                const engine::Rect& capInsets);

  // Null until initialised.
  virtual engine::String* getTextureName() { return m_pTextureName; }
  virtual engine::Rect getTextureRect() { return m_obTextureRect; }
  virtual engine::Rect getCapInsets() { return m_obCapInsets; }

 private:
  engine::String* m_pTextureName;
  engine::Rect m_obTextureRect;
  engine::Rect m_obCapInsets;
};

}  // namespace QZGUI
