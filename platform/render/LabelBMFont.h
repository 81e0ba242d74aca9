// A label drawn from a bitmap font (.fnt description and its page image):
// one batched sprite per character, lines wrapped to a width (at spaces, or
// anywhere with line-break-without-space), aligned left, centre or right.
#pragma once

#include <string>
#include <vector>

#include "platform/render/BMFontConfiguration.h"
#include "platform/render/FontRenderer.h"
#include "platform/engine/RGBAProtocol.h"
#include "platform/render/LabelProtocol.h"
#include "platform/render/SpriteBatchNode.h"

namespace engine {

class LabelBMFont : public SpriteBatchNode, public LabelProtocol, public RGBAProtocol {
 public:
  static LabelBMFont* create();
  static LabelBMFont* create(const char* text, const char* fntFile, float width = 0,
                             TextAlignment alignment = kTextAlignmentLeft,
                             const Point& imageOffset = Point(0, 0));

  LabelBMFont();
  ~LabelBMFont() override;
  bool init() override;
  bool initWithString(const char* text, const char* fntFile, float width, TextAlignment alignment,
                      const Point& imageOffset);

  void setString(const char* text) override;
  const char* getString() const override { return m_sString.c_str(); }
  // Loads another font; false (the label unchanged) when it cannot.
  bool setFntFile(const char* fntFile);
  const char* getFntFile() const { return m_sFntFile.c_str(); }
  // The line width for wrapping; 0 for none.
  void setWidth(float width);
  float getWidth() const { return m_fWidth; }
  void setAlignment(TextAlignment alignment);
  TextAlignment getAlignment() const { return m_eAlignment; }
  void setLineBreakWithoutSpace(bool breakWithoutSpace);
  bool isLineBreakWithoutSpace() const { return m_bLineBreakWithoutSpace; }
  int getLineCount() const { return m_nLineCount; }

  void setColor(const Color3B& color) override;
  const Color3B& getColor() const override { return m_sColor; }
  void setOpacity(uint8_t opacity) override;
  uint8_t getOpacity() const override { return m_nOpacity; }
  void setOpacityModifyRGB(bool modify) override;
  bool isOpacityModifyRGB() const override { return m_bOpacityModifyRGB; }

 private:
  void createFontChars();

  BMFontConfiguration m_config;
  bool m_bHasFont;
  std::string m_sString;
  std::string m_sFntFile;
  float m_fWidth;
  TextAlignment m_eAlignment;
  Point m_obImageOffset;
  bool m_bLineBreakWithoutSpace;
  int m_nLineCount;
  Color3B m_sColor;
  uint8_t m_nOpacity;
  bool m_bOpacityModifyRGB;
};

}  // namespace engine
