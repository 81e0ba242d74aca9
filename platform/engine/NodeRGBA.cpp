/*
 * Works out displayed colour and opacity as the node's real value scaled by what its parent
 * displays, then passes the result down the tree. Setters and parents go through the same update
 * functions, so both routes agree. Children without RGBAProtocol are skipped, which also stops the
 * cascade to anything below them.
 */
#include "platform/engine/NodeRGBA.h"

#include "platform/engine/Array.h"

namespace engine {

namespace {
Color3B parentDisplayedColor(Node* owner) {
  // The cast gives null for a missing parent or one without the protocol; white then leaves the
  // colour unchanged.
  RGBAProtocol* p = dynamic_cast<RGBAProtocol*>(owner->getParent());
  return (p && p->isCascadeColorEnabled()) ? p->getDisplayedColor() : kColorWhite;
}
uint8_t parentDisplayedOpacity(Node* owner) {
  RGBAProtocol* p = dynamic_cast<RGBAProtocol*>(owner->getParent());
  return (p && p->isCascadeOpacityEnabled()) ? p->getDisplayedOpacity() : 255;
}
}  // namespace

void RGBAState::setColor(Node* owner, const Color3B& color) {
  m_realColor = color;
  updateDisplayedColor(owner, parentDisplayedColor(owner));
}

void RGBAState::setOpacity(Node* owner, uint8_t opacity) {
  m_realOpacity = opacity;
  updateDisplayedOpacity(owner, parentDisplayedOpacity(owner));
}

void RGBAState::updateDisplayedColor(Node* owner, const Color3B& parent) {
  // The products are computed as int, so they cannot overflow a byte: 200 under a parent's 128
  // gives 25600 / 255, cut to 100.
  m_displayedColor = Color3B(static_cast<uint8_t>(m_realColor.r * parent.r / 255),
                             static_cast<uint8_t>(m_realColor.g * parent.g / 255),
                             static_cast<uint8_t>(m_realColor.b * parent.b / 255));
  if (!m_bCascadeColor || !owner->getChildren()) return;
  for (Object* o : *owner->getChildren()) {
    if (RGBAProtocol* child = dynamic_cast<RGBAProtocol*>(o)) child->updateDisplayedColor(m_displayedColor);
  }
}

void RGBAState::updateDisplayedOpacity(Node* owner, uint8_t parent) {
  // Full opacity is neutral, and half under half gives 128 * 128 / 255 = 64.
  m_displayedOpacity = static_cast<uint8_t>(m_realOpacity * parent / 255);
  if (!m_bCascadeOpacity || !owner->getChildren()) return;
  for (Object* o : *owner->getChildren()) {
    if (RGBAProtocol* child = dynamic_cast<RGBAProtocol*>(o)) child->updateDisplayedOpacity(m_displayedOpacity);
  }
}

NodeRGBA* NodeRGBA::create() {
  NodeRGBA* node = new NodeRGBA();
  if (node->init()) {
    node->autorelease();
    return node;
  }
  delete node;
  return nullptr;
}

}  // namespace engine
