#pragma once
// A map item: a special entity of the server standing still on one cell,
// drawn by an animation of the "otherentity" package (kind = entry) that
// starts when its frames have loaded and runs on world time. The world
// registry keeps map items, ticks them every frame and removes those that
// report themselves disappeared; burning cells derive from it.
#include <cstdint>

#include "qzgame/map/MapDisplayObject.h"

class MDPAnimation;

class MapSpecialObject : public MapDisplayObject {
 public:
  // Autoreleased; null when the sprite or its animation cannot be made.
  static MapSpecialObject* createMapItem(uint64_t qwId, uint16_t x, uint16_t y, int nKind);
  MapSpecialObject();
  // Constructed and initialised as createMapItem does (not autoreleased);
  // an item whose animation cannot be made has none.
  MapSpecialObject(uint64_t qwId, uint16_t x, uint16_t y, int nKind);
  ~MapSpecialObject() override;

  // Advances the animation to world time nNow.
  void onTick(uint32_t nNow) override;
  bool isDisappeared() const { return m_bDisappeared; }
  uint64_t getId() const { return m_qwId; }
  void setId(uint64_t qwId) { m_qwId = qwId; }
  MDPAnimation* getAnimation() const { return m_pAnimation; }

 protected:
  bool initMapItem(uint64_t qwId, uint16_t x, uint16_t y, int nKind);

  uint64_t m_qwId;
  MDPAnimation* m_pAnimation;  // a child of the item
  bool m_bDisappeared;         // set by subclasses when the item is to go
};
