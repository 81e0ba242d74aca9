/*
 * Declares one manager with two parallel sets of calls, one for each kind of package. Register a
 * name first, then fetch by name and index; unregistering or release() ends the registry's hold on
 * a package.
 */
#pragma once
// The process-wide registry of packages by name: animation packages and
// texture packages (a package's name is also its folder), and the resource
// base URL that every package download starts from. Main thread only.
#include <map>
#include <string>

#include "common/base/QZSingleton.h"

namespace engine {
class Array;
}
class MDPFrameCache;
class MDPPacket;
class QZSprite;
class TexturePacket;

class QZResourceManager : public QZSingleton<QZResourceManager> {
 public:
  QZResourceManager() = default;
  ~QZResourceManager() override;

  void initial(const char* webSite);
  // Must be called explicitly to give the packages back, because the destructor leaves them alone.
  void release();

  // A mode above 0 selects the MPK form or asynchronous loading; 0 or less selects MDP or
  // synchronous loading. True also means the name was registered before.
  bool registerMDPResource(const char* name, int packetMode, int loadMode);
  bool unregisterMDPResource(const char* name);
  MDPFrameCache* getMDPMovie(const char* name, int index);
  engine::Array* getMDPFrames(const char* name, int index);
  void clearMDP();
  void clearMDPResource(const char* name);
  void clearUnusedMDP();
  void clearUnusedMDPResource(const char* name);
  // The pointer is borrowed: no reference is added for the caller.
  MDPPacket* getMDPPacket(const char* name) const;

  bool registerTextureResource(const char* name, const char* extension, int loadMode,
                               const char* webSite);
  bool unregisterTextureResource(const char* name);
  QZSprite* getTextureCloneable(const char* name, unsigned int index, const char* extension);
  QZSprite* getTextureCloneableByPath(const char* name, unsigned int index, const char* path,
                                      const char* extension);
  void clearTexture();
  void clearTextureResource(const char* name);
  void clearUnusedTexture();
  void clearUnusedTextureResource(const char* name);
  void clearTextureByKey(const char* name, unsigned int index);
  TexturePacket* getTexturePacket(const char* name) const;

 private:
  // Each stored pointer is non-null and accounts for one reference.
  std::map<std::string, MDPPacket*> m_mapMDPPackets;
  std::map<std::string, TexturePacket*> m_mapTexturePackets;
};

extern QZResourceManager theQZResourceManager;
