// A text label drawn with FreeType: text, font name and size, a box
// (dimensions; (0, 0) for the text's natural size), horizontal and vertical
// alignment. It is a sprite over a texture of the rendered text (white
// glyphs with coverage in alpha), so colour, opacity and blend function are
// the sprite's.
#pragma once

#include <string>

#include "platform/render/FontRenderer.h"
#include "platform/render/Sprite.h"

namespace engine {

class LabelTTF : public Sprite, public LabelProtocol {
 public:
  static LabelTTF* create();
  static LabelTTF* create(const char* text, const char* fontName, float fontSize);
  static LabelTTF* create(const char* text, const char* fontName, float fontSize,
                          const Size& dimensions, TextAlignment hAlignment);
  static LabelTTF* create(const char* text, const char* fontName, float fontSize,
                          const Size& dimensions, TextAlignment hAlignment,
                          VerticalTextAlignment vAlignment);

  LabelTTF();
  ~LabelTTF() override;

  bool init() override;
  bool initWithString(const char* text, const char* fontName, float fontSize);
  bool initWithString(const char* text, const char* fontName, float fontSize,
                      const Size& dimensions, TextAlignment hAlignment);
  bool initWithString(const char* text, const char* fontName, float fontSize,
                      const Size& dimensions, TextAlignment hAlignment,
                      VerticalTextAlignment vAlignment);

  void setString(const char* text) override;
  const char* getString() const override { return m_sString.c_str(); }
  void setFontName(const char* fontName);
  const char* getFontName() const { return m_sFontName.c_str(); }
  void setFontSize(float fontSize);
  float getFontSize() const { return m_fFontSize; }
  void setDimensions(const Size& dimensions);
  const Size& getDimensions() const { return m_obDimensions; }
  void setHorizontalAlignment(TextAlignment alignment);
  TextAlignment getHorizontalAlignment() const { return m_eHAlignment; }
  void setVerticalAlignment(VerticalTextAlignment alignment);
  VerticalTextAlignment getVerticalAlignment() const { return m_eVAlignment; }

 private:
  // Renders the text into a new texture; when it cannot, the label shows
  // nothing (logged) and the result is false.
  bool updateTexture();
  void showNothing();

  std::string m_sString;
  std::string m_sFontName;
  float m_fFontSize;
  Size m_obDimensions;
  TextAlignment m_eHAlignment;
  VerticalTextAlignment m_eVAlignment;
  bool m_bReady;
};

}  // namespace engine
