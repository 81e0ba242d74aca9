#pragma once
// One decoded image on its way to a texture: made by a package parser on
// whichever thread decodes, uploaded on the main thread (QZTextureUtil,
// QZTextureManager), then used to complete its user object. For animation
// package entries it also carries the frames and scale that the parser
// built, so that they reach the frame cache on the main thread only.
#include <cstdint>

#include "platform/engine/Geometry.h"
#include "platform/engine/Object.h"

namespace engine {
class Array;
class Image;
class Texture2D;
}  // namespace engine

class TextureDescription : public engine::Object {
 public:
  TextureDescription();
  ~TextureDescription() override;

  // Retains the object (the cache to complete); null allowed.
  void setUserObject(engine::Object* object);
  engine::Object* getUserObject() const { return m_pUserObject; }
  // Takes over the caller's reference to the texture.
  void setTexture(engine::Texture2D* texture);
  void setPath(const char* path);
  // Retains the frame array built for the cache.
  void setFrames(engine::Array* frames);
  engine::Array* getFrames() const { return m_pFrames; }

  engine::Object* m_pUserObject;
  engine::Texture2D* m_pTexture;
  engine::Image* m_pImage;
  void* m_pPixelData;
  uint32_t m_uWidth;
  uint32_t m_uHeight;
  engine::Size m_ContentSize;
  int m_nPixelFormat;
  char m_szPath[260];
  engine::Array* m_pFrames;
  float m_fScale;
};
