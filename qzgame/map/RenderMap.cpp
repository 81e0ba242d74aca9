/*
 * Keeps the visible part of a scene map on screen: it loads ground tiles around the current cell,
 * drops those out of range and shifts a root sprite with five child layers. A change of cell
 * passes through onSetCurrentPosition to showMapContent, which first exchanges the tiles and then
 * places the root. One range calculation serves both loading and dropping, so the two agree on
 * which tiles belong to the view. A shown tile is referenced by its cell as well as by the ground
 * layer, and both must let go of it. Map rows count from the top while pixel y grows upward, hence
 * the many terms with map height minus y.
 */
#include "qzgame/map/RenderMap.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "common/log/QZLog.h"
#include "platform/engine/Array.h"
#include "platform/engine/Director.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"
#include "qzcore/loader/QZMapResLoader.h"
#include "qzcore/loader/QZSprite.h"
#include "qzgame/map/MapDisplayObject.h"

namespace {

QZLog& log() {
  return QZSingleton<QZLog>::get_instance();
}

// No reference is taken here: the layer belongs to the root and goes when the root's children are
// removed.
engine::Sprite* newLayer(engine::Sprite* pRoot) {
  engine::Sprite* p = engine::Sprite::create();
  pRoot->addChild(p);
  return p;
}

int childCount(const engine::Node* p) {
  return p != nullptr ? int(p->getChildrenCount()) : 0;
}

}  // namespace

RenderMap::RenderMap()
    : m_pDisplayContainer(nullptr),
      m_pMapLayerRoot(engine::Sprite::create()),
      m_resLoader(nullptr),
      m_pGroundLayer(nullptr),
      m_pUnderLayer(nullptr),
      m_pObjectLayer(nullptr),
      m_pAboveLayer(nullptr),
      m_pMinimap(nullptr),
      m_pMinimapTexture(nullptr),
      m_fMinimapPixelsPerCellX(0),
      m_fMinimapPixelsPerCellY(0),
      m_nDisplayWidth(0),
      m_nDisplayHeight(0),
      m_nDisplayHalfOffsetX(0),
      m_nDisplayHalfOffsetY(0),
      m_nLayersOffsetX(0),
      m_nLayersOffsetY(0),
      m_nCurrentX(0),
      m_nCurrentY(0),
      m_nViewHalfWidth(0),
      m_nViewHalfHeight(0),
      m_nShownX(0),
      m_nShownY(0) {
  // The root's own reference keeps it and its layers alive while it has no parent, as between two
  // display containers.
  m_pMapLayerRoot->retain();
  // The order of these calls is the order of the root's children, from the minimap backdrop over
  // ground, under and object layers to the above layer. Changing it changes what covers what.
  m_pMinimap = newLayer(m_pMapLayerRoot);
  m_pMinimap->setAnchorPoint(engine::Point(0, 0));
  m_pGroundLayer = newLayer(m_pMapLayerRoot);
  m_pUnderLayer = newLayer(m_pMapLayerRoot);
  m_pObjectLayer = newLayer(m_pMapLayerRoot);
  m_pAboveLayer = newLayer(m_pMapLayerRoot);
}

RenderMap::~RenderMap() {
  // Must come first, because clearing still uses the ground layer and the loader that are given up
  // below.
  clearMapData();
  m_pMapLayerRoot->removeFromParentAndCleanup(true);
  m_pMapLayerRoot->removeAllChildrenWithCleanup(true);
  engine::safeRelease(m_pMapLayerRoot);
  engine::safeRelease(m_resLoader);
  engine::safeRelease(m_pMinimapTexture);
}

void RenderMap::clearMapData() {
  for (MapCell& c : m_vCells)
    if (c.bkImg != nullptr) {
      // Gives back the reference taken in ReDistributeMapLayers. This has to happen before the
      // base class clears its map data, while the cells still hold their pointers.
      c.bkImg->release();
      c.bkImg = nullptr;
    }
  BaseMap::clearMapData();
  m_bNoLoaderLogged = false;
  m_pGroundLayer->removeAllChildrenWithCleanup(true);
  // Cleared last, when neither the cells nor the ground layer use its tiles any more.
  if (m_resLoader != nullptr) m_resLoader->clear();
}

void RenderMap::setDisplayContainer(engine::Node* pNode) {
  if (m_pMapLayerRoot->getParent() != nullptr) m_pMapLayerRoot->removeFromParentAndCleanup(true);
  m_pDisplayContainer = pNode;
  if (pNode != nullptr) pNode->addChild(m_pMapLayerRoot);
}

void RenderMap::setResourceLoader(QZMapResLoader* pLoader) {
  // Retained before the old one is released, so passing the loader already in use does not destroy
  // it in between.
  if (pLoader != nullptr) pLoader->retain();
  engine::safeRelease(m_resLoader);
  m_resLoader = pLoader;
}

engine::Point RenderMap::convertToNodeSpace(const engine::Point& pt) const {
  return m_pMapLayerRoot->convertToNodeSpace(pt);
}

void RenderMap::setMinimapTexture(engine::Texture2D* pTexture) {
  if (pTexture != nullptr) pTexture->retain();
  engine::safeRelease(m_pMinimapTexture);
  m_pMinimapTexture = pTexture;
  if (pTexture == nullptr) return;
  engine::Size size = pTexture->getContentSize();
  // The scale needs the map size, so the map has to be loaded before its minimap is set. If a size
  // is missing, the texture is kept but the sprite stays as it was.
  if (m_nMapWidth <= 0 || m_nMapHeight <= 0 || size.width <= 0 || size.height <= 0) {
    log().error(" ... RenderMap::setMinimapTexture map %d x %d texture %d x %d", int(m_nMapWidth),
                int(m_nMapHeight), int(size.width), int(size.height));
    return;
  }
  // A texture 200 wide for 100 cells has 2 pixels per cell. With cells 60 wide the sprite is
  // scaled by 30 to 6000 pixels, the full width of the map.
  m_fMinimapPixelsPerCellX = size.width / m_nMapWidth;
  m_fMinimapPixelsPerCellY = size.height / m_nMapHeight;
  m_pMinimap->initWithTexture(pTexture);
  m_pMinimap->setAnchorPoint(engine::Point(0, 0));
  m_pMinimap->setScaleX(m_nCellWidth / m_fMinimapPixelsPerCellX);
  m_pMinimap->setScaleY(m_nCellHeight / m_fMinimapPixelsPerCellY);
}

float RenderMap::getScale() const {
  return m_pMapLayerRoot->getScale();
}

void RenderMap::setScale(float fScale) {
  // Written as a negation so that NaN is refused along with zero and negative values.
  if (!(fScale > 0) || std::isinf(fScale)) {
    log().error(" ... RenderMap::setScale refused scale %f", double(fScale));
    return;
  }
  m_pMapLayerRoot->setScale(fScale);
  // The range of tiles depends on the scale, so a new scale calls for a new range.
  updateMapContent();
}

// For the range calculation, which divides by the scale: a root scale of zero, infinity or NaN
// counts as 1 there.
float RenderMap::safeScale() const {
  float s = m_pMapLayerRoot->getScale();
  return s > 0 && !std::isinf(s) ? s : 1.0f;
}

void RenderMap::setDisplaySize(int nWidth, int nHeight) {
  int cw = m_nCellWidth, ch = m_nCellHeight;
  m_nDisplayWidth = nWidth;
  m_nDisplayHeight = nHeight;
  // Half the display less half a cell. A display 800 wide with cells of 60 gives 400 - 30 = 370,
  // and the half view below becomes 370 / 60 = 6 cells, plus 1 because 800 is no multiple of 60.
  // The cell size is read at this call, so a map with other cells needs the call again.
  m_nDisplayHalfOffsetX = nWidth / 2 - cw / 2;
  m_nDisplayHalfOffsetY = nHeight / 2 - ch / 2;
  m_nViewHalfWidth = cw > 0 ? m_nDisplayHalfOffsetX / cw + (nWidth % cw != 0 ? 1 : 0) : 0;
  m_nViewHalfHeight = ch > 0 ? m_nDisplayHalfOffsetY / ch + (nHeight % ch != 0 ? 1 : 0) : 0;
  // Subtracted only now, because the number of rows above is worked out from the offset without
  // it.
  m_nDisplayHalfOffsetY -= ch;
  updateMapContent();
}

// Gives the inclusive range of cells to cover with tiles around (x, y), widened by one tile block
// on each side so that blocks only partly in view are included.
void RenderMap::calcMapContentRange(int x, int y, int& x0, int& y0, int& x1, int& y1) const {
  int w = m_nMapWidth, h = m_nMapHeight;
  int bw = m_nTileHBlock > 0 ? m_nTileHBlock : 1;
  int bh = m_nTileVBlock > 0 ? m_nTileVBlock : 1;
  int vw = m_nViewHalfWidth, vh = m_nViewHalfHeight;
  // Near a border the view stops following the cell. With 100 columns and a half view of 7, x 3 is
  // treated as 7 and x 98 as 93, while 50 stays.
  int kx = x < vw ? vw : (w - x < vw ? w - vw : x);
  int ky = y < vh ? vh : (h - y < vh ? h - vh : y);
  float s = safeScale();
  x0 = truncToInt(float(kx) - float(vw) / s - float(bw));
  y0 = truncToInt(float(ky) - float(vh) / s - float(bh) + 1);
  x1 = truncToInt(float(kx) + float(vw) / s + float(bw));
  y1 = truncToInt(float(ky) + float(vh) / s + float(bh) + 1);
  if (x0 < 0) x0 = 0;
  if (y0 < 0) y0 = 0;
  // Tiles hang on the first cell of their block, so the range must start on a block corner: 39
  // with blocks of 4 becomes 36. The clamp to 0 comes first, since the remainder of a negative
  // number would be negative.
  x0 -= x0 % bw;
  y0 -= y0 % bh;
  if (x1 > w - 1) x1 = w - 1;
  if (y1 > h - 1) y1 = h - 1;
  if (x1 < 0) x1 = 0;
  if (y1 < 0) y1 = 0;
}

void RenderMap::ReDistributeMapLayers(int x, int y) {
  if (m_nMapWidth <= 0 || m_nMapHeight <= 0 || m_vCells.empty()) return;
  if (m_resLoader == nullptr) {
    // Once per map: a display without a loader is not asked for tiles.
    if (!m_bNoLoaderLogged)
      log().error(" ... RenderMap::ReDistributeMapLayers without a tile loader");
    m_bNoLoaderLogged = true;
    return;
  }
  int x0, y0, x1, y1;
  calcMapContentRange(x, y, x0, y0, x1, y1);
  int bw = m_nTileHBlock, bh = m_nTileVBlock;
  float cw = m_nCellWidth, ch = m_nCellHeight, h = m_nMapHeight;
  for (int by = y0; by <= y1; by += bh) {
    for (int bx = x0; bx <= x1; bx += bw) {
      size_t i = size_t(by) * size_t(m_nMapWidth) + size_t(bx);
      if (i >= m_vCells.size()) break;
      MapCell& cell = m_vCells[i];
      // Cells that already show their tile are skipped, so repeated calls load only what has newly
      // come into range.
      if (cell.bkImgIdx == -1 || cell.bkImg != nullptr) continue;
      QZSprite* img = m_resLoader->getTileImg(m_nMapFileID, cell.bkImgIdx);
      if (img == nullptr) {
        log().error(
            " ... RenderMap::ReDistributeMapLayers  m_resLoader->getTileImg(cell->bkImgIdx) == "
            "NULL");
        continue;
      }
      // This reference belongs to cell.bkImg and is released when the tile leaves the range or the
      // map is cleared.
      img->retain();
      // Anchored at the top left corner and placed on that corner of the cell. With 50 rows of
      // height 30, row 10 lies at y (50 - 10) * 30 = 1200.
      img->setAnchorPoint(engine::Point(0, 1));
      m_pGroundLayer->addChild(img);
      img->setPosition(engine::Point(bx * cw, (h - by) * ch));
      cell.bkImg = img;
    }
  }
}

void RenderMap::removeOutOfDisplaySizeImages(int x, int y) {
  engine::Array* children = m_pGroundLayer->getChildren();
  if (children == nullptr || children->count() == 0) return;
  int x0, y0, x1, y1;
  calcMapContentRange(x, y, x0, y0, x1, y1);
  float cw = m_nCellWidth, ch = m_nCellHeight, w = m_nMapWidth, h = m_nMapHeight;
  int left = truncToInt(cw * x0), top = truncToInt(ch * (h - y0));
  int right = truncToInt(cw * x1), bottom = truncToInt(ch * (h - y1));
  // Collected first and removed after the loop, because removal would change the list being
  // iterated.
  std::vector<engine::Node*> gone;
  bool bDropped = false;
  for (engine::Object* o : *children) {
    engine::Node* img = static_cast<engine::Node*>(o);
    const engine::Point& p = img->getPosition();
    if (!(p.x < left || p.y > top || p.x > right || p.y < bottom)) continue;
    gone.push_back(img);
    int64_t index = -1;
    // Reverses the placement to find the owning cell. On a map of 100 x 50 cells sized 60 x 30, a
    // tile at (480, 1140) gives (50 - 38) * 100 + 8 = 1208, that is row 12, column 8.
    if (cw > 0 && ch > 0) index = truncToInt((h - p.y / ch) * w + p.x / cw);
    MapCell* cell =
        index >= 0 && size_t(index) < m_vCells.size() ? &m_vCells[size_t(index)] : nullptr;
    if (cell != nullptr && cell->bkImg == img) {
      cell->bkImg->release();
      cell->bkImg = nullptr;
      bDropped = true;
    } else {
      log().error(" ... RenderMap::removeOutOfDisplaySizeImages cell->bkImg != img");
    }
  }
  for (engine::Node* img : gone) m_pGroundLayer->removeChild(img, true);
  // Runs after the removal, because until then the ground layer still uses the tiles.
  if (bDropped && m_resLoader != nullptr) m_resLoader->clearUnusedTile();
}

void RenderMap::RebuildDisplayArea(int x, int y) {
  // Dropping comes first, so the loader can give up old tiles before new ones are requested.
  removeOutOfDisplaySizeImages(x, y);
  ReDistributeMapLayers(x, y);
}

void RenderMap::showMapContent(int x, int y) {
  RebuildDisplayArea(x, y);
  // The y part is passed positive because setLayersPosition subtracts it. Cell (10, 20) on 50 rows
  // with cells of 60 x 30 gives (-600, 900).
  setLayersPosition(-x * float(m_nCellWidth), float(m_nMapHeight - y) * m_nCellHeight);
  m_nShownX = x;
  m_nShownY = y;
}

void RenderMap::onSetCurrentPosition(int x, int y) {
  // Without a map only the layers are placed, and the cell is not stored as current.
  if (m_nMapWidth == 0 && m_nMapHeight == 0) {
    setLayersPosition(-x * float(m_nCellWidth), float(m_nMapHeight - y) * m_nCellHeight);
    return;
  }
  if (x == m_nCurrentX && y == m_nCurrentY) return;
  // A cell outside the map is ignored and the last valid one stays current.
  if (x < 0 || y < 0 || x >= m_nMapWidth || y >= m_nMapHeight) return;
  m_nCurrentX = x;
  m_nCurrentY = y;
  showMapContent(x, y);
}

void RenderMap::setLayersPosition(float px, float py) {
  engine::Point origin = engine::Director::sharedDirector()->getVisibleOrigin();
  float s = m_pMapLayerRoot->getScale();
  float rx = s * px + m_nDisplayHalfOffsetX + origin.x;
  float ry = m_nDisplayHalfOffsetY - s * py + origin.y;
  // Keeps the map edge from coming inside the display. At scale 1 and origin 0, with a map 3000
  // and a display 800 wide, an rx of -2330 would leave only 670 pixels covered, so it becomes 800
  // - 3000 = -2200. The y axis follows the same pattern.
  if (origin.x < rx)
    rx = origin.x;
  else if (rx < 0 && m_nRealPixelWidth - origin.x - std::abs(truncToInt(rx)) < m_nDisplayWidth)
    rx = m_nDisplayWidth - m_nRealPixelWidth + origin.x;
  if (origin.y < ry)
    ry = origin.y;
  else if (ry < 0 && m_nRealPixelHeight - origin.y - std::abs(truncToInt(ry)) < m_nDisplayHeight)
    ry = m_nDisplayHeight - m_nRealPixelHeight + origin.y;
  // Remembers the requested point, not the position after the limits above.
  m_ptLastLayerPos = engine::Point(px, py);
  m_pMapLayerRoot->setPosition(engine::Point(m_nLayersOffsetX + rx, m_nLayersOffsetY + ry));
}

void RenderMap::setDisplayOffsetFromCenter(double dx, double dy) {
  if (m_nCellWidth > 0 && m_nCellHeight > 0)
    setCurrentPosition(truncToInt(dx / m_nCellWidth),
                       truncToInt(m_nMapHeight - dy / m_nCellHeight));
  // Comes after the cell change, which aligns the layers to a whole cell. For dx 630 and cells 60
  // wide the cell is 10, and this call adds the remaining 30 pixels.
  setLayersPosition(float(-dx), float(dy));
}

engine::Point RenderMap::screenToCoord(float x, float y) const {
  const engine::Point& root = m_pMapLayerRoot->getPosition();
  double s = m_pMapLayerRoot->getScale();
  int cx = 0, cy = 0;
  if (s > 0 && m_nCellWidth > 0 && m_nCellHeight > 0) {
    // Undoes the root's shift and then its scale before dividing by the cell size. A root at -600
    // with scale 2 turns screen x 120 into 360, which is cell 6 at a width of 60.
    cx = truncToInt(((x - double(root.x)) / s) / m_nCellWidth);
    cy = truncToInt(((y - double(root.y)) / s) / m_nCellHeight);
  }
  if (cx > m_nMapWidth - 1) cx = m_nMapWidth - 1;
  if (cy > m_nMapHeight - 1) cy = m_nMapHeight - 1;
  // The lower limit is applied last, so a map without cells, whose upper limit is -1, gives 0.
  if (cx < 0) cx = 0;
  if (cy < 0) cy = 0;
  return engine::Point(float(cx), float(cy));
}

// The depth index is taken from the cell at this moment. Later cell changes are sorted by the
// object itself through sortOnContainer.
void RenderMap::addObject(MapDisplayObject* pObject) {
  if (pObject != nullptr)
    m_pObjectLayer->addChild(pObject, pObject->calcDisplayIndex(m_pObjectLayer));
}

void RenderMap::removeObject(engine::Node* pNode) {
  if (pNode != nullptr) m_pObjectLayer->removeChild(pNode, true);
}

engine::Array* RenderMap::getObjectChildren() const {
  return m_pObjectLayer->getChildren();
}

// Added at depth 0 whatever the cell, unlike the object layer, which is sorted by depth index.
void RenderMap::addUnderObject(engine::Node* pNode) {
  if (pNode != nullptr) m_pUnderLayer->addChild(pNode, 0);
}

void RenderMap::removeUnderObject(engine::Node* pNode) {
  if (pNode != nullptr) m_pUnderLayer->removeChild(pNode, true);
}

void RenderMap::addAboveObject(engine::Node* pNode) {
  if (pNode != nullptr) m_pAboveLayer->addChild(pNode, 0);
}

void RenderMap::removeAboveObject(engine::Node* pNode) {
  if (pNode != nullptr) m_pAboveLayer->removeChild(pNode, true);
}

int RenderMap::getGoundDisplayObjectCount() const {
  return childCount(m_pGroundLayer);
}
int RenderMap::getUnderDisplayObjectCount() const {
  return childCount(m_pUnderLayer);
}
int RenderMap::getObjectDisplayObjectCount() const {
  return childCount(m_pObjectLayer);
}
int RenderMap::getAaboveDisplayObjectCount() const {
  return childCount(m_pAboveLayer);
}
