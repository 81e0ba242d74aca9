#pragma once
// The user interface's atlases: MPK files loaded by name on request, their
// frames kept under full names ("<atlas>/<frame>.png"), counted by users,
// and freed by a release pass that the core runs every 2000 ms when some
// atlas lost its last user. Main thread only.
#include <cstdint>
#include <map>
#include <string>

#include "platform/engine/Dictionary.h"
#include "platform/engine/Object.h"

namespace engine {
class SpriteFrame;
class Texture2D;
}  // namespace engine

struct MPKFileData {
  MPKFileData();
  ~MPKFileData();
  MPKFileData(const MPKFileData&) = delete;
  MPKFileData& operator=(const MPKFileData&) = delete;

  engine::Dictionary* m_pSpriteFrames;
  int32_t m_nRefCount;
};

class QZUISpriteFrameCache : public engine::Object {
 public:
  static QZUISpriteFrameCache* getInstance();
  static void destroyInstance();
  bool init();
  ~QZUISpriteFrameCache() override;

  void loadMPKFile(const char* name);
  void removeFromMPK(const char* name);
  void releaseSprite();
  void removeSpriteFrames();
  void removeSpriteFramesFromTexture(engine::Texture2D* texture);
  engine::SpriteFrame* spriteFrameByName(const char* name);

  bool _parseMPKPacket(unsigned char* data, int size, const char* name, MPKFileData* file);

  // For tests and tools: the atlas's user count, -1 when not loaded.
  int getReferenceCount(const char* name) const;
  bool isReleasePending() const { return s_bReleasePending; }

 private:
  QZUISpriteFrameCache() = default;
  std::map<std::string, MPKFileData*> m_mapFiles;
  static bool s_bReleasePending;
  static QZUISpriteFrameCache* s_pInstance;
};
