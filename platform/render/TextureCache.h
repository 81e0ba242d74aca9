// Textures by key: pictures loaded by path (the key is the path as given),
// and textures others add. The cache holds one reference to each.
#pragma once

#include <map>
#include <string>

#include "platform/render/RenderDeps.h"

namespace engine {

class Image;
class Texture2D;

class TextureCache {
 public:
  static TextureCache* sharedTextureCache();
  static void purgeSharedTextureCache();

  // The texture of the picture file, loading it on first use (main
  // thread); null when it cannot be read or decoded.
  Texture2D* addImage(const char* path);
  // A texture made from an image under a key (the cached one when present).
  Texture2D* addUIImage(Image* image, const char* key);
  Texture2D* textureForKey(const char* key) const;
  void removeTexture(Texture2D* texture);
  void removeTextureForKey(const char* key);
  // Drops every texture that only the cache holds (reference count 1).
  void removeUnusedTextures();
  void removeAllTextures();
  unsigned int count() const { return static_cast<unsigned int>(m_mTextures.size()); }

 private:
  TextureCache() = default;
  ~TextureCache();

  std::map<std::string, Texture2D*, std::less<>> m_mTextures;
};

}  // namespace engine
