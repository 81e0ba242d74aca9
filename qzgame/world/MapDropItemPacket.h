#pragma once
// An item lying on the ground after a drop: its icon (image package
// "item/item48", half size) over a slanted black shadow of the same image,
// and its name in green, all centred on the item's cell point. The world
// registry keeps dropped items and finds them by drop id; the pick-up time
// keeps an item the local player asked for out of its pick-up lookups for
// a while.
#include <cstdint>
#include <string>

#include "qzgame/map/MapDisplayObject.h"

class DSLData;
namespace engine {
class LabelTTF;
class Sprite;
}  // namespace engine

class MapDropItemPacket : public MapDisplayObject {
 public:
  // Autoreleased; null when the item cannot be made (callers check). An
  // image id of 0, or an image package that is not registered, shows the
  // name alone. The item record is not used.
  static MapDropItemPacket* createDropItem(int nSceneId, uint32_t dwDropId, uint16_t x, uint16_t y,
                                           const std::string& szName, uint32_t dwImageId,
                                           DSLData* pItem);
  MapDropItemPacket();
  // Constructed and initialised as createDropItem does (not autoreleased);
  // an item whose name label cannot be made shows what was made.
  MapDropItemPacket(int nSceneId, uint32_t dwDropId, uint16_t x, uint16_t y,
                    const std::string& szName, uint32_t dwImageId, DSLData* pItem);

  void setItemType(DSLData* pItem) { (void)pItem; }

  uint32_t getDropId() const { return m_dwDropId; }
  void setDropId(uint32_t dwId) { m_dwDropId = dwId; }
  uint32_t getPickupTime() const { return m_dwPickupTime; }
  void setPickupTime(uint32_t t) { m_dwPickupTime = t; }
  int getSceneId() const { return m_nSceneId; }
  engine::Sprite* getIcon() const { return m_pIcon; }
  engine::Sprite* getShadow() const { return m_pShadow; }
  engine::LabelTTF* getNameLabel() const { return m_pNameLabel; }
  // Flags the scripts keep on an item; nothing native reads them.
  bool isChecked() const { return m_bCheck; }
  void setChecked(bool b) { m_bCheck = b; }
  bool getOutOfDisplay() const { return m_bOutOfDisplay; }
  void setOutOfDisplay(bool b) { m_bOutOfDisplay = b; }

 private:
  bool initDropItem(int nSceneId, uint32_t dwDropId, uint16_t x, uint16_t y,
                    const std::string& szName, uint32_t dwImageId);

  uint32_t m_dwDropId;
  uint32_t m_dwPickupTime;  // world time of the last pick-up request; 0 none
  int m_nSceneId;
  engine::Sprite* m_pIcon;  // children of the item, may be absent
  engine::Sprite* m_pShadow;
  engine::LabelTTF* m_pNameLabel;
  bool m_bCheck = false;
  bool m_bOutOfDisplay = false;
};
