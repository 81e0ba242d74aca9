/*
 * Builds two stacked copies of one picture and hit-tests a growing list of rectangles over them.
 * init puts the grey copy below a clipper that lets the coloured copy through only where the
 * stencil has been painted. setHighlightRect feeds both sides: the list that touches are looked up
 * in, and the stencil. touchBegan stores the index it finds in that list, and touchEnded compares
 * a second lookup with it before calling the target.
 */
#include "qzgui/panel/QZMapLayer.h"

#include "platform/render/ClippingNode.h"
#include "platform/render/DrawNode.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteFrame.h"
#include "qzcore/loader/QZUISpriteFrameCache.h"
#include "qzgui/base/QZGraySprite.h"
#include "qzgui/base/QZHeldNode.h"

namespace QZGUI {

QZMapLayer* QZMapLayer::create(const char* pictureName) {
  QZMapLayer* layer = new QZMapLayer();
  if (!layer->init(pictureName)) {
    delete layer;
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

QZMapLayer::QZMapLayer()
    : m_nSelectedIndex(-1), m_pGrayPicture(nullptr), m_pClipper(nullptr), m_pStencil(nullptr) {}

QZMapLayer::~QZMapLayer() {
  engine::safeRelease(m_pStencil);
}

bool QZMapLayer::init(const char* pictureName) {
  if (!QZWidget::init()) return false;
  // Leaves before the clipper is built and touch is enabled, so m_pStencil stays null and
  // setHighlightRect then only records rectangles.
  if (pictureName == nullptr) return true;
  engine::SpriteFrame* frame = QZUISpriteFrameCache::getInstance()->spriteFrameByName(pictureName);
  if (frame == nullptr) return false;
  QZGraySprite* gray = QZGraySprite::create(pictureName);
  engine::Sprite* coloured = engine::Sprite::createWithSpriteFrame(frame);
  // Both pictures are checked before either is added, so a failure here leaves neither attached.
  if (gray == nullptr || coloured == nullptr) return false;
  m_sPictureName = pictureName;

  gray->setAnchorPoint(engine::Point(0, 0));
  addChild(gray);
  m_pGrayPicture = gray;

  engine::DrawNode* stencil = engine::DrawNode::create();
  engine::ClippingNode* clipper = engine::ClippingNode::create(stencil);
  clipper->setContentSize(gray->getContentSize());
  clipper->setAnchorPoint(engine::Point(0, 0));
  addChild(clipper);  // after the grey picture: drawn above it
  m_pClipper = clipper;
  holdNode(m_pStencil, stencil);
  coloured->setAnchorPoint(engine::Point(0, 0));
  clipper->addChild(coloured);

  setTouchEnabled(true);
  setContentSize(gray->getContentSize());
  return true;
}

// Adds a rectangle rather than replacing one: earlier ones stay lit and keep their indexes.
void QZMapLayer::setHighlightRect(const engine::Rect& rect) {
  m_vHighlightRects.push_back(rect);
  if (m_pStencil == nullptr) return;
  const float x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
  // The corners run round the rectangle: origin (10, 20) with size 30 by 40 gives (10, 20), (40,
  // 20), (40, 60), (10, 60).
  const engine::Point corners[4] = {engine::Point(x, y), engine::Point(x + w, y),
                                    engine::Point(x + w, y + h), engine::Point(x, y + h)};
  const engine::Color4F white(1, 1, 1, 1);
  m_pStencil->drawPolygon(corners, 4, white, 0, white);
}

// Where rectangles overlap the lower index wins: with x ranges 0 to 50 and 40 to 90 on the same
// row, a touch at x 45 gives 0.
int QZMapLayer::getTouchRectIndex(engine::Touch* touch) {
  engine::Point p = convertTouchToNodeSpace(touch);
  for (size_t i = 0; i < m_vHighlightRects.size(); ++i)
    if (m_vHighlightRects[i].containsPoint(p)) return static_cast<int>(i);
  return -1;
}

bool QZMapLayer::touchBegan(engine::Touch* touch, engine::Event*) {
  // A hidden or disabled map layer left in the scene must not eat taps.
  if (!isMoveTouch(touch)) return false;
  int index = getTouchRectIndex(touch);
  if (index < 0) return false;
  m_nSelectedIndex = index;
  return true;
}

// Dragging changes nothing: a finger may leave the rectangle and come back, since only the release
// point is compared.
void QZMapLayer::touchMoved(engine::Touch*, engine::Event*) {}

// Relies on a claimed touchBegan, which leaves an index of 0 or more; a release outside every
// rectangle gives -1 and so cannot match.
void QZMapLayer::touchEnded(engine::Touch* touch, engine::Event*) {
  if (getTouchRectIndex(touch) == m_nSelectedIndex) invokeTarget(this);
}

void QZMapLayer::touchCancelled(engine::Touch*, engine::Event*) {}

}  // namespace QZGUI
