/*
 * Maps keys to textures and makes a missing one from a file or an image. Both add methods look the
 * key up first and store only a texture that initialised, so a failed load leaves no entry and is
 * tried again on the next call. The map keeps the reference that came with new; callers get a
 * plain pointer and must retain it if it has to outlast a removal.
 */
#include "platform/render/TextureCache.h"

#include <vector>

#include "platform/render/Image.h"
#include "platform/render/RenderLog.h"
#include "platform/render/RetainedMap.h"
#include "platform/render/Texture2D.h"

namespace engine {

namespace {
TextureCache* s_sharedCache = nullptr;
}

TextureCache* TextureCache::sharedTextureCache() {
  if (!s_sharedCache) s_sharedCache = new TextureCache();
  return s_sharedCache;
}

void TextureCache::purgeSharedTextureCache() {
  delete s_sharedCache;
  s_sharedCache = nullptr;
}

TextureCache::~TextureCache() {
  removeAllTextures();
}

Texture2D* TextureCache::addImage(const char* path) {
  if (!path || !*path) return nullptr;
  Texture2D* cached = textureForKey(path);
  if (cached) return cached;
  std::string fullPath = resolveFilePath(path);
  Image* image = new Image();
  bool decoded = image->initWithImageFile(fullPath.c_str());
  Texture2D* texture = nullptr;
  if (decoded) {
    texture = new Texture2D();
    if (texture->initWithImage(image)) {
      m_mTextures[path] = texture;
    } else {
      texture->release();
      texture = nullptr;
    }
  }
  // The image serves only the upload, so it is released whether or not a texture came of it.
  image->release();
  if (!texture) renderLog(" ... TextureCache: couldn't add image %s", path);
  return texture;
}

Texture2D* TextureCache::addUIImage(Image* image, const char* key) {
  if (key) {
    Texture2D* cached = textureForKey(key);
    if (cached) return cached;
  }
  // Checked after the lookup, so a cached key is answered even without an image.
  if (!image) return nullptr;
  Texture2D* texture = new Texture2D();
  if (!texture->initWithImage(image)) {
    texture->release();
    return nullptr;
  }
  // Without a key nothing is stored, so the caller gets an autoreleased texture.
  if (!key) {
    texture->autorelease();
    return texture;
  }
  m_mTextures[key] = texture;
  return texture;
}

Texture2D* TextureCache::textureForKey(const char* key) const {
  return retainedFind(m_mTextures, key);
}

void TextureCache::removeTexture(Texture2D* texture) {
  if (!texture) return;
  // Matches by pointer, so the caller need not know the key.
  retainedEraseIf(m_mTextures, [texture](Texture2D* held) { return held == texture; });
}

void TextureCache::removeTextureForKey(const char* key) {
  retainedErase(m_mTextures, key);
}

void TextureCache::removeUnusedTextures() {
  retainedEraseUnused(m_mTextures);
}

void TextureCache::removeAllTextures() {
  retainedClear(m_mTextures);
}

}  // namespace engine
