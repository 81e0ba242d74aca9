/*
 * Registers packages under their names, hands them out and forwards clearing requests to them.
 * Four templates do the map work, so animation and texture packages follow the same rules. An
 * entry carries one reference, taken on registration and given back by unregistering or by
 * release(). A null or unknown name makes lookups return null, removals return false and the
 * per-package clear calls do nothing. Clearing leaves a package registered; unregistering drops it
 * from the map.
 */
#include "qzcore/core/qzResourceManager.h"

#include <cassert>

#include "qzcore/loader/MDPPacket.h"
#include "qzcore/loader/TexturePacket.h"

QZResourceManager theQZResourceManager;

namespace {

// The two package registries: a name holds one retained package.

// A name already known counts as registered; otherwise `make` builds the
// package (autoreleased), which the registry then keeps.
template <class Packet, class Make>
bool addPacket(std::map<std::string, Packet*>& packets, const char* name, Make make) {
  // Checked before the map is touched, since building a std::string key from a null pointer is
  // undefined.
  if (name == nullptr) return false;
  // The first registration wins: later modes, extension or site for the same name are ignored
  // until it is unregistered.
  if (packets.count(name) != 0) return true;
  Packet* packet = make();
  assert(packet && "pPacket");
  // Still needed beside the assert, which disappears when NDEBUG is defined; without it a null
  // entry would crash later calls.
  if (packet == nullptr) return false;
  // The package is autoreleased, so without this reference the map would be left with a dangling
  // pointer.
  packet->retain();
  packets[name] = packet;
  return true;
}

template <class Packet>
bool removePacket(std::map<std::string, Packet*>& packets, const char* name) {
  auto it = name ? packets.find(name) : packets.end();
  if (it == packets.end()) return false;
  // Gives back the registry's reference. A caller that still uses a pointer from a getter needs a
  // reference of its own.
  it->second->release();
  packets.erase(it);
  return true;
}

template <class Packet>
Packet* findPacket(const std::map<std::string, Packet*>& packets, const char* name) {
  auto it = name ? packets.find(name) : packets.end();
  return it == packets.end() ? nullptr : it->second;
}

template <class Packet>
void releaseAll(std::map<std::string, Packet*>& packets) {
  for (auto& e : packets) e.second->release();
  // Emptying the map keeps a second release() harmless and lets the same names be registered
  // again.
  packets.clear();
}

}  // namespace

QZResourceManager::~QZResourceManager() {
  // At exit the engine may already be gone: the packages are left to the
  // process; release() is the orderly way out.
}

void QZResourceManager::initial(const char* webSite) {
  // Null leaves the current site as it is. Texture packages are given theirs at registration
  // instead.
  if (webSite != nullptr) MDPPacket::setWebSite(webSite);
}

void QZResourceManager::release() {
  releaseAll(m_mapMDPPackets);
  releaseAll(m_mapTexturePackets);
}

bool QZResourceManager::registerMDPResource(const char* name, int packetMode, int loadMode) {
  // The lambda captures by reference, which holds because addPacket runs it before returning and
  // does not store it.
  return addPacket(m_mapMDPPackets, name, [&] {
    return MDPPacket::create(name, packetMode > 0 ? MDPPacket::PACKET_MPK : MDPPacket::PACKET_MDP,
                             loadMode > 0 ? emLoadAsync : emLoadSync);
  });
}

bool QZResourceManager::unregisterMDPResource(const char* name) {
  return removePacket(m_mapMDPPackets, name);
}

MDPPacket* QZResourceManager::getMDPPacket(const char* name) const {
  return findPacket(m_mapMDPPackets, name);
}

MDPFrameCache* QZResourceManager::getMDPMovie(const char* name, int index) {
  // A missing package ends the chain here with null; getMDPFrames passes that null on in the same
  // way.
  MDPPacket* packet = getMDPPacket(name);
  return packet ? packet->getPackage(index) : nullptr;
}

engine::Array* QZResourceManager::getMDPFrames(const char* name, int index) {
  MDPFrameCache* cache = getMDPMovie(name, index);
  return cache ? cache->getFrames() : nullptr;
}

void QZResourceManager::clearMDP() {
  // Calls each package in turn; the map itself does not change, so the names stay usable.
  for (auto& e : m_mapMDPPackets) e.second->clear();
}

void QZResourceManager::clearMDPResource(const char* name) {
  if (MDPPacket* p = getMDPPacket(name)) p->clear();
}

void QZResourceManager::clearUnusedMDP() {
  for (auto& e : m_mapMDPPackets) e.second->clearUnused();
}

void QZResourceManager::clearUnusedMDPResource(const char* name) {
  if (MDPPacket* p = getMDPPacket(name)) p->clearUnused();
}

bool QZResourceManager::registerTextureResource(const char* name, const char* extension,
                                                int loadMode, const char* webSite) {
  // Tested before the name, so a null extension or site gives false even for a name already
  // registered.
  if (extension == nullptr || webSite == nullptr) return false;
  return addPacket(m_mapTexturePackets, name, [&] {
    return TexturePacket::create(name, loadMode > 0 ? emLoadAsync : emLoadSync, extension, webSite);
  });
}

bool QZResourceManager::unregisterTextureResource(const char* name) {
  return removePacket(m_mapTexturePackets, name);
}

TexturePacket* QZResourceManager::getTexturePacket(const char* name) const {
  return findPacket(m_mapTexturePackets, name);
}

QZSprite* QZResourceManager::getTextureCloneable(const char* name, unsigned int index,
                                                 const char* extension) {
  // An unknown name gives null; registration is not attempted on demand.
  TexturePacket* p = getTexturePacket(name);
  return p ? p->getTexture(index, extension) : nullptr;
}

QZSprite* QZResourceManager::getTextureCloneableByPath(const char* name, unsigned int index,
                                                       const char* path, const char* extension) {
  TexturePacket* p = getTexturePacket(name);
  return p ? p->getTextureByPath(index, path, extension) : nullptr;
}

void QZResourceManager::clearTexture() {
  for (auto& e : m_mapTexturePackets) e.second->clear();
}

void QZResourceManager::clearTextureResource(const char* name) {
  if (TexturePacket* p = getTexturePacket(name)) p->clear();
}

void QZResourceManager::clearUnusedTexture() {
  for (auto& e : m_mapTexturePackets) e.second->clearUnused();
}

void QZResourceManager::clearUnusedTextureResource(const char* name) {
  if (TexturePacket* p = getTexturePacket(name)) p->clearUnused();
}

void QZResourceManager::clearTextureByKey(const char* name, unsigned int index) {
  if (TexturePacket* p = getTexturePacket(name)) p->clearByIndex(index);
}
