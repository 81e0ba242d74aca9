#pragma once
// A texture package: a folder of single images by index (map tiles, icons,
// pictures), found locally or downloaded like the animation packages. Each
// index has a TextureCache that hands out sprites at once and fills them
// when the image arrives.
#include "platform/engine/Dictionary.h"
#include "platform/engine/Object.h"
#include "qzcore/loader/LoadMode.h"

class QZSprite;
class TextureCache;

class TexturePacket : public engine::Object {
 public:
  static TexturePacket* create(const char* folder, emLoadMode mode, const char* extension,
                               const char* webSite);
  ~TexturePacket() override;

  QZSprite* getTexture(unsigned int index, const char* extension);
  // A caller-given path (refused when absolute or climbing out with "..").
  QZSprite* getTextureByPath(unsigned int index, const char* path, const char* extension);
  QZSprite* getTextureFromDisk(unsigned int index, const char* extension);
  QZSprite* getTextureFromHttp(unsigned int index, const char* extension);
  void getPathFromIndex(unsigned int index, const char* extension, char* out);
  bool _isValidVersion(const char* path);
  bool saveTextureToDisk(const char* relativePath, const void* data, int length);

  void onHttpLoadComplete(engine::Object* task);
  void onAsyncLoadComplete(engine::Object* task);
  void onTextureLoadComplete(engine::Object* description);

  void clear();
  void clearUnused();
  void clearByIndex(unsigned int index);

  TextureCache* cacheForIndex(unsigned int index) const;
  int getCacheCount() const { return int(m_pTextureCaches->count()); }
  const char* getPath() const { return m_szPath; }

  // The decoder kind for a file extension (engine image format code).
  static int imageKindForExtension(const char* extension);

 private:
  TexturePacket();
  // Decodes a whole file's bytes, or null.
  static engine::Object* decode(const unsigned char* data, int length, const char* path);
  void decodeForUpload(TextureCache* cache, const unsigned char* data, int length,
                       const char* path);

  engine::Dictionary* m_pTextureCaches;
  char m_szExtension[16];
  char m_szFolder[260];
  char m_szPath[128];
  char m_szWebSite[260];
  emLoadMode m_eLoadMode;
};
