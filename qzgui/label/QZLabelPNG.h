#pragma once
// A label cut from a picture strip (digits and signs) that draws its whole
// text as one batch of quads from the strip's texture: one template sprite
// per character of the strip, whose quad is copied into the batch for every
// occurrence of its character. Characters are bytes, placed one advance
// apart; the text's top-left corner sits at the origin for left and top
// alignment. A character missing from the strip is logged and leaves a gap.
#include <map>
#include <string>

#include "platform/engine/Types.h"
#include "platform/render/LabelProtocol.h"
#include "platform/render/SpriteBatchNode.h"
#include "qzgui/label/QZTextAlignment.h"

namespace engine {
class Sprite;
}

namespace QZGUI {

class QZLabelPNG : public engine::SpriteBatchNode, public engine::LabelProtocol {
 public:
  // Autoreleased, or null when init fails.
  static QZLabelPNG* create(const char* text, const char* chars, const char* frameName,
                            float advance, QZTextAlignment hAlignment,
                            QZVerticalTextAlignment vAlignment);

  QZLabelPNG();
  ~QZLabelPNG() override;

  // The strip is the frame of the UI atlases named frameName, cut into as
  // many equal cells as chars has bytes. False (logged) for a null or
  // empty chars, a missing frame or a batch that cannot be made.
  virtual bool init(const char* text, const char* chars, const char* frameName, float advance,
                    QZTextAlignment hAlignment, QZVerticalTextAlignment vAlignment);
  using engine::SpriteBatchNode::init;
  // Keeps its own copy; null shows nothing.
  void setString(const char* text) override;
  const char* getString() const override { return m_sString.c_str(); }
  // Writes one quad per byte of the text.
  virtual void updateString();

  void setHorizontalAlignment(QZTextAlignment alignment);
  QZTextAlignment getHorizontalAlignment() const { return m_eHAlignment; }
  void setVerticalAlignment(QZVerticalTextAlignment alignment);
  QZVerticalTextAlignment getVerticalAlignment() const { return m_eVAlignment; }
  // Colours the template sprites; shown from the next updateString.
  void setColor(const engine::Color3B& color);

  float getAdvance() const { return m_fAdvance; }
  const engine::Size& getCellSize() const { return m_obCellSize; }

 private:
  void releaseChars();

  std::map<char, engine::Sprite*> m_mapChars;  // retained
  float m_fAdvance;
  engine::Size m_obCellSize;
  std::string m_sString;
  QZTextAlignment m_eHAlignment;
  QZVerticalTextAlignment m_eVAlignment;
};

}  // namespace QZGUI
