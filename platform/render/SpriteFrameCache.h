// Sprite frames by name. The cache holds one reference to each frame.
#pragma once

#include <map>
#include <string>

#include "platform/render/RenderDeps.h"

namespace engine {

class SpriteFrame;
class Texture2D;

class SpriteFrameCache {
 public:
  static SpriteFrameCache* sharedSpriteFrameCache();
  static void purgeSharedSpriteFrameCache();

  // Stores the frame under the name, replacing an older one.
  void addSpriteFrame(SpriteFrame* frame, const char* name);
  SpriteFrame* spriteFrameByName(const char* name) const;
  void removeSpriteFrameByName(const char* name);
  // Drops every frame that only the cache holds (reference count 1).
  void removeUnusedSpriteFrames();
  void removeSpriteFramesFromTexture(Texture2D* texture);
  void removeSpriteFrames();
  unsigned int count() const { return static_cast<unsigned int>(m_mFrames.size()); }

 private:
  SpriteFrameCache() = default;
  ~SpriteFrameCache();

  std::map<std::string, SpriteFrame*, std::less<>> m_mFrames;
};

}  // namespace engine
