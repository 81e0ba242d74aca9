/*
 * Turns UTF-8 text into a bitmap of 8-bit coverage. render() decodes the text to code points,
 * breaks them into lines with layout(), sizes the bitmap from the box or from the measured lines,
 * then draws line by line. A Shaper made for that one call supplies the advances to both layout
 * and drawing, so the two agree. Font paths, the FreeType library and the loaded faces live in one
 * process-wide Settings behind a mutex that is not recursive. Faces stay loaded between calls
 * until purge().
 */
#include "platform/render/FontRenderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "platform/render/RenderLog.h"

namespace engine {

namespace {

struct Settings {
  std::map<std::string, std::string> files;
  std::string defaultFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::string fallbackFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
  bool fixed = false;
  FT_Library library = nullptr;
  // Keyed by path, so font names that share a file share one face and its current pixel size. A
  // null entry records a file that failed to load.
  std::map<std::string, FT_Face> faces;
};

// Labels are made and drawn on the main thread; the lock only keeps the
// settings sound if a tool changes them elsewhere.
std::mutex& settingsLock() {
  static std::mutex m;
  return m;
}

// Built on first use, so a setter also works from a static initialiser. The reference itself is
// unguarded: take settingsLock() before using it.
Settings& settings() {
  static Settings s;
  return s;
}

// Returns the face of a file, loading it on the first request; the caller holds settingsLock().
// The face belongs to Settings and stays valid until purge().
FT_Face faceFor(const std::string& path) {
  Settings& s = settings();
  auto found = s.faces.find(path);
  if (found != s.faces.end()) return found->second;
  // A failed FreeType start is not remembered, so the next call tries it again.
  if (!s.library && FT_Init_FreeType(&s.library) != 0) {
    s.library = nullptr;
    return nullptr;
  }
  FT_Face face = nullptr;
  // Index 0 picks the first face, which matters for a .ttc collection holding several.
  if (FT_New_Face(s.library, path.c_str(), 0, &face) != 0) {
    renderLog(" ... FontRenderer: cannot load font %s", path.c_str());
    face = nullptr;
  }
  // A failure is stored too, so a bad path is opened and logged once, not on each render.
  s.faces[path] = face;
  return face;
}

// The lead byte tells how many continuation bytes follow, and each of those adds six bits. For E4
// B8 AD the lead leaves 4, B8 makes it 0x138 and AD makes it 0x4E2D.
std::vector<uint32_t> utf8CodePoints(const std::string& text) {
  std::vector<uint32_t> out;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  size_t n = text.size(), i = 0;
  while (i < n) {
    unsigned char c = p[i];
    int extra = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The last continuation byte sits at i + extra, so that index must still be inside the text.
    bool ok = i + static_cast<size_t>(extra) < n;
    for (int k = 1; ok && k <= extra; ++k) {
      unsigned char t = p[i + k];
      if ((t & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (t & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      // Only the lead byte is skipped, so decoding resumes at the very next byte. E4 followed by
      // 'A' gives U+FFFD and then 'A'.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

struct Glyph {
  float advance = 0.0f;
  int left = 0;
  int top = 0;
  int width = 0;
  int rows = 0;
  std::vector<uint8_t> bitmap;
};

// Supplies metrics and glyphs for one font size. The faces must already have their pixel size set,
// because the line metrics and the cached glyphs are taken from it.
class Shaper {
 public:
  Shaper(bool fixed, float size, FT_Face primary, FT_Face fallback)
      : m_fixed(fixed), m_size(size), m_primary(primary), m_fallback(fallback) {}

  float lineHeight() const {
    if (m_fixed || !m_primary) return m_size;
    // FreeType metrics are in 1/64 pixel: a height of 1190 is 18.6 pixels and becomes 19.
    return std::ceil(static_cast<float>(m_primary->size->metrics.height) / 64.0f);
  }
  float ascender() const {
    if (m_fixed || !m_primary) return m_size;
    return std::ceil(static_cast<float>(m_primary->size->metrics.ascender) / 64.0f);
  }

  const Glyph& glyph(uint32_t cp) {
    auto found = m_cache.find(cp);
    if (found != m_cache.end()) return found->second;
    // The entry is made before loading, so a glyph that fails to load stays cached with no advance
    // and no pixels. References into a std::map survive later insertions.
    Glyph& g = m_cache[cp];
    if (m_fixed) {
      g.advance = cp < 0x80 ? m_size / 2.0f : m_size;
      return g;
    }
    FT_Face face = m_primary;
    // The fallback is used only when it really has the character; otherwise the primary font draws
    // its own missing-glyph shape.
    if (face && FT_Get_Char_Index(face, cp) == 0 && m_fallback &&
        FT_Get_Char_Index(m_fallback, cp) != 0)
      face = m_fallback;
    if (!face || FT_Load_Char(face, cp, FT_LOAD_RENDER) != 0) return g;
    FT_GlyphSlot slot = face->glyph;
    g.advance = static_cast<float>(slot->advance.x) / 64.0f;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(slot->bitmap.width);
    g.rows = static_cast<int>(slot->bitmap.rows);
    if (slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && g.width > 0 && g.rows > 0) {
      g.bitmap.resize(static_cast<size_t>(g.width) * g.rows);
      // Rows are copied one at a time because pitch, the step between rows, may exceed the width.
      // The copy is needed because the face's next load reuses the slot.
      for (int y = 0; y < g.rows; ++y)
        std::copy(slot->bitmap.buffer + y * slot->bitmap.pitch,
                  slot->bitmap.buffer + y * slot->bitmap.pitch + g.width,
                  g.bitmap.begin() + y * g.width);
    }
    return g;
  }

  bool fixed() const { return m_fixed; }

 private:
  bool m_fixed;
  float m_size;
  FT_Face m_primary;
  FT_Face m_fallback;
  std::map<uint32_t, Glyph> m_cache;
};

struct Line {
  std::vector<uint32_t> chars;
  float width = 0.0f;
};

bool isSpace(uint32_t cp) {
  return cp == ' ' || cp == '\t';
}

// Plain sum of advances, without kerning; drawing moves the pen by the same values.
float widthOf(Shaper& shaper, const std::vector<uint32_t>& chars) {
  float w = 0.0f;
  for (uint32_t cp : chars) w += shaper.glyph(cp).advance;
  return w;
}

// A line ended by a wrap drops the spaces at its break; a line ended by a
// newline or by the end of the text keeps its trailing spaces and their
// advance (a run " and " between two others is as wide as it reads).
void finishLine(Shaper& shaper, Line& line, std::vector<Line>& lines, bool wrapped) {
  if (wrapped)
    while (!line.chars.empty() && isSpace(line.chars.back())) line.chars.pop_back();
  // Measured again after the trim, so alignment ignores the dropped spaces.
  line.width = widthOf(shaper, line.chars);
  lines.push_back(line);
  line = Line();
}

// Greedy wrapping: ASCII words stay whole where they fit, any other
// character may break anywhere, a word longer than a line is cut.
std::vector<Line> layout(Shaper& shaper, const std::vector<uint32_t>& text, float maxWidth) {
  std::vector<Line> lines;
  Line line;
  // Width of the open line so far. finishLine() empties the line but not this, so each call to it
  // in the loop is followed by a reset.
  float lineWidth = 0.0f;
  size_t i = 0;
  while (i < text.size()) {
    uint32_t cp = text[i];
    if (cp == '\n') {
      finishLine(shaper, line, lines, false);
      lineWidth = 0.0f;
      ++i;
      continue;
    }
    std::vector<uint32_t> token;
    if (cp < 0x80 && !isSpace(cp)) {
      while (i < text.size() && text[i] < 0x80 && text[i] != '\n' && !isSpace(text[i]))
        token.push_back(text[i++]);
    } else {
      token.push_back(text[i++]);
    }
    // With 10-pixel characters and a width of 50, "ab cdef" reaches 30 after the space; "cdef"
    // would make 70, so "ab" ends its line and "cdef" starts the next.
    float tokenWidth = widthOf(shaper, token);
    // A width of zero or less turns wrapping off. The small tolerance keeps float rounding from
    // wrapping text that exactly fills the box.
    if (maxWidth <= 0.0f || lineWidth + tokenWidth <= maxWidth + 1e-3f) {
      line.chars.insert(line.chars.end(), token.begin(), token.end());
      lineWidth += tokenWidth;
      continue;
    }
    if (isSpace(token[0])) {  // a space at the break: it ends the line
      finishLine(shaper, line, lines, true);
      lineWidth = 0.0f;
      continue;
    }
    if (!line.chars.empty()) {
      finishLine(shaper, line, lines, true);
      lineWidth = 0.0f;
    }
    // The first character of a line is accepted even if it is wider than the box, so the loop
    // always advances. At 10 pixels each and a width of 25, "abcd" becomes "ab" and "cd", and the
    // last piece stays open for the text that follows.
    for (uint32_t c : token) {  // cut what does not fit on a line of its own
      float w = shaper.glyph(c).advance;
      if (!line.chars.empty() && lineWidth + w > maxWidth + 1e-3f) {
        finishLine(shaper, line, lines, true);
        lineWidth = 0.0f;
      }
      line.chars.push_back(c);
      lineWidth += w;
    }
  }
  // A trailing newline adds an empty last line: "a\n" is two lines high.
  if (!line.chars.empty() || lines.empty() || (!text.empty() && text.back() == '\n'))
    finishLine(shaper, line, lines, false);
  return lines;
}

}  // namespace

// Takes effect at the next render() without a purge(), since faces are looked up by path.
void FontRenderer::setFontFile(const std::string& fontName, const std::string& path) {
  std::lock_guard<std::mutex> lock(settingsLock());
  settings().files[fontName] = path;
}

std::string FontRenderer::fontFileFor(const std::string& fontName) {
  std::lock_guard<std::mutex> lock(settingsLock());
  auto found = settings().files.find(fontName);
  return found == settings().files.end() ? settings().defaultFile : found->second;
}

void FontRenderer::setDefaultFontFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(settingsLock());
  settings().defaultFile = path;
}

void FontRenderer::setFallbackFontFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(settingsLock());
  settings().fallbackFile = path;
}

void FontRenderer::setFixedMetrics(bool fixed) {
  std::lock_guard<std::mutex> lock(settingsLock());
  settings().fixed = fixed;
}

bool FontRenderer::isFixedMetrics() {
  std::lock_guard<std::mutex> lock(settingsLock());
  return settings().fixed;
}

std::vector<uint32_t> FontRenderer::decodeUtf8(const std::string& text) {
  return utf8CodePoints(text);
}

// Faces are released before the library, which would otherwise free them itself. Paths and the
// fixed mode are kept; files that failed earlier get another try.
void FontRenderer::purge() {
  std::lock_guard<std::mutex> lock(settingsLock());
  Settings& s = settings();
  for (auto& entry : s.faces)
    if (entry.second) FT_Done_Face(entry.second);
  s.faces.clear();
  if (s.library) FT_Done_FreeType(s.library);
  s.library = nullptr;
}

// After the null check the output is reset, so a refused call leaves an empty bitmap. A missing
// primary font fails the call, a missing fallback does not.
bool FontRenderer::render(const std::string& text, const std::string& fontName, float fontSize,
                          float boxWidth, float boxHeight, int horizontalAlignment,
                          int verticalAlignment, TextBitmap* out) {
  if (!out) return false;
  *out = TextBitmap();
  if (fontSize <= 0.0f || !std::isfinite(fontSize) || fontSize > 1024.0f) {
    renderLog(" ... FontRenderer: refused font size %.2f", fontSize);
    return false;
  }
  // fontFileFor() takes the lock itself, so it must run before the lock below.
  std::string path = fontFileFor(fontName);
  std::lock_guard<std::mutex> lock(settingsLock());
  Settings& s = settings();
  FT_Face primary = nullptr, fallback = nullptr;
  if (!s.fixed) {
    primary = faceFor(path);
    if (!primary) return false;
    fallback = faceFor(s.fallbackFile);
    // Faces are shared between sizes, so the size is set on each call, rounded to whole pixels
    // (17.6 gives 18). Holding the lock to the end keeps it in force.
    unsigned pixels = static_cast<unsigned>(std::lround(fontSize));
    FT_Set_Pixel_Sizes(primary, 0, pixels);
    if (fallback) FT_Set_Pixel_Sizes(fallback, 0, pixels);
  }
  Shaper shaper(s.fixed, fontSize, primary, fallback);
  std::vector<uint32_t> chars = utf8CodePoints(text);
  // layout() would give one empty line for empty text; skipping it keeps the natural size at 0 x
  // 0.
  std::vector<Line> lines = chars.empty() ? std::vector<Line>() : layout(shaper, chars, boxWidth);
  float lineHeight = shaper.lineHeight();
  float textWidth = 0.0f;
  for (const Line& line : lines) textWidth = std::max(textWidth, line.width);
  float textHeight = lineHeight * static_cast<float>(lines.size());
  // Each axis is decided alone: a positive box size wins, otherwise the text's own size is used.
  float width = boxWidth > 0.0f ? boxWidth : std::ceil(textWidth);
  float height = boxHeight > 0.0f ? boxHeight : std::ceil(textHeight);
  // A text texture of at most 4096 x 4096 (64 MiB as RGBA).
  if (width > 4096.0f || height > 4096.0f) {
    renderLog(" ... FontRenderer: text box %.0f x %.0f is too large", width, height);
    return false;
  }
  out->width = static_cast<int>(std::ceil(width));
  out->height = static_cast<int>(std::ceil(height));
  out->alpha.assign(static_cast<size_t>(out->width) * out->height, 0);
  if (lines.empty()) return true;

  // Negative when the text is taller than the box: 60 in 50 gives -5 centred and -10 at the
  // bottom, and the overflow is clipped while drawing.
  float top = 0.0f;  // distance of the first line's top from the bitmap's top
  if (verticalAlignment == kVerticalTextAlignmentCenter)
    top = std::floor((height - textHeight) / 2.0f);
  else if (verticalAlignment == kVerticalTextAlignmentBottom)
    top = height - textHeight;
  float ascender = shaper.ascender();
  for (size_t l = 0; l < lines.size(); ++l) {
    const Line& line = lines[l];
    float x = 0.0f;
    if (horizontalAlignment == kTextAlignmentCenter)
      x = std::floor((width - line.width) / 2.0f);
    else if (horizontalAlignment == kTextAlignmentRight)
      x = width - line.width;
    float lineTop = top + lineHeight * static_cast<float>(l);
    for (uint32_t cp : line.chars) {
      const Glyph& g = shaper.glyph(cp);
      if (shaper.fixed()) {
        if (!isSpace(cp)) {
          // The block is inset so that neighbours stay apart: at size 20 an ASCII character at 0
          // fills columns 1 to 8 and rows 1 to 18.
          int x0 = static_cast<int>(std::floor(x)) + 1,
              x1 = static_cast<int>(std::floor(x + g.advance)) - 1;
          int y0 = static_cast<int>(std::floor(lineTop)) + 1,
              y1 = static_cast<int>(std::floor(lineTop + lineHeight)) - 1;
          for (int y = std::max(0, y0); y < std::min(out->height, y1); ++y)
            for (int px = std::max(0, x0); px < std::min(out->width, x1); ++px)
              out->alpha[static_cast<size_t>(y) * out->width + px] = 255;
        }
      } else {
        int baseline = static_cast<int>(lineTop + ascender);
        // Only the drawn position is rounded; x keeps its fraction, so rounding errors do not add
        // up along the line.
        int gx = static_cast<int>(std::lround(x)) + g.left;
        // The glyph's top is counted upwards from the baseline while rows run downwards: baseline
        // 19 and top 14 start at row 5.
        int gy = baseline - g.top;
        for (int row = 0; row < g.rows; ++row) {
          int y = gy + row;
          if (y < 0 || y >= out->height) continue;
          for (int col = 0; col < g.width; ++col) {
            int px = gx + col;
            if (px < 0 || px >= out->width) continue;
            uint8_t& dst = out->alpha[static_cast<size_t>(y) * out->width + px];
            // Glyph boxes may overlap; taking the larger value keeps an empty corner from erasing
            // a neighbour's pixels.
            dst = std::max(dst, g.bitmap[static_cast<size_t>(row) * g.width + col]);
          }
        }
      }
      x += g.advance;
    }
  }
  return true;
}

}  // namespace engine
