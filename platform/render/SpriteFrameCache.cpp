#include "platform/render/SpriteFrameCache.h"

#include "platform/render/SpriteFrame.h"

namespace engine {

namespace {
SpriteFrameCache* s_sharedCache = nullptr;
}

SpriteFrameCache* SpriteFrameCache::sharedSpriteFrameCache() {
    if (!s_sharedCache) s_sharedCache = new SpriteFrameCache();
    return s_sharedCache;
}

void SpriteFrameCache::purgeSharedSpriteFrameCache() {
    delete s_sharedCache;
    s_sharedCache = nullptr;
}

SpriteFrameCache::~SpriteFrameCache() { removeSpriteFrames(); }

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const char* name) {
    if (!frame || !name) return;
    frame->retain();
    auto found = m_mFrames.find(name);
    if (found != m_mFrames.end()) {
        found->second->release();
        found->second = frame;
    } else {
        m_mFrames[name] = frame;
    }
}

SpriteFrame* SpriteFrameCache::spriteFrameByName(const char* name) const {
    if (!name) return nullptr;
    auto found = m_mFrames.find(name);
    return found == m_mFrames.end() ? nullptr : found->second;
}

void SpriteFrameCache::removeSpriteFrameByName(const char* name) {
    if (!name) return;
    auto found = m_mFrames.find(name);
    if (found == m_mFrames.end()) return;
    found->second->release();
    m_mFrames.erase(found);
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    for (auto it = m_mFrames.begin(); it != m_mFrames.end();) {
        if (it->second->retainCount() == 1) {
            it->second->release();
            it = m_mFrames.erase(it);
        } else {
            ++it;
        }
    }
}

void SpriteFrameCache::removeSpriteFramesFromTexture(Texture2D* texture) {
    for (auto it = m_mFrames.begin(); it != m_mFrames.end();) {
        if (it->second->getTexture() == texture) {
            it->second->release();
            it = m_mFrames.erase(it);
        } else {
            ++it;
        }
    }
}

void SpriteFrameCache::removeSpriteFrames() {
    for (auto& entry : m_mFrames) entry.second->release();
    m_mFrames.clear();
}

}  // namespace engine
