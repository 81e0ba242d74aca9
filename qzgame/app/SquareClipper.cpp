/*
 * Builds a node that cuts one sprite to a rectangle: init makes the clipping node that setSprite
 * later fills, so a sprite can be set only once create has succeeded.
 */
#include "qzgame/app/SquareClipper.h"

#include "platform/render/ClippingNode.h"
#include "platform/render/Sprite.h"
#include "qzgame/app/QZClipperSupport.h"
#include "qzgui/base/QZHeldNode.h"

SquareClipper* SquareClipper::create(float width, float height) {
  SquareClipper* node = new SquareClipper();
  if (!node->init(width, height)) {
    delete node;
    return nullptr;
  }
  node->autorelease();
  return node;
}

SquareClipper::~SquareClipper() {
  engine::safeRelease(m_pSprite);
  engine::safeRelease(m_pClipper);
}

bool SquareClipper::init(float width, float height) {
  // The corners run round the rectangle from the origin: 100 by 50 gives (0,0), (100,0), (100,50),
  // (0,50).
  QZGUI::holdNode(m_pClipper,
                  qzclip::addClipper(this, engine::Size(width, height),
                                     {engine::Point(0, 0), engine::Point(width, 0),
                                      engine::Point(width, height), engine::Point(0, height)}));
  return true;
}

void SquareClipper::setSprite(engine::Sprite* sprite) {
  qzclip::holdChild(m_pClipper, m_pSprite, sprite);
}

engine::Sprite* SquareClipper::getSprite() const {
  return static_cast<engine::Sprite*>(m_pSprite);
}
