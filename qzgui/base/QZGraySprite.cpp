/*
 * Creates grey sprites from a frame name, a frame or a texture, each path ending in finish, which
 * settles ownership. No factory sets grey itself; that happens in the initWithTexture override.
 */
#include "qzgui/base/QZGraySprite.h"

#include "platform/render/SpriteFrame.h"
#include "qzcore/loader/QZUISpriteFrameCache.h"

namespace QZGUI {

namespace {
// Takes over the fresh sprite: a failed one is deleted here, so callers must not touch it after a
// null result; a good one is handed out autoreleased.
QZGraySprite* finish(QZGraySprite* sprite, bool ok) {
  if (!ok) {
    delete sprite;
    return nullptr;
  }
  sprite->autorelease();
  return sprite;
}
}  // namespace

QZGraySprite* QZGraySprite::create(const char* frameName) {
  engine::SpriteFrame* frame =
      frameName ? QZUISpriteFrameCache::getInstance()->spriteFrameByName(frameName) : nullptr;
  return frame ? createWithSpriteFrame(frame) : nullptr;
}

QZGraySprite* QZGraySprite::createWithSpriteFrame(engine::SpriteFrame* frame) {
  if (frame == nullptr) return nullptr;
  QZGraySprite* sprite = new QZGraySprite();
  return finish(sprite, sprite->initWithSpriteFrame(frame));
}

QZGraySprite* QZGraySprite::createWithTexture(engine::Texture2D* texture) {
  if (texture == nullptr) return nullptr;
  QZGraySprite* sprite = new QZGraySprite();
  return finish(sprite, sprite->initWithTexture(texture));
}

bool QZGraySprite::initWithTexture(engine::Texture2D* texture, const engine::Rect& rect,
                                   bool rotated) {
  // Grey mode is set only on a sprite the engine has initialised; on failure the flag is left
  // alone.
  if (!engine::Sprite::initWithTexture(texture, rect, rotated)) return false;
  setGray(true);
  return true;
}

}  // namespace QZGUI
