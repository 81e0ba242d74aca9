#include "qzcore/core/qzResourceManager.h"

#include <cassert>

#include "qzcore/loader/MDPPacket.h"
#include "qzcore/loader/TexturePacket.h"

QZResourceManager theQZResourceManager;

QZResourceManager::~QZResourceManager()
{
    // At exit the engine may already be gone: the packages are left to the
    // process; release() is the orderly way out.
}

void QZResourceManager::initial(const char* webSite)
{
    if (webSite != nullptr)
        MDPPacket::setWebSite(webSite);
}

void QZResourceManager::release()
{
    for (auto& e : m_mapMDPPackets)
        e.second->release();
    m_mapMDPPackets.clear();
    for (auto& e : m_mapTexturePackets)
        e.second->release();
    m_mapTexturePackets.clear();
}

bool QZResourceManager::registerMDPResource(const char* name, int packetMode, int loadMode)
{
    if (name == nullptr)
        return false;
    if (m_mapMDPPackets.count(name) != 0)
        return true;
    MDPPacket* packet = MDPPacket::create(name, packetMode > 0 ? MDPPacket::PACKET_MPK : MDPPacket::PACKET_MDP,
                                          loadMode > 0 ? emLoadAsync : emLoadSync);
    assert(packet && "pPacket");
    if (packet == nullptr)
        return false;
    packet->retain();
    m_mapMDPPackets[name] = packet;
    return true;
}

bool QZResourceManager::unregisterMDPResource(const char* name)
{
    auto it = name ? m_mapMDPPackets.find(name) : m_mapMDPPackets.end();
    if (it == m_mapMDPPackets.end())
        return false;
    it->second->release();
    m_mapMDPPackets.erase(it);
    return true;
}

MDPPacket* QZResourceManager::getMDPPacket(const char* name) const
{
    auto it = name ? m_mapMDPPackets.find(name) : m_mapMDPPackets.end();
    return it == m_mapMDPPackets.end() ? nullptr : it->second;
}

MDPFrameCache* QZResourceManager::getMDPMovie(const char* name, int index)
{
    MDPPacket* packet = getMDPPacket(name);
    return packet ? packet->getPackage(index) : nullptr;
}

engine::Array* QZResourceManager::getMDPFrames(const char* name, int index)
{
    MDPFrameCache* cache = getMDPMovie(name, index);
    return cache ? cache->getFrames() : nullptr;
}

void QZResourceManager::clearMDP()
{
    for (auto& e : m_mapMDPPackets)
        e.second->clear();
}

void QZResourceManager::clearMDPResource(const char* name)
{
    if (MDPPacket* p = getMDPPacket(name))
        p->clear();
}

void QZResourceManager::clearUnusedMDP()
{
    for (auto& e : m_mapMDPPackets)
        e.second->clearUnused();
}

void QZResourceManager::clearUnusedMDPResource(const char* name)
{
    if (MDPPacket* p = getMDPPacket(name))
        p->clearUnused();
}

bool QZResourceManager::registerTextureResource(const char* name, const char* extension, int loadMode,
                                                const char* webSite)
{
    if (name == nullptr || extension == nullptr || webSite == nullptr)
        return false;
    if (m_mapTexturePackets.count(name) != 0)
        return true;
    TexturePacket* packet = TexturePacket::create(name, loadMode > 0 ? emLoadAsync : emLoadSync, extension, webSite);
    assert(packet && "pPacket");
    if (packet == nullptr)
        return false;
    packet->retain();
    m_mapTexturePackets[name] = packet;
    return true;
}

bool QZResourceManager::unregisterTextureResource(const char* name)
{
    auto it = name ? m_mapTexturePackets.find(name) : m_mapTexturePackets.end();
    if (it == m_mapTexturePackets.end())
        return false;
    it->second->release();
    m_mapTexturePackets.erase(it);
    return true;
}

TexturePacket* QZResourceManager::getTexturePacket(const char* name) const
{
    auto it = name ? m_mapTexturePackets.find(name) : m_mapTexturePackets.end();
    return it == m_mapTexturePackets.end() ? nullptr : it->second;
}

QZSprite* QZResourceManager::getTextureCloneable(const char* name, unsigned int index, const char* extension)
{
    TexturePacket* p = getTexturePacket(name);
    return p ? p->getTexture(index, extension) : nullptr;
}

QZSprite* QZResourceManager::getTextureCloneableByPath(const char* name, unsigned int index, const char* path,
                                                       const char* extension)
{
    TexturePacket* p = getTexturePacket(name);
    return p ? p->getTextureByPath(index, path, extension) : nullptr;
}

void QZResourceManager::clearTexture()
{
    for (auto& e : m_mapTexturePackets)
        e.second->clear();
}

void QZResourceManager::clearTextureResource(const char* name)
{
    if (TexturePacket* p = getTexturePacket(name))
        p->clear();
}

void QZResourceManager::clearUnusedTexture()
{
    for (auto& e : m_mapTexturePackets)
        e.second->clearUnused();
}

void QZResourceManager::clearUnusedTextureResource(const char* name)
{
    if (TexturePacket* p = getTexturePacket(name))
        p->clearUnused();
}

void QZResourceManager::clearTextureByKey(const char* name, unsigned int index)
{
    if (TexturePacket* p = getTexturePacket(name))
        p->clearByIndex(index);
}
