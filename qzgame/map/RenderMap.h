#pragma once
// The map display: draws the loaded map around a view cell. Under a layer
// root sit, in drawing order, the minimap stretched under the whole map,
// the ground layer with the ground-tile images of the tile blocks near the
// view (from the tile loader, dropped again when the view moves away), and
// the under, object and above layers of map objects. The root is placed so
// the view cell sits in the middle of the display, clamped at the map's
// edges.
//
// Before a map is loaded the cell size is 0 and the scale may be anything a
// caller set: no conversion here divides by a zero cell size or scale.
#include <cstdint>

#include "platform/engine/Geometry.h"
#include "qzgame/map/BaseMap.h"

namespace engine {
class Array;
class Node;
class Sprite;
class Texture2D;
}  // namespace engine
class MapDisplayObject;
class QZMapResLoader;

class RenderMap : public BaseMap {
 public:
  RenderMap();
  ~RenderMap() override;

  // Also drops every shown ground tile and the loader's tile images.
  void clearMapData() override;
  virtual void onSetCurrentPosition(int x, int y);

  void setDisplayContainer(engine::Node* pNode);
  engine::Node* getDisplayContainer() const { return m_pDisplayContainer; }
  engine::Sprite* getMapLayerRoot() const { return m_pMapLayerRoot; }
  QZMapResLoader* getResourceLoader() const { return m_resLoader; }
  void setResourceLoader(QZMapResLoader* pLoader);
  engine::Point convertToNodeSpace(const engine::Point& pt) const;

  // Keeps the texture and stretches it from the map's bottom-left corner
  // over the whole map.
  void setMinimapTexture(engine::Texture2D* pTexture);
  engine::Sprite* getMinimapSprite() const { return m_pMinimap; }
  engine::Texture2D* getMinimapTexture() const { return m_pMinimapTexture; }

  float getScale() const;
  // Scales of 0 or less are refused with a log line.
  void setScale(float fScale);

  void setCurrentPosition(int x, int y) { onSetCurrentPosition(x, y); }
  int getCurrentX() const { return m_nCurrentX; }
  int getCurrentY() const { return m_nCurrentY; }
  int getShownX() const { return m_nShownX; }
  int getShownY() const { return m_nShownY; }

  void setDisplaySize(int nWidth, int nHeight);
  int getDisplayWidth() const { return m_nDisplayWidth; }
  int getDisplayHeight() const { return m_nDisplayHeight; }
  int getDisplayHalfOffsetX() const { return m_nDisplayHalfOffsetX; }
  int getDisplayHalfOffsetY() const { return m_nDisplayHalfOffsetY; }
  int getViewHalfWidth() const { return m_nViewHalfWidth; }
  int getViewHalfHeight() const { return m_nViewHalfHeight; }
  int getLayersOffsetX() const { return m_nLayersOffsetX; }
  int getLayersOffsetY() const { return m_nLayersOffsetY; }
  void setLayersOffset(int x, int y) {
    m_nLayersOffsetX = x;
    m_nLayersOffsetY = y;
  }
  const engine::Point& getLastLayerPosition() const { return m_ptLastLayerPos; }

  // dx, dy in map pixels.
  void setDisplayOffsetFromCenter(double dx, double dy);
  void forceUpdateDisplayOffset() { updateLayersPosition(); }
  // The cell under a screen point, clamped into the grid; its y counts rows
  // from the map's bottom edge.
  engine::Point screenToCoord(float x, float y) const;

  // The cells whose tiles are laid out for view cell (x, y), both corners
  // included, the top-left corner block aligned.
  void calcMapContentRange(int x, int y, int& x0, int& y0, int& x1, int& y1) const;

  void addObject(MapDisplayObject* pObject);
  void removeObject(engine::Node* pNode);
  engine::Array* getObjectChildren() const;
  void addUnderObject(engine::Node* pNode);
  void removeUnderObject(engine::Node* pNode);
  void addAboveObject(engine::Node* pNode);
  void removeAboveObject(engine::Node* pNode);
  int getGoundDisplayObjectCount() const;
  int getUnderDisplayObjectCount() const;
  int getObjectDisplayObjectCount() const;
  int getAaboveDisplayObjectCount() const;
  engine::Sprite* getGroundLayer() const { return m_pGroundLayer; }

  // Lays out the tiles around (x, y), places the layers for it and makes it
  // the shown cell.
  void showMapContent(int x, int y);
  void updateMapContent() { showMapContent(m_nShownX, m_nShownY); }
  void setLayersPosition(float px, float py);
  void updateLayersPosition() { setLayersPosition(m_ptLastLayerPos.x, m_ptLastLayerPos.y); }

 protected:
  void RebuildDisplayArea(int x, int y);
  void removeOutOfDisplaySizeImages(int x, int y);
  void ReDistributeMapLayers(int x, int y);
  // The root's scale, or 1 when it is not a usable divisor.
  float safeScale() const;

  engine::Node* m_pDisplayContainer;
  engine::Sprite* m_pMapLayerRoot;
  QZMapResLoader* m_resLoader;
  engine::Sprite* m_pGroundLayer;
  engine::Sprite* m_pUnderLayer;
  engine::Sprite* m_pObjectLayer;
  engine::Sprite* m_pAboveLayer;
  engine::Sprite* m_pMinimap;
  engine::Texture2D* m_pMinimapTexture;
  float m_fMinimapPixelsPerCellX;
  float m_fMinimapPixelsPerCellY;
  engine::Point m_ptLastLayerPos;
  int m_nDisplayWidth;
  int m_nDisplayHeight;
  int m_nDisplayHalfOffsetX;
  int m_nDisplayHalfOffsetY;
  int m_nLayersOffsetX;
  int m_nLayersOffsetY;
  int m_nCurrentX;
  int m_nCurrentY;
  int m_nViewHalfWidth;
  int m_nViewHalfHeight;
  int m_nShownX;
  int m_nShownY;
  bool m_bNoLoaderLogged = false;
};
