/*
 * Draws a sprite frame at a chosen size by cutting it into three rows of three parts: the corners
 * keep their size while the edges and the centre stretch. buildParts cuts the frame by the cap
 * insets and puts the parts into a batch node; layout then places and scales them for the
 * preferred size. A rebuild must therefore be followed by setPreferredSize, as init and
 * setCapInsets do. Colour, opacity and gray are kept here so that rebuilt parts start with them.
 */
#include "platform/render/Scale9Sprite.h"

#include <algorithm>

#include "platform/render/RenderLog.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteBatchNode.h"
#include "platform/render/SpriteFrame.h"
#include "platform/render/SpriteFrameCache.h"
#include "platform/render/Texture2D.h"

namespace engine {

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
  Scale9Sprite* sprite = new Scale9Sprite();
  if (!sprite->initWithSpriteFrame(frame, capInsets)) {
    sprite->release();
    return nullptr;
  }
  sprite->autorelease();
  return sprite;
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame) {
  return createWithSpriteFrame(frame, Rect(0, 0, 0, 0));
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const char* name, const Rect& capInsets) {
  SpriteFrame* frame = SpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name);
  if (!frame) return nullptr;
  return createWithSpriteFrame(frame, capInsets);
}

Scale9Sprite::Scale9Sprite()
    : m_pFrame(nullptr),
      m_pBatch(nullptr),
      m_pParts{},
      m_sColor(255, 255, 255),
      m_nOpacity(255),
      m_bOpacityModifyRGB(false),
      m_bGray(false) {}

Scale9Sprite::~Scale9Sprite() {
  dropParts();
  if (m_pFrame) m_pFrame->release();
}

// Gives back the reference each part has from new and the batch's from retain. The cleared
// pointers tell layout that there is nothing to place and let this run twice.
void Scale9Sprite::dropParts() {
  for (Sprite*& part : m_pParts) {
    if (part) part->release();
    part = nullptr;
  }
  if (m_pBatch) {
    m_pBatch->removeFromParentAndCleanup(true);
    m_pBatch->release();
    m_pBatch = nullptr;
  }
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
  if (!frame || !frame->getTexture()) {
    renderLog(" ... Scale9Sprite: no frame");
    return false;
  }
  // Retained before the old frame is released, since both may be the same object.
  frame->retain();
  if (m_pFrame) m_pFrame->release();
  m_pFrame = frame;
  m_obCapInsets = capInsets;
  m_obOriginalSize = frame->getRect().size;
  setAnchorPoint(Point(0.5f, 0.5f));
  buildParts();
  setPreferredSize(m_obOriginalSize);
  return true;
}

void Scale9Sprite::setCapInsets(const Rect& capInsets) {
  m_obCapInsets = capInsets;
  if (!m_pFrame) return;
  Size preferred = m_obPreferredSize;
  buildParts();
  setPreferredSize(preferred);
}

void Scale9Sprite::buildParts() {
  dropParts();
  const Rect& rect = m_pFrame->getRect();
  float w = rect.size.width, h = rect.size.height;
  Rect centre = m_obCapInsets;
  // An empty centre on either axis means thirds on both: a 30 x 60 frame gets a 10 x 20 centre at
  // (10, 20).
  if (centre.size.width <= 0 || centre.size.height <= 0)
    centre = Rect(w / 3.0f, h / 3.0f, w / 3.0f, h / 3.0f);
  // Keep the centre inside the frame.
  centre.origin.x = std::min(std::max(0.0f, centre.origin.x), w);
  centre.origin.y = std::min(std::max(0.0f, centre.origin.y), h);
  // The origin is clamped first, so this cannot go negative: with w = 30, origin 25 and width 10,
  // the centre becomes 5 wide and the right column 0.
  centre.size.width = std::min(centre.size.width, w - centre.origin.x);
  centre.size.height = std::min(centre.size.height, h - centre.origin.y);
  m_obCentre = centre;
  // Starts and sizes of the columns, then of the rows. With w = 30 and a centre 12 wide at 10,
  // columns start at 0, 10, 22 and measure 10, 12, 8.
  const float xs[3] = {0, centre.origin.x, centre.origin.x + centre.size.width};
  const float ws[3] = {centre.origin.x, centre.size.width, w - centre.origin.x - centre.size.width};
  const float ys[3] = {0, centre.origin.y, centre.origin.y + centre.size.height};
  const float hs[3] = {centre.origin.y, centre.size.height,
                       h - centre.origin.y - centre.size.height};

  m_pBatch = SpriteBatchNode::createWithTexture(m_pFrame->getTexture(), 9);
  if (!m_pBatch) return;
  m_pBatch->retain();
  m_pBatch->setGray(m_bGray);
  addChild(m_pBatch);
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      // Parts in frame space (y from the top), then in the texture.
      float sx = xs[col], sy = ys[row], sw = ws[col], sh = hs[row];
      Rect textureRect;
      if (m_pFrame->isRotated()) {
        // In a rotated frame, x runs down the texture and y from right to left. With h = 60, a top
        // row 20 high starts 40 right of the rectangle's origin. Width and height stay those of
        // the unrotated part.
        textureRect = Rect(rect.origin.x + (h - sy - sh), rect.origin.y + sx, sw, sh);
      } else {
        textureRect = Rect(rect.origin.x + sx, rect.origin.y + sy, sw, sh);
      }
      Sprite* part = new Sprite();
      part->initWithTexture(m_pFrame->getTexture(), textureRect, m_pFrame->isRotated());
      // layout gives positions as bottom-left corners.
      part->setAnchorPoint(Point(0, 0));
      part->setColor(m_sColor);
      part->setOpacity(m_nOpacity);
      m_pBatch->addChild(part);
      m_pParts[row * 3 + col] = part;
    }
  }
}

void Scale9Sprite::setContentSize(const Size& size) {
  setPreferredSize(size);
}

void Scale9Sprite::setPreferredSize(const Size& size) {
  m_obPreferredSize = size;
  // Called on Node by name: the override here would call setPreferredSize again without end.
  Node::setContentSize(size);
  layout();
}

void Scale9Sprite::layout() {
  if (!m_pParts[4]) return;
  float left = m_pParts[0]->getContentSize().width, right = m_pParts[2]->getContentSize().width;
  float top = m_pParts[0]->getContentSize().height, bottom = m_pParts[6]->getContentSize().height;
  float cw = m_pParts[4]->getContentSize().width, ch = m_pParts[4]->getContentSize().height;
  float W = m_obPreferredSize.width, H = m_obPreferredSize.height;
  // For W = 100, caps of 10 and 8 and a centre 12 wide, sx is 82 / 12, about 6.83. When the caps
  // alone exceed W, the scale stops at 0 instead of mirroring the centre, and the caps reach past
  // the preferred size.
  float sx = cw > 0 ? std::max(0.0f, (W - left - right) / cw) : 0.0f;
  float sy = ch > 0 ? std::max(0.0f, (H - top - bottom) / ch) : 0.0f;
  float midW = cw * sx, midH = ch * sy;
  const float x[3] = {0, left, left + midW};
  // Node y grows upwards, so the frame's top row sits highest: bottom = 20 and midH = 50 give 70,
  // 20, 0.
  const float y[3] = {bottom + midH, bottom, 0};  // rows from the top
  const float scaleX[3] = {1, sx, 1};
  const float scaleY[3] = {1, sy, 1};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      Sprite* part = m_pParts[row * 3 + col];
      part->setPosition(Point(x[col], y[row]));
      part->setScaleX(scaleX[col]);
      part->setScaleY(scaleY[row]);
    }
}

void Scale9Sprite::setColor(const Color3B& color) {
  m_sColor = color;
  for (Sprite* part : m_pParts)
    if (part) part->setColor(color);
}

void Scale9Sprite::setOpacity(uint8_t opacity) {
  m_nOpacity = opacity;
  for (Sprite* part : m_pParts)
    if (part) part->setOpacity(opacity);
}

void Scale9Sprite::setOpacityModifyRGB(bool modify) {
  m_bOpacityModifyRGB = modify;
  for (Sprite* part : m_pParts)
    if (part) part->setOpacityModifyRGB(modify);
}

void Scale9Sprite::setGray(bool gray) {
  for (Sprite* part : m_pParts)
    if (!part) return;
  if (!m_pBatch) return;
  m_pBatch->setGray(gray);
  // Stored only when the parts and the batch exist; buildParts hands it to the next batch.
  m_bGray = gray;
}

}  // namespace engine
