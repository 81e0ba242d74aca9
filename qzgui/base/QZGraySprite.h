#pragma once
// A plain sprite drawn in grey (the grey program: each texel's luma with
// its own alpha).
#include "platform/render/Sprite.h"

namespace QZGUI {

class QZGraySprite : public engine::Sprite {
 public:
  // A frame of the UI sprite-frame cache; null when it is not loaded.
  static QZGraySprite* create(const char* frameName);
  static QZGraySprite* createWithSpriteFrame(engine::SpriteFrame* frame);
  // The whole texture.
  static QZGraySprite* createWithTexture(engine::Texture2D* texture);

  // The sprite's initialisation, then grey mode when it succeeded.
  bool initWithTexture(engine::Texture2D* texture, const engine::Rect& rect, bool rotated) override;
  using engine::Sprite::initWithTexture;
};

}  // namespace QZGUI
