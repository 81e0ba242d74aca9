#pragma once
// How widget text is drawn: font, size, colour (0xRRGGBB), horizontal
// alignment and an outline. Widgets that draw text keep a retained format
// of their own or copy the process-wide default (QZTextManager). The fields
// are public: the scripts read and assign them as variables.
#include <cstdint>

#include "platform/engine/Object.h"
#include "platform/engine/String.h"
#include "platform/engine/Types.h"

namespace QZGUI {

enum {
  Text_Format_ALIGN_LEFT = 0,
  Text_Format_ALIGN_CENTER = 1,
  Text_Format_ALIGN_RIGHT = 2,
};

// 0xRRGGBB and the engine's RGB triple (each channel cut to 8 bits).
engine::Color3B colorFromRGB(int rgb);
int colorToRGB(const engine::Color3B& color);

class QZTextFormat : public engine::Object {
 public:
  // Colours as 0xRRGGBB; the outline size as whole points.
  QZTextFormat(const char* fontName, int fontSize, int color, char align, int strokeSize,
               int strokeColor);
  QZTextFormat(const char* fontName, int fontSize, const engine::Color3B& color, char align,
               int strokeSize, const engine::Color3B& strokeColor);
  ~QZTextFormat() override;

  // Autoreleased.
  static QZTextFormat* create(const char* fontName, int fontSize, int color, char align,
                              int strokeSize, int strokeColor);
  static QZTextFormat* create(const char* fontName, int fontSize, const engine::Color3B& color,
                              char align, int strokeSize, const engine::Color3B& strokeColor);

  // A new autoreleased format with this font, size, colour and alignment;
  // the outline is not copied (size 0, black).
  QZTextFormat* cloneFormat() const;
  engine::Color3B getEngineColor() const { return colorFromRGB(m_nColor); }
  void setEngineColor(const engine::Color3B& color) { m_nColor = colorToRGB(color); }

  // The font name's text ("" when there is none).
  const char* getFontNameText() const;
  // Retains the new name before it releases the old one.
  void setFontName(engine::String* name);

  char m_cAlign;                   // "align": Text_Format_ALIGN_*
  int m_nFontSize;                 // "fontSize": points
  engine::String* m_pFontName;     // "fontName": retained
  int m_nColor;                    // "color": 0xRRGGBB
  float m_fStrokeSize;             // "strokeSize": 0 is no outline
  engine::Color3B m_sStrokeColor;  // "strokeCol"
};

}  // namespace QZGUI
