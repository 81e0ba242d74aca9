#pragma once
// An animation package: a folder of numbered package files, one per entry,
// each holding the frames of one animation. An entry is found locally (file
// system, application package or asset store) or downloaded from the
// resource base URL, parsed once, and kept as an MDPFrameCache under its
// index. MDP files are parsed on the main thread; MPK files are decoded on
// whichever thread read them and their texture is created on the main
// thread, after which the entry is marked loaded and QZ_MDP_LOAD_COMPLETE
// is pushed with the cache.
#include "platform/engine/Dictionary.h"
#include "platform/engine/Object.h"
#include "qzcore/loader/LoadMode.h"
#include "qzcore/loader/MDPFrameCache.h"

class TextureDescription;

class MDPPacket : public engine::Object {
 public:
  enum PacketMode {
    PACKET_MDP = 0,
    PACKET_MPK = 1,
  };

  static MDPPacket* create(const char* folder, PacketMode mode, emLoadMode loadMode);
  ~MDPPacket() override;

  MDPFrameCache* getPackage(int index);
  MDPFrameCache* getPackageFromDisk(int index);
  MDPFrameCache* getPackageFromHttp(int index);
  void getPathFromIndex(int index, char* out);
  bool _isValidVersion(const char* path);
  bool _parseMDPPacket(unsigned char* data, int size, MDPFrameCache* cache);
  bool _parseMPKPacket(unsigned char* data, int size, MDPFrameCache* cache,
                       TextureDescription* description);
  bool savePacketToDisk(const char* relativePath, const void* data, int length);

  void onHttpLoadComplete(engine::Object* task);
  void onAsyncLoadComplete(engine::Object* task);
  void onTextureLoadComplete(engine::Object* description);

  void clear();
  void clearUnused();

  // The cache under `index` without starting a load; null when absent.
  MDPFrameCache* cacheForIndex(int index) const;
  int getCacheCount() const { return int(m_pFrameCaches->count()); }
  PacketMode getPacketMode() const { return m_ePacketMode; }
  emLoadMode getLoadMode() const { return m_eLoadMode; }
  const char* getFolder() const { return m_szFolder; }

  static void setWebSite(const char* url);
  static const char* getWebSite();
  static void setDefaultPixelFormat(int format);
  static int getDefaultPixelFormat();

  static char s_szWebSite[260];

 private:
  MDPPacket();
  engine::Dictionary* m_pFrameCaches;
  char m_szExtension[16];
  char m_szFolder[260];
  char m_szPath[128];
  PacketMode m_ePacketMode;
  emLoadMode m_eLoadMode;
};
