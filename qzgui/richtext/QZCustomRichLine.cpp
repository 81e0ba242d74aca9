/*
 * Lays out element nodes along a line and keeps the running totals a render needs to place it.
 * addElement puts each node at the current width and then advances that width, while the height
 * follows the tallest node. invalidateLine measures again after elements have changed size. The
 * array holds the references; parenting is left to the render, and code here casts its entries to
 * Node unchecked, so only nodes may go in.
 */
#include "qzgui/richtext/QZCustomRichLine.h"

#include "platform/engine/RGBAProtocol.h"
#include "qzgui/base/QZTextFormat.h"
#include "qzgui/richtext/QZCustomLinkTextElement.h"
#include "qzgui/richtext/QZCustomRichImageElement.h"
#include "qzgui/richtext/QZCustomTextElement.h"

namespace QZGUI {

QZCustomRichLine::QZCustomRichLine()
    : m_pElements(new engine::Array()), m_nWidth(0), m_uFlushTick(0), m_nAlign(0), m_nHeight(0) {}

QZCustomRichLine::~QZCustomRichLine() {
  // Emptying the array first lets the elements go even if someone who got it from getElements
  // still holds a reference.
  m_pElements->removeAllObjects();
  engine::safeRelease(m_pElements);
}

QZCustomRichLine* QZCustomRichLine::create() {
  QZCustomRichLine* line = new QZCustomRichLine();
  line->autorelease();
  return line;
}

engine::Node* QZCustomRichLine::addElement(engine::Node* node) {
  if (node == nullptr) return nullptr;
  const float h = node->getContentSize().height;
  float y;
  // A taller node sets the new height and sits at y 0, and the earlier ones are centred again: one
  // 16 high moves to y 7 when a node 30 high arrives.
  if (static_cast<float>(m_nHeight) < h) {
    m_nHeight = static_cast<int>(h);
    y = 0;
    for (engine::Object* o : *m_pElements) {
      engine::Node* e = static_cast<engine::Node*>(o);
      e->setPositionY((static_cast<float>(m_nHeight) - e->getContentSize().height) * 0.5f);
    }
  } else {
    y = static_cast<float>(static_cast<int>((static_cast<float>(m_nHeight) - h) * 0.5f));
  }
  node->setPosition(engine::Point(static_cast<float>(m_nWidth), y));
  m_pElements->addObject(node);
  // Advanced only after the node has been placed, as the old width is its x. The sum is cut each
  // time, so two widths of 10.6 make 20.
  m_nWidth = static_cast<int>(static_cast<float>(m_nWidth) + node->getContentSize().width);
  return node;
}

engine::Node* QZCustomRichLine::getElementById(int tag) {
  for (engine::Object* o : *m_pElements) {
    engine::Node* e = static_cast<engine::Node*>(o);
    if (e->getTag() == tag) return e;
  }
  return nullptr;
}

// Width restarts from zero but height does not, so a height given through setHeight acts as a
// minimum and the line does not shrink.
void QZCustomRichLine::invalidateLine() {
  m_nWidth = 0;
  for (engine::Object* o : *m_pElements) {
    engine::Node* e = static_cast<engine::Node*>(o);
    m_nWidth = static_cast<int>(static_cast<float>(m_nWidth) + e->getContentSize().width);
    if (static_cast<float>(m_nHeight) < e->getContentSize().height)
      m_nHeight = static_cast<int>(e->getContentSize().height);
  }
  // Each element keeps its x and is centred again, as addElement places it.
  for (engine::Object* o : *m_pElements) {
    engine::Node* e = static_cast<engine::Node*>(o);
    e->setPositionY(static_cast<float>(
        static_cast<int>((static_cast<float>(m_nHeight) - e->getContentSize().height) * 0.5f)));
  }
}

void QZCustomRichLine::setOpacity(unsigned char opacity) {
  for (engine::Object* o : *m_pElements) {
    engine::Node* shown = nullptr;
    if (auto* text = dynamic_cast<QZCustomTextElement*>(o))
      shown = text->getLabel();
    else if (auto* link = dynamic_cast<QZCustomLinkTextElement*>(o))
      shown = link->getLabel();
    else if (auto* image = dynamic_cast<QZCustomRichImageElement*>(o))
      shown = image->getShownNode();
    else
      shown = dynamic_cast<engine::Node*>(o);
    // Elements without a shown node, and nodes that do not implement RGBAProtocol, are skipped, as
    // the cast then gives null.
    if (auto* rgba = dynamic_cast<engine::RGBAProtocol*>(shown)) rgba->setOpacity(opacity);
  }
}

int QZCustomRichLine::getAlignWidth(int width) const {
  if (m_nAlign == Text_Format_ALIGN_CENTER) return (width - m_nWidth) / 2;
  if (m_nAlign == Text_Format_ALIGN_RIGHT) return width - m_nWidth;
  return m_nWidth;
}

}  // namespace QZGUI
