/*
 * Builds a dropped item as a small node tree of icon, shadow and name label. The factory and the
 * long constructor share initDropItem, which makes the base node first, then the sprites, then the
 * label, and places the item last. The factory acts on the result, the constructor does not.
 */
#include "qzgame/world/MapDropItemPacket.h"

#include "common/base/QZSingleton.h"
#include "platform/render/LabelTTF.h"
#include "qzcore/core/qzResourceManager.h"
#include "qzcore/loader/QZSprite.h"

namespace {

engine::Sprite* itemImage(uint32_t dwImageId) {
  return QZSingleton<QZResourceManager>::get_instance().getTextureCloneable("item/item48",
                                                                            dwImageId, "");
}

}  // namespace

MapDropItemPacket* MapDropItemPacket::createDropItem(int nSceneId, uint32_t dwDropId, uint16_t x,
                                                     uint16_t y, const std::string& szName,
                                                     uint32_t dwImageId, DSLData* pItem) {
  (void)pItem;
  MapDropItemPacket* p = new MapDropItemPacket();
  if (!p->initDropItem(nSceneId, dwDropId, x, y, szName, dwImageId)) {
    // Gives up the reference that came with new, so a half-built item does not outlive the
    // failure.
    p->release();
    return nullptr;
  }
  p->autorelease();
  return p;
}

MapDropItemPacket::MapDropItemPacket()
    : m_dwDropId(0),
      m_dwPickupTime(0),
      m_nSceneId(0),
      m_pIcon(nullptr),
      m_pShadow(nullptr),
      m_pNameLabel(nullptr) {}

MapDropItemPacket::MapDropItemPacket(int nSceneId, uint32_t dwDropId, uint16_t x, uint16_t y,
                                     const std::string& szName, uint32_t dwImageId, DSLData* pItem)
    : MapDropItemPacket() {
  (void)pItem;
  initDropItem(nSceneId, dwDropId, x, y, szName, dwImageId);
}

bool MapDropItemPacket::initDropItem(int nSceneId, uint32_t dwDropId, uint16_t x, uint16_t y,
                                     const std::string& szName, uint32_t dwImageId) {
  if (!init()) return false;
  m_dwDropId = dwDropId;
  m_nSceneId = nSceneId;
  m_dwPickupTime = 0;
  if (dwImageId != 0) {
    m_pIcon = itemImage(dwImageId);
    // The shadow is a second sprite of its own, because its colour, scale and skew must not touch
    // the icon.
    m_pShadow = m_pIcon ? itemImage(dwImageId) : nullptr;
    if (m_pIcon != nullptr) {
      m_pIcon->setScale(0.5f);
      // Order 5 puts the icon in front of the shadow and the label, both at 0.
      addChild(m_pIcon, 5);
    }
    if (m_pShadow != nullptr) {
      m_pShadow->setColor(engine::Color3B(0, 0, 0));
      m_pShadow->setScaleX(0.5f);
      m_pShadow->setScaleY(0.3f);
      m_pShadow->setOpacity(128);
      m_pShadow->setSkewX(40);
      addChild(m_pShadow, 0);
    }
  }
  m_pNameLabel = engine::LabelTTF::create();
  // Missing sprites are tolerated above, but a missing label counts as failure and makes the
  // factory return null.
  if (m_pNameLabel == nullptr) return false;
  m_pNameLabel->setFontSize(14);
  m_pNameLabel->setColor(engine::Color3B(0, 255, 0));
  m_pNameLabel->setString(szName.c_str());
  addChild(m_pNameLabel, 0);
  setCurrentXY(x, y);
  return true;
}
