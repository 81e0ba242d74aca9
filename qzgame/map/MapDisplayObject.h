#pragma once
// A sprite that stands on one cell of the scene map: drawn at the cell's
// pixel point and ordered in its container by the depth index
// y * map width + x + the two display offsets. The geometry is the scene
// map's (GameMap::shareInstance).
#include <cstdint>

#include "platform/render/Sprite.h"

namespace engine {
class Touch;
}

class MapDisplayObject : public engine::Sprite {
 public:
  MapDisplayObject();
  ~MapDisplayObject() override;

  // Records a new cell without moving the sprite (reorders it first when
  // the cell changes).
  virtual void setNewXY(int x, int y);
  virtual void GetPosition(int& x, int& y) const;
  virtual void onTick(uint32_t nNow);
  // Places the object on the cell: reorders, stores, moves the sprite.
  virtual void onSetCurrentXY(int x, int y);
  virtual bool onIsTouchSelf(engine::Touch* pTouch);
  virtual int getCurrentX() const { return m_nCurrentX; }
  virtual int getCurrentY() const { return m_nCurrentY; }

  void tick(uint32_t nNow) { onTick(nNow); }
  void setCurrentXY(int x, int y) { onSetCurrentXY(x, y); }
  bool isTouchSelf(engine::Touch* pTouch) { return onIsTouchSelf(pTouch); }

  // The depth index of the current cell; the container is not used.
  int calcDisplayIndex(engine::Node* pContainer) const;
  // Asks the parent (when there is one) to reorder the object to the depth
  // index of the new cell; the old cell is not used.
  void sortOnContainer(int nOldX, int nNewX, int nOldY, int nNewY);

  void setDisplayOffset1(int n) { m_nDisplayOffset1 = n; }
  void setDisplayOffset2(int n) { m_nDisplayOffset2 = n; }
  int getDisplayOffset1() const { return m_nDisplayOffset1; }
  int getDisplayOffset2() const { return m_nDisplayOffset2; }

  // y * width + x + offsets, kept inside the int range.
  static int depthIndex(int x, int y, int nOffset1, int nOffset2);

 protected:
  int m_nCurrentX;
  int m_nCurrentY;
  int m_nDisplayOffset1;
  int m_nDisplayOffset2;
};
