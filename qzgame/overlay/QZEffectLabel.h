#pragma once
// A number or short text drawn from a strip of glyphs in one picture (the
// damage and healing digits): one template sprite per glyph, whose quad is
// copied into the batch's atlas for every occurrence of its character, so a
// whole number is one draw and a text of any length needs only as many
// sprites as the strip has glyphs.
#include <map>
#include <string>

#include "platform/engine/Types.h"
#include "platform/render/LabelProtocol.h"
#include "platform/render/SpriteBatchNode.h"

class QZEffectLabel : public engine::SpriteBatchNode, public engine::LabelProtocol {
 public:
  // szGlyphs lists the strip's characters in order; szStripFrame names a
  // UI frame ("ui/number_x_new/battlenum1.png"); a character without a
  // glyph advances by fMissingAdvance (0: one glyph width).
  static QZEffectLabel* create(const char* szText, const char* szGlyphs, const char* szStripFrame,
                               float fMissingAdvance);
  QZEffectLabel();
  ~QZEffectLabel() override;

  // False, with a log line, for an empty glyph string, a missing strip
  // frame or a glyph sprite that cannot be made.
  virtual bool init(const char* szText, const char* szGlyphs, const char* szStripFrame,
                    float fMissingAdvance);
  using engine::SpriteBatchNode::init;
  void setString(const char* szText) override;
  const char* getString() const override { return m_sText.c_str(); }
  // Lays the quads of the current text out again.
  virtual void updateString();
  // Colours every glyph; shown from the next layout on.
  void setColor(const engine::Color3B& color);

  const engine::Size& getGlyphSize() const { return m_glyphSize; }

 private:
  std::map<unsigned char, engine::Sprite*> m_mapGlyphs;
  float m_fMissingAdvance;
  std::string m_sText;
  engine::Size m_glyphSize;
};
