// The description of a bitmap font: the text form of an AngelCode .fnt file
// (common line height and base, one page image, the characters with their
// rectangles, offsets and advances, and kerning pairs). Files are outside
// input: the parser checks every value and fails with a log line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace engine {

struct BMFontChar {
  uint32_t id = 0;
  int x = 0, y = 0, width = 0, height = 0;  // in the page image, pixels
  int xOffset = 0, yOffset = 0, xAdvance = 0;
};

class BMFontConfiguration {
 public:
  // Parses the text of a .fnt file; false (and a log line) when it is no
  // usable font description.
  bool parse(const char* data, size_t length);
  // Reads and parses a file; the page image path is made relative to it.
  bool initWithFile(const std::string& path);

  int lineHeight() const { return m_nLineHeight; }
  int base() const { return m_nBase; }
  const std::string& pageFile() const { return m_sPageFile; }
  // The page image: the file named by the font, beside the .fnt file.
  const std::string& pagePath() const { return m_sPagePath; }
  const BMFontChar* charFor(uint32_t id) const;
  int kerning(uint32_t first, uint32_t second) const;
  size_t charCount() const { return m_mChars.size(); }

 private:
  int m_nLineHeight = 0;
  int m_nBase = 0;
  std::string m_sPageFile;
  std::string m_sPagePath;
  std::map<uint32_t, BMFontChar> m_mChars;
  std::map<uint64_t, int> m_mKerning;
};

}  // namespace engine
