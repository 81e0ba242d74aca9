// Lays out and rasterises text for the TTF label: FreeType glyphs, word
// wrapping inside a box, horizontal and vertical alignment. A font name maps
// to a font file through a setting; glyphs the font lacks come from a
// fallback font (Chinese text). A fixed-metrics mode, for tests, makes an
// ASCII character size/2 wide, any other character size wide and a line
// size high, and draws each visible character as a solid block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

enum TextAlignment {
  kTextAlignmentLeft = 0,
  kTextAlignmentCenter = 1,
  kTextAlignmentRight = 2,
};

enum VerticalTextAlignment {
  kVerticalTextAlignmentTop = 0,
  kVerticalTextAlignmentCenter = 1,
  kVerticalTextAlignmentBottom = 2,
};

// Coverage of rendered text, one byte per pixel, top row first.
struct TextBitmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> alpha;
};

class FontRenderer {
 public:
  // The font file of a name; names without a setting use the default file.
  static void setFontFile(const std::string& fontName, const std::string& path);
  static std::string fontFileFor(const std::string& fontName);
  static void setDefaultFontFile(const std::string& path);
  static void setFallbackFontFile(const std::string& path);
  static void setFixedMetrics(bool fixed);
  static bool isFixedMetrics();

  // Renders UTF-8 text. A box of (0, 0) takes the text's natural size; a
  // width without a height wraps and takes the text's height. False when
  // the font cannot be loaded; empty text gives a 0 x 0 bitmap (or an
  // empty box of the given size).
  static bool render(const std::string& text, const std::string& fontName, float fontSize,
                     float boxWidth, float boxHeight, int horizontalAlignment,
                     int verticalAlignment, TextBitmap* out);

  // Code points of UTF-8 text; a broken sequence gives U+FFFD per byte.
  static std::vector<uint32_t> decodeUtf8(const std::string& text);

  // Drops the loaded faces (tests, or after the settings change).
  static void purge();
};

}  // namespace engine
