#pragma once
// A text label with a black outline rendered once into an off-screen
// texture: every change of text, stroke or size re-renders the outline
// (twelve stamps of the text in black around a circle of the stroke
// radius), so drawing a frame costs one texture instead of twelve labels.
// The node's size is the text's size; the outline is not included.
#include "platform/engine/Node.h"
#include "platform/engine/Types.h"

namespace engine {
class LabelTTF;
class RenderTexture;
}  // namespace engine

class CNameLabel : public engine::Node {
 public:
  static CNameLabel* create(const char* szText, const char* szFontName, float fFontSize,
                            float fStrokeSize);
  CNameLabel();
  ~CNameLabel() override;

  // Empty text, "SimSun" 16, no outline.
  bool init() override;
  virtual bool initWithTextFormat(const char* szText, const char* szFontName, float fFontSize,
                                  float fStrokeSize);
  virtual void setRealContentSize(const engine::Size& size);

  void setString(const char* szText);
  const char* getString() const;
  // Outline radius in points; 0 draws none.
  void setStroks(float fSize);
  float getStrokeSize() const { return m_fStrokeSize; }
  // The text's colour; the outline stays black.
  void setColor(const engine::Color3B& color);

  void invalidataSize();
  void updateContentLabelPos();
  void updateStroke();

  // The text label, for its font size and colour.
  engine::LabelTTF* getLabel() const { return m_pLabel; }
  // The outline texture, or null.
  engine::RenderTexture* getStrokeTexture() const { return m_pStroke; }

 private:
  engine::LabelTTF* m_pLabel;
  engine::RenderTexture* m_pStroke;
  float m_fStrokeSize;
};
