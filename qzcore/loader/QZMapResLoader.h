#pragma once
// The map's tile loader over the texture package "map": tile image
// `imageIndex` of image set `imageSet` is index imageSet * 100000 + imageIndex.
#include <string>

#include "platform/engine/Object.h"
#include "qzcore/loader/LoadMode.h"

class QZSprite;
class TexturePacket;

class QZMapResLoader : public engine::Object {
 public:
  QZMapResLoader(const char* name, emLoadMode mode);
  ~QZMapResLoader() override;

  QZSprite* getTileImg(int imageSet, int imageIndex);
  void clear();
  void clearUnusedImg();
  void clearUnusedTile();
  void removeTileImg(int index);
  QZSprite* getObjectImg(int, int) { return nullptr; }
  void clearUnusedObject() {}
  void removeObjectImg(int, int) {}

  TexturePacket* getTilePacket() const { return m_pTileCache; }
  const std::string& getName() const { return m_strName; }

 private:
  std::string m_strName;
  TexturePacket* m_pTileCache;
};
