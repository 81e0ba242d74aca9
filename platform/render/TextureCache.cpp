#include "platform/render/TextureCache.h"

#include <vector>

#include "platform/render/Image.h"
#include "platform/render/RenderLog.h"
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

TextureCache::~TextureCache() { removeAllTextures(); }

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
    image->release();
    if (!texture) renderLog(" ... TextureCache: couldn't add image %s", path);
    return texture;
}

Texture2D* TextureCache::addUIImage(Image* image, const char* key) {
    if (key) {
        Texture2D* cached = textureForKey(key);
        if (cached) return cached;
    }
    if (!image) return nullptr;
    Texture2D* texture = new Texture2D();
    if (!texture->initWithImage(image)) {
        texture->release();
        return nullptr;
    }
    if (!key) {
        texture->autorelease();
        return texture;
    }
    m_mTextures[key] = texture;
    return texture;
}

Texture2D* TextureCache::textureForKey(const char* key) const {
    if (!key) return nullptr;
    auto found = m_mTextures.find(key);
    return found == m_mTextures.end() ? nullptr : found->second;
}

void TextureCache::removeTexture(Texture2D* texture) {
    if (!texture) return;
    for (auto it = m_mTextures.begin(); it != m_mTextures.end();) {
        if (it->second == texture) {
            it->second->release();
            it = m_mTextures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeTextureForKey(const char* key) {
    if (!key) return;
    auto found = m_mTextures.find(key);
    if (found == m_mTextures.end()) return;
    found->second->release();
    m_mTextures.erase(found);
}

void TextureCache::removeUnusedTextures() {
    for (auto it = m_mTextures.begin(); it != m_mTextures.end();) {
        if (it->second->retainCount() == 1) {
            it->second->release();
            it = m_mTextures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    for (auto& entry : m_mTextures) entry.second->release();
    m_mTextures.clear();
}

}  // namespace engine
