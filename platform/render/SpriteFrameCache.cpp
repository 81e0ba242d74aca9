/*
 * Keeps a shared table of named frames and leaves the reference counting to the retained-map
 * helpers, so entries should be added and dropped through those alone.
 */
#include "platform/render/SpriteFrameCache.h"

#include "platform/render/RetainedMap.h"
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
  // The destructor gives back the cache's references. Clearing the pointer lets the next
  // sharedSpriteFrameCache call build a new, empty cache; pointers to the old one are dead.
  delete s_sharedCache;
  s_sharedCache = nullptr;
}

SpriteFrameCache::~SpriteFrameCache() {
  removeSpriteFrames();
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const char* name) {
  retainedPut(m_mFrames, name, frame);
}

SpriteFrame* SpriteFrameCache::spriteFrameByName(const char* name) const {
  return retainedFind(m_mFrames, name);
}

void SpriteFrameCache::removeSpriteFrameByName(const char* name) {
  retainedErase(m_mFrames, name);
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
  retainedEraseUnused(m_mFrames);
}

void SpriteFrameCache::removeSpriteFramesFromTexture(Texture2D* texture) {
  // Matches by texture object, so another object over the same GL name does not count.
  retainedEraseIf(m_mFrames,
                  [texture](SpriteFrame* frame) { return frame->getTexture() == texture; });
}

void SpriteFrameCache::removeSpriteFrames() {
  retainedClear(m_mFrames);
}

}  // namespace engine
