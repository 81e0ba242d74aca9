#include "qzgame/app/SquareClipper.h"

#include "platform/render/ClippingNode.h"
#include "qzgame/app/QZClipperSupport.h"

SquareClipper* SquareClipper::create(float width, float height) {
  SquareClipper* node = new SquareClipper();
  if (!node->init(width, height)) {
    delete node;
    return nullptr;
  }
  node->autorelease();
  return node;
}

SquareClipper::~SquareClipper() {}

bool SquareClipper::init(float width, float height) {
  m_pClipper = qzclip::addClipper(this, engine::Size(width, height),
                                  {engine::Point(0, 0), engine::Point(width, 0),
                                   engine::Point(width, height), engine::Point(0, height)});
  return true;
}

void SquareClipper::setSprite(engine::Sprite* sprite) {
  qzclip::swapSprite(m_pClipper, m_pSprite, sprite);
}
