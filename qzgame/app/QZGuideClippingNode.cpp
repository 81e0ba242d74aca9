/*
 * Shows a coloured layer through an inverted stencil, so the colour appears everywhere except
 * where the stencil has been drawn. initClipper builds the nodes once; after that setVisRect only
 * redraws and moves the stencil.
 */
#include "qzgame/app/QZGuideClippingNode.h"

#include "platform/render/ClippingNode.h"
#include "platform/render/DrawNode.h"
#include "platform/render/LayerColor.h"
#include "qzgui/base/QZHeldNode.h"

QZGuideClippingNode* QZGuideClippingNode::create(const engine::Color4B& color) {
  QZGuideClippingNode* node = new QZGuideClippingNode();
  if (!node->initClipper(color)) {
    delete node;
    return nullptr;
  }
  node->autorelease();
  return node;
}

QZGuideClippingNode::~QZGuideClippingNode() {
  engine::safeRelease(m_pStencil);
  engine::safeRelease(m_pClipper);
}

bool QZGuideClippingNode::initClipper(const engine::Color4B& color) {
  if (!engine::Node::init()) return false;
  QZGUI::holdNode(m_pClipper, engine::ClippingNode::create());
  m_pClipper->setAnchorPoint(engine::Point(0, 0));
  m_pClipper->setPosition(0, 0);
  m_pClipper->setInverted(true);
  addChild(m_pClipper);
  QZGUI::holdNode(m_pStencil, engine::DrawNode::create());
  m_pClipper->setStencil(m_pStencil);
  m_pClipper->addChild(engine::LayerColor::create(color));
  return true;
}

void QZGuideClippingNode::setVisRect(const engine::Rect& rect, int open) {
  if (m_pStencil == nullptr) return;  // made without initClipper
  m_pStencil->clear();
  if (open != 1) return;
  const float w = rect.size.width, h = rect.size.height;
  // The corners start at (0, 0) because the stencil node itself is moved to the rectangle's
  // origin. Rect(100, 50, 80, 40) is drawn as 80 by 40 and lands on x 100 to 180 and y 50 to 90;
  // adding the origin here too would shift it twice.
  const engine::Point hole[4] = {engine::Point(0, 0), engine::Point(w, 0), engine::Point(w, h),
                                 engine::Point(0, h)};
  const engine::Color4F white(1, 1, 1, 1);
  m_pStencil->drawPolygon(hole, 4, white, 0, white);
  m_pStencil->setPosition(rect.origin);
}
