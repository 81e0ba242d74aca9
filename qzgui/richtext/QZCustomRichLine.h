#pragma once
// One line of rich text: its element widgets left to right, each centred
// vertically in the line, with the line's width, height, alignment and the
// UI-clock time at which it was finished (for the fade-out).
#include <cstdint>

#include "platform/engine/Array.h"
#include "platform/engine/Node.h"
#include "platform/engine/Object.h"

namespace QZGUI {

class QZCustomRichLine : public engine::Object {
 public:
  QZCustomRichLine();
  ~QZCustomRichLine() override;
  // Autoreleased.
  static QZCustomRichLine* create();

  virtual int getAlign() { return m_nAlign; }
  virtual void setAlign(int align) { m_nAlign = align; }
  virtual int getHeight() { return m_nHeight; }
  virtual void setHeight(int height) { m_nHeight = height; }

  // Places the node at the line's end, centred vertically (a taller node
  // re-centres those before it), and keeps it (retained). The node does not
  // become anyone's child here: the line's render adopts it. Returns it.
  engine::Node* addElement(engine::Node* node);
  // The first element whose node tag is the tag, or null.
  engine::Node* getElementById(int tag);
  // Width from the elements again, height grown to the tallest, elements
  // re-centred.
  void invalidateLine();
  // The opacity of every element's shown node.
  void setOpacity(unsigned char opacity);

  int getWidth() const { return m_nWidth; }
  // The horizontal extent of the line in a field of this width: (width -
  // line width) / 2 centred, width - line width right-aligned, otherwise
  // the line width.
  int getAlignWidth(int width) const;
  unsigned int getCount() const { return m_pElements->count(); }
  engine::Array* getElements() const { return m_pElements; }
  void setFlushTick(uint32_t tick) { m_uFlushTick = tick; }
  uint32_t getFlushTick() const { return m_uFlushTick; }

 private:
  engine::Array* m_pElements;
  int m_nWidth;
  uint32_t m_uFlushTick;
  int m_nAlign;
  int m_nHeight;
};

}  // namespace QZGUI
