/*
 * Builds a map item as a node with one animation child, fetched by kind through the resource
 * manager. The factory and the long constructor both go through initMapItem; the factory turns a
 * failure into null. Afterwards onTick hands the world time on to the animation.
 */
#include "qzgame/world/MapItemObject.h"

#include "common/base/QZSingleton.h"
#include "qzcore/core/qzResourceManager.h"
#include "qzcore/mdp/qzMDPAnimation.h"

MapSpecialObject* MapSpecialObject::createMapItem(uint64_t qwId, uint16_t x, uint16_t y,
                                                  int nKind) {
  MapSpecialObject* p = new MapSpecialObject();
  if (!p->initMapItem(qwId, x, y, nKind)) {
    p->release();
    return nullptr;
  }
  p->autorelease();
  return p;
}

MapSpecialObject::MapSpecialObject() : m_qwId(0), m_pAnimation(nullptr), m_bDisappeared(false) {}

MapSpecialObject::MapSpecialObject(uint64_t qwId, uint16_t x, uint16_t y, int nKind)
    : MapSpecialObject() {
  initMapItem(qwId, x, y, nKind);
}

MapSpecialObject::~MapSpecialObject() {
  if (m_pAnimation != nullptr) m_pAnimation->removeFromParentAndCleanup(true);
}

bool MapSpecialObject::initMapItem(uint64_t qwId, uint16_t x, uint16_t y, int nKind) {
  if (!init()) return false;
  m_qwId = qwId;
  m_bDisappeared = false;
  MDPFrameCache* pCache =
      QZSingleton<QZResourceManager>::get_instance().getMDPMovie("otherentity", nKind);
  m_pAnimation = MDPAnimation::createWithMDPPacket(pCache, true);
  // Leaves m_pAnimation null, which the destructor and onTick therefore check for.
  if (m_pAnimation == nullptr) return false;
  addChild(m_pAnimation);
  if (nKind == 1) m_pAnimation->setOpacity(180);
  setCurrentXY(x, y);
  return true;
}

void MapSpecialObject::onTick(uint32_t nNow) {
  // A default-constructed item, or one whose init failed, has no animation and ignores ticks.
  if (m_pAnimation != nullptr) m_pAnimation->tick(nNow);
}
