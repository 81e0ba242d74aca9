/*
 * Turns the text of a font description into maps that answer glyph and kerning lookups. The text
 * is walked line by line: each line is split into a tag and its pairs, the tag picks what to
 * store, and numbers pass a range check on the way in. The first bad line ends the parse with
 * false, and entries stored before it stay until the next parse, so lookups count only after a
 * true result. Loading from a file runs the same parse and then joins the page image's name to the
 * font's directory.
 */
#include "platform/render/BMFontConfiguration.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/render/RenderDeps.h"
#include "platform/render/RenderLog.h"

namespace engine {

namespace {

// Values outside these bounds make the file unusable.
const long kMaxCoordinate = 65535;
const long kMaxCharId = 0x10FFFF;
const size_t kMaxChars = 65536;

// Splits one line into its tag and key=value pairs (values may be quoted).
bool splitLine(const std::string& line, std::string* tag,
               std::map<std::string, std::string>* pairs) {
  size_t i = 0, n = line.size();
  while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
  size_t start = i;
  while (i < n && line[i] != ' ' && line[i] != '\t') ++i;
  *tag = line.substr(start, i - start);
  // Each round takes one pair: id=65 gives "id" and "65", and file="a b.png" keeps its space
  // because the closing quote ends the value. A word without '=' is stored with an empty value,
  // and a repeated key keeps its last value.
  while (i < n) {
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= n) break;
    size_t keyStart = i;
    while (i < n && line[i] != '=' && line[i] != ' ' && line[i] != '\t') ++i;
    std::string key = line.substr(keyStart, i - keyStart);
    std::string value;
    if (i < n && line[i] == '=') {
      ++i;
      if (i < n && line[i] == '"') {
        size_t close = line.find('"', i + 1);
        // A missing closing quote is the one thing that makes the split fail.
        if (close == std::string::npos) return false;
        value = line.substr(i + 1, close - i - 1);
        i = close + 1;
      } else {
        size_t valueStart = i;
        while (i < n && line[i] != ' ' && line[i] != '\t') ++i;
        value = line.substr(valueStart, i - valueStart);
      }
    }
    (*pairs)[key] = value;
  }
  return true;
}

// Succeeds only when the whole value is a decimal number within the bounds: "12" passes, "12px"
// and an empty value do not. On failure the output keeps what it held. A number too large for long
// is clamped by strtol and then fails the bound, and the callers' bounds all fit an int.
bool readInt(const std::map<std::string, std::string>& pairs, const char* key, long low, long high,
             int* out) {
  auto found = pairs.find(key);
  if (found == pairs.end()) return false;
  const char* text = found->second.c_str();
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < low || value > high) return false;
  *out = static_cast<int>(value);
  return true;
}

}  // namespace

// Starts from a fresh object, so nothing of an earlier font, its page path included, survives into
// this one. Blank lines and unknown tags match no branch and are skipped.
bool BMFontConfiguration::parse(const char* data, size_t length) {
  *this = BMFontConfiguration();
  if (!data || length == 0) {
    renderLog(" ... BMFont: empty font description");
    return false;
  }
  bool haveCommon = false;
  size_t pos = 0;
  int lineNumber = 0;
  while (pos < length) {
    size_t end = pos;
    while (end < length && data[end] != '\n') ++end;
    std::string line(data + pos, end - pos);
    // Steps over the newline; a last line without one puts the position past the length, which
    // also ends the loop.
    pos = end + 1;
    ++lineNumber;
    // Lines ending in CR LF would otherwise leave the CR in the last value and make its number
    // unreadable.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string tag;
    std::map<std::string, std::string> pairs;
    if (!splitLine(line, &tag, &pairs)) {
      renderLog(" ... BMFont: unclosed quote on line %d", lineNumber);
      return false;
    }
    if (tag == "common") {
      if (!readInt(pairs, "lineHeight", 1, kMaxCoordinate, &m_nLineHeight) ||
          !readInt(pairs, "base", -kMaxCoordinate, kMaxCoordinate, &m_nBase)) {
        renderLog(" ... BMFont: bad common line %d", lineNumber);
        return false;
      }
      // The page count may be left out; 0 and 1 pass, 2 fails.
      int pages = 1;
      if (pairs.count("pages") && (!readInt(pairs, "pages", 0, 1024, &pages) || pages > 1)) {
        renderLog(" ... BMFont: only fonts of one page are supported");
        return false;
      }
      haveCommon = true;
    } else if (tag == "page") {
      int id = 0;
      auto file = pairs.find("file");
      if (!readInt(pairs, "id", 0, 1024, &id) || file == pairs.end() || file->second.empty()) {
        renderLog(" ... BMFont: bad page line %d", lineNumber);
        return false;
      }
      // The page image is looked up beside the font file only.
      const std::string& name = file->second;
      // A name such as sub/a.png passes, while /a.png, ../a.png and sub/../a.png are refused.
      if (name[0] == '/' || name == ".." || name.compare(0, 3, "../") == 0 ||
          name.find("/../") != std::string::npos || name.find('\\') != std::string::npos) {
        renderLog(" ... BMFont: refused page file %s", name.c_str());
        return false;
      }
      if (id == 0) m_sPageFile = name;
    } else if (tag == "char") {
      BMFontChar c;
      int id = 0;
      if (!readInt(pairs, "id", 0, kMaxCharId, &id) ||
          !readInt(pairs, "x", 0, kMaxCoordinate, &c.x) ||
          !readInt(pairs, "y", 0, kMaxCoordinate, &c.y) ||
          !readInt(pairs, "width", 0, kMaxCoordinate, &c.width) ||
          !readInt(pairs, "height", 0, kMaxCoordinate, &c.height) ||
          !readInt(pairs, "xoffset", -kMaxCoordinate, kMaxCoordinate, &c.xOffset) ||
          !readInt(pairs, "yoffset", -kMaxCoordinate, kMaxCoordinate, &c.yOffset) ||
          !readInt(pairs, "xadvance", -kMaxCoordinate, kMaxCoordinate, &c.xAdvance)) {
        renderLog(" ... BMFont: bad char line %d", lineNumber);
        return false;
      }
      // Tested before the insertion, so the map never exceeds the limit; once it is full, even a
      // repeated id fails. Below that, a repeated id replaces the earlier character.
      if (m_mChars.size() >= kMaxChars) {
        renderLog(" ... BMFont: too many characters");
        return false;
      }
      c.id = static_cast<uint32_t>(id);
      m_mChars[c.id] = c;
    } else if (tag == "kerning") {
      int first = 0, second = 0, amount = 0;
      if (!readInt(pairs, "first", 0, kMaxCharId, &first) ||
          !readInt(pairs, "second", 0, kMaxCharId, &second) ||
          !readInt(pairs, "amount", -kMaxCoordinate, kMaxCoordinate, &amount)) {
        renderLog(" ... BMFont: bad kerning line %d", lineNumber);
        return false;
      }
      // Pairs past the limit are dropped without failing the font. The key holds the first id in
      // the upper 32 bits and the second in the lower, so (65, 86) and (86, 65) are separate
      // entries.
      if (m_mKerning.size() < kMaxChars)
        m_mKerning[(static_cast<uint64_t>(first) << 32) | static_cast<uint32_t>(second)] = amount;
    }
  }
  // Checked only after the last line, since the tags may come in any order.
  if (!haveCommon || m_sPageFile.empty()) {
    renderLog(" ... BMFont: the description has no common line or no page 0");
    return false;
  }
  return true;
}

bool BMFontConfiguration::initWithFile(const std::string& path) {
  std::vector<unsigned char> bytes;
  if (!readWholeFile(path, &bytes) || bytes.size() > (16u << 20)) {
    renderLog(" ... BMFont: cannot read %s", path.c_str());
    return false;
  }
  if (!parse(reinterpret_cast<const char*>(bytes.data()), bytes.size())) return false;
  // For fonts/a.fnt naming a.png the result is fonts/a.png; a path without a slash leaves the name
  // as it is.
  size_t slash = path.find_last_of('/');
  m_sPagePath = slash == std::string::npos ? m_sPageFile : path.substr(0, slash + 1) + m_sPageFile;
  return true;
}

// The pointer leads into the map, so it must not be used after another parse or after this object
// is gone.
const BMFontChar* BMFontConfiguration::charFor(uint32_t id) const {
  auto found = m_mChars.find(id);
  return found == m_mChars.end() ? nullptr : &found->second;
}

int BMFontConfiguration::kerning(uint32_t first, uint32_t second) const {
  auto found = m_mKerning.find((static_cast<uint64_t>(first) << 32) | second);
  return found == m_mKerning.end() ? 0 : found->second;
}

}  // namespace engine
