/*
 * Builds and copies text formats and converts colours between a packed integer and the engine's
 * byte triple. Both create overloads end in the Color3B constructor, which allocates the font name
 * string. The format owns one reference to that string, which setFontName exchanges and the
 * destructor drops.
 */
#include "qzgui/base/QZTextFormat.h"

namespace QZGUI {

engine::Color3B colorFromRGB(int rgb) {
  // The narrowing to uint8_t does the masking: 0xFF8000 shifts to 0xFF, 0xFF80 and 0xFF8000, cut
  // to 255, 128 and 0.
  return engine::Color3B(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
}

int colorToRGB(const engine::Color3B& color) {
  return (int(color.r) << 16) + (int(color.g) << 8) + int(color.b);
}

QZTextFormat::QZTextFormat(const char* fontName, int fontSize, int color, char align,
                           int strokeSize, int strokeColor)
    : QZTextFormat(fontName, fontSize, colorFromRGB(color), align, strokeSize,
                   colorFromRGB(strokeColor)) {
  // Puts back the integer as given, since the trip through Color3B loses the bits above the red
  // channel: 0x01FFFFFF would be kept as 0xFFFFFF.
  m_nColor = color;
}

// A null font name becomes an empty string object, so m_pFontName starts out non-null.
QZTextFormat::QZTextFormat(const char* fontName, int fontSize, const engine::Color3B& color,
                           char align, int strokeSize, const engine::Color3B& strokeColor)
    : m_cAlign(align),
      m_nFontSize(fontSize),
      m_pFontName(new engine::String(fontName ? fontName : "")),
      m_nColor(colorToRGB(color)),
      m_fStrokeSize(static_cast<float>(strokeSize)),
      m_sStrokeColor(strokeColor) {}

QZTextFormat::~QZTextFormat() {
  engine::safeRelease(m_pFontName);
}

QZTextFormat* QZTextFormat::create(const char* fontName, int fontSize, int color, char align,
                                   int strokeSize, int strokeColor) {
  QZTextFormat* format =
      new QZTextFormat(fontName, fontSize, color, align, strokeSize, strokeColor);
  format->autorelease();
  return format;
}

QZTextFormat* QZTextFormat::create(const char* fontName, int fontSize, const engine::Color3B& color,
                                   char align, int strokeSize, const engine::Color3B& strokeColor) {
  QZTextFormat* format =
      new QZTextFormat(fontName, fontSize, color, align, strokeSize, strokeColor);
  format->autorelease();
  return format;
}

QZTextFormat* QZTextFormat::cloneFormat() const {
  // The integer overload carries m_nColor over unchanged, and the clone gets a string object of
  // its own.
  return create(getFontNameText(), m_nFontSize, m_nColor, m_cAlign, 0, 0);
}

const char* QZTextFormat::getFontNameText() const {
  return m_pFontName ? m_pFontName->getCString() : "";
}

void QZTextFormat::setFontName(engine::String* name) {
  if (name) name->retain();
  engine::safeRelease(m_pFontName);
  m_pFontName = name;
}

}  // namespace QZGUI
