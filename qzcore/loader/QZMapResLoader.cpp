/*
 * Serves map tiles as sprites from the .jpg pictures of one TexturePacket, which it retains for
 * its own lifetime.
 */
#include "qzcore/loader/QZMapResLoader.h"

#include <cassert>

#include "qzcore/loader/TexturePacket.h"

QZMapResLoader::QZMapResLoader(const char* name, emLoadMode mode)
    : m_strName(name ? name : ""), m_pTileCache(TexturePacket::create("map", mode, ".jpg", "")) {
  assert(m_pTileCache && "m_pTileCache");
  if (m_pTileCache != nullptr) m_pTileCache->retain();
}

QZMapResLoader::~QZMapResLoader() {
  engine::safeRelease(m_pTileCache);
}

QZSprite* QZMapResLoader::getTileImg(int imageSet, int imageIndex) {
  if (m_pTileCache == nullptr) return nullptr;
  // Set 3, image 42 becomes 300042; an image index of 100000 or more would run into the next set.
  return m_pTileCache->getTexture(unsigned(imageSet * 100000 + imageIndex), "");
}

void QZMapResLoader::clear() {
  if (m_pTileCache) m_pTileCache->clear();
}

void QZMapResLoader::clearUnusedImg() {
  if (m_pTileCache) m_pTileCache->clearUnused();
}

void QZMapResLoader::clearUnusedTile() {
  clearUnusedImg();
}

void QZMapResLoader::removeTileImg(int index) {
  // The index is the combined number built in getTileImg, and 0 is ignored.
  if (index != 0 && m_pTileCache) m_pTileCache->clearByIndex(unsigned(index));
}
