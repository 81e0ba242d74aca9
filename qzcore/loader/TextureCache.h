#pragma once
// One image of a texture package: hands out sprites at once, and fills the
// ones handed out before the texture arrived when it does. Main thread.
#include "platform/engine/Array.h"
#include "platform/engine/Object.h"

namespace engine {
class Texture2D;
}
class QZSprite;

class TextureCache : public engine::Object {
 public:
  TextureCache();
  ~TextureCache() override;

  engine::Texture2D* getTexture() const { return m_pTexture; }
  QZSprite* getCloneableSprite();
  void setTexture(engine::Texture2D* texture);
  int getPendingCount() const { return m_pPending ? int(m_pPending->count()) : 0; }

 private:
  engine::Texture2D* m_pTexture;
  engine::Array* m_pPending;
};
