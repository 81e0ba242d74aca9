/*
 * Lays out a text with a bitmap font and shows its characters as child sprites cut from the font's
 * page texture. Changes to font, text, width, alignment or line breaking rebuild the whole layout
 * in createFontChars(), which breaks the text into lines, measures them, then places sprites that
 * it finds by tag and reuses. Colour and opacity do not affect the layout, so they go straight to
 * the sprites and are kept for later ones.
 */
#include "platform/render/LabelBMFont.h"

#include <algorithm>

#include "platform/engine/Array.h"
#include "platform/render/RenderLog.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureAtlas.h"
#include "platform/render/TextureCache.h"

namespace engine {

LabelBMFont* LabelBMFont::create() {
  LabelBMFont* label = new LabelBMFont();
  if (!label->init()) {
    label->release();
    return nullptr;
  }
  label->autorelease();
  return label;
}

// The label is autoreleased, so a caller that keeps it must retain it. Without a font file it is
// still created, but empty.
LabelBMFont* LabelBMFont::create(const char* text, const char* fntFile, float width,
                                 TextAlignment alignment, const Point& imageOffset) {
  LabelBMFont* label = new LabelBMFont();
  if (!label->initWithString(text, fntFile, width, alignment, imageOffset)) {
    label->release();
    return nullptr;
  }
  label->autorelease();
  return label;
}

LabelBMFont::LabelBMFont()
    : m_bHasFont(false),
      m_fWidth(0),
      m_eAlignment(kTextAlignmentLeft),
      m_bLineBreakWithoutSpace(false),
      m_nLineCount(0),
      m_sColor(255, 255, 255),
      m_nOpacity(255),
      m_bOpacityModifyRGB(false) {}

LabelBMFont::~LabelBMFont() = default;

bool LabelBMFont::init() {
  return initWithString(nullptr, nullptr, 0, kTextAlignmentLeft, Point(0, 0));
}

bool LabelBMFont::initWithString(const char* text, const char* fntFile, float width,
                                 TextAlignment alignment, const Point& imageOffset) {
  m_obImageOffset = imageOffset;
  m_fWidth = width;
  m_eAlignment = alignment;
  m_sString = text ? text : "";
  setAnchorPoint(Point(0.5f, 0.5f));
  if (fntFile && *fntFile) return setFntFile(fntFile);
  // An empty label: no font yet, nothing to draw.
  m_bHasFont = false;
  createFontChars();
  return true;
}

// The description and the page image are loaded before the label is touched, so if either fails
// the old font and layout stay.
bool LabelBMFont::setFntFile(const char* fntFile) {
  if (!fntFile) return false;
  BMFontConfiguration config;
  std::string path = resolveFilePath(fntFile);
  if (!config.initWithFile(path)) return false;
  Texture2D* texture = TextureCache::sharedTextureCache()->addImage(config.pagePath().c_str());
  if (!texture) {
    renderLog(" ... LabelBMFont: no page image %s", config.pagePath().c_str());
    return false;
  }
  // The old sprites show parts of the old page, so they go before the texture changes.
  removeAllChildrenWithCleanup(true);
  // Only the first font creates the atlas; its starting capacity is the byte length of the text,
  // at least 1. Later fonts just swap the texture.
  if (getTextureAtlas()) {
    setTexture(texture);
  } else if (!initWithTexture(texture,
                              static_cast<unsigned int>(std::max<size_t>(m_sString.size(), 1)))) {
    return false;
  }
  m_config = config;
  m_sFntFile = fntFile;
  m_bHasFont = true;
  m_bOpacityModifyRGB = texture->hasPremultipliedAlpha();
  createFontChars();
  return true;
}

void LabelBMFont::setString(const char* text) {
  m_sString = text ? text : "";
  createFontChars();
}

void LabelBMFont::setWidth(float width) {
  m_fWidth = width;
  createFontChars();
}

void LabelBMFont::setAlignment(TextAlignment alignment) {
  m_eAlignment = alignment;
  createFontChars();
}

void LabelBMFont::setLineBreakWithoutSpace(bool breakWithoutSpace) {
  m_bLineBreakWithoutSpace = breakWithoutSpace;
  createFontChars();
}

void LabelBMFont::createFontChars() {
  Array* children = getChildren();
  if (!m_bHasFont) {
    m_nLineCount = 0;
    setContentSize(Size(0, 0));
    return;
  }
  struct Placed {
    uint32_t id;
    float penX;
  };
  struct Line {
    std::vector<Placed> chars;
    float width = 0;
  };
  std::vector<uint32_t> text = FontRenderer::decodeUtf8(m_sString);
  // A character missing from the font takes no room. A previous id of 0 stands for the start of a
  // line.
  auto advance = [&](uint32_t id, uint32_t previous) {
    const BMFontChar* c = m_config.charFor(id);
    return c ? static_cast<float>(c->xAdvance + m_config.kerning(previous, id)) : 0.0f;
  };
  std::vector<Line> lines(1);
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '\n') {
      lines.emplace_back();
      ++i;
      continue;
    }
    // One word (or one character when breaking anywhere), with the
    // spaces after it.
    size_t end = i;
    // A space is a unit of its own, so "ab cd" splits into "ab", " " and "cd".
    if (m_bLineBreakWithoutSpace || text[i] == ' ') {
      end = i + 1;
    } else {
      while (end < text.size() && text[end] != ' ' && text[end] != '\n') ++end;
    }
    float wordWidth = 0;
    uint32_t previous = lines.back().chars.empty() ? 0 : lines.back().chars.back().id;
    for (size_t k = i; k < end; ++k) {
      wordWidth += advance(text[k], previous);
      previous = text[k];
    }
    Line& line = lines.back();
    // An empty line accepts a word of any length, and the small tolerance absorbs rounding in the
    // sums. With a width of 100, a line at 70 cannot take a word of 40.
    bool fits = m_fWidth <= 0 || line.chars.empty() || line.width + wordWidth <= m_fWidth + 1e-3f;
    if (!fits && text[i] == ' ') {  // a space at the break is dropped
      lines.emplace_back();
      i = end;
      continue;
    }
    if (!fits) lines.emplace_back();
    // Widths are worked out again per character, because the word may have moved to a new line
    // where its first character has no kerning partner.
    for (size_t k = i; k < end; ++k) {
      Line& target = lines.back();
      uint32_t prev = target.chars.empty() ? 0 : target.chars.back().id;
      float step = advance(text[k], prev);
      // With a width of 50 and characters of 20, the third would reach 60 and starts a new line.
      // An empty line takes its character even if that is too wide, so each cut line holds at
      // least one.
      if (m_fWidth > 0 && !target.chars.empty() && target.width + step > m_fWidth + 1e-3f) {
        lines.emplace_back();  // a word longer than the line is cut
        prev = 0;
        step = advance(text[k], 0);
      }
      // Fetched again because emplace_back() may have moved the lines, which would leave target
      // dangling.
      Line& into = lines.back();
      into.chars.push_back(
          Placed{text[k], into.width + static_cast<float>(m_config.kerning(prev, text[k]))});
      into.width += step;
    }
    i = end;
  }
  // Trailing spaces do not count towards a line's width.
  for (Line& line : lines) {
    bool trimmed = false;
    while (!line.chars.empty() && line.chars.back().id == ' ') {
      line.chars.pop_back();
      trimmed = true;
    }
    if (trimmed) {
      const BMFontChar* last =
          line.chars.empty() ? nullptr : m_config.charFor(line.chars.back().id);
      // The width is rebuilt from the last character kept: a pen position of 28 and an advance of
      // 12 give 40.
      line.width = last ? line.chars.back().penX + static_cast<float>(last->xAdvance) : 0.0f;
    }
  }
  float longest = 0;
  for (const Line& line : lines) longest = std::max(longest, line.width);
  float boxWidth = m_fWidth > 0 ? m_fWidth : longest;
  float lineHeight = static_cast<float>(m_config.lineHeight());
  float totalHeight = lineHeight * static_cast<float>(lines.size());
  m_nLineCount = static_cast<int>(lines.size());

  // Counts only characters that are drawn and doubles as the sprite tag, so tags run from 0
  // without gaps and the next layout finds the same sprites.
  unsigned int index = 0;
  for (size_t l = 0; l < lines.size(); ++l) {
    const Line& line = lines[l];
    // In a box of 200, a line of 120 moves by 40 when centred and by 80 when right-aligned.
    float shift = m_eAlignment == kTextAlignmentCenter  ? (boxWidth - line.width) / 2.0f
                  : m_eAlignment == kTextAlignmentRight ? boxWidth - line.width
                                                        : 0.0f;
    for (const Placed& placed : line.chars) {
      const BMFontChar* c = m_config.charFor(placed.id);
      if (!c) {
        renderLog(" ... LabelBMFont: no character %u in %s", placed.id, m_sFntFile.c_str());
        continue;
      }
      Rect rect(static_cast<float>(c->x) + m_obImageOffset.x,
                static_cast<float>(c->y) + m_obImageOffset.y, static_cast<float>(c->width),
                static_cast<float>(c->height));
      Sprite* sprite = static_cast<Sprite*>(getChildByTag(static_cast<int>(index)));
      if (!sprite) {
        sprite = new Sprite();
        sprite->initWithTexture(getTexture(), rect);
        addChild(sprite, 0, static_cast<int>(index));
        sprite->release();
      } else {
        sprite->setTextureRect(rect, false, rect.size);
        sprite->setVisible(true);
      }
      sprite->setOpacityModifyRGB(m_bOpacityModifyRGB);
      sprite->setColor(m_sColor);
      sprite->setOpacity(m_nOpacity);
      // The line offset is subtracted from the total height, so the first line is at the top. With
      // two lines of 20, the second starts at 40 - 20 = 20; an offset of 3 and a height of 10 then
      // give y = 12.
      sprite->setPosition(
          Point(placed.penX + shift + static_cast<float>(c->xOffset) + rect.size.width / 2.0f,
                totalHeight - lineHeight * static_cast<float>(l) - static_cast<float>(c->yOffset) -
                    rect.size.height / 2.0f));
      ++index;
    }
  }
  // Characters of a longer earlier text stay as hidden sprites.
  children = getChildren();
  // Since tags have no gaps, the child count ends the search: going from 5 characters to 3 hides
  // tags 3 and 4.
  for (unsigned int k = index; children && k < children->count(); ++k) {
    Sprite* sprite = static_cast<Sprite*>(getChildByTag(static_cast<int>(k)));
    if (sprite) sprite->setVisible(false);
  }
  // An empty text still counts as one line above but gets no height.
  setContentSize(Size(boxWidth, m_sString.empty() ? 0 : totalHeight));
}

// Hidden sprites are updated too. The cast requires that the label's children are all Sprites.
void LabelBMFont::setColor(const Color3B& color) {
  m_sColor = color;
  Array* children = getChildren();
  for (unsigned int i = 0; children && i < children->count(); ++i)
    static_cast<Sprite*>(children->objectAtIndex(i))->setColor(color);
}

void LabelBMFont::setOpacity(uint8_t opacity) {
  m_nOpacity = opacity;
  Array* children = getChildren();
  for (unsigned int i = 0; children && i < children->count(); ++i)
    static_cast<Sprite*>(children->objectAtIndex(i))->setOpacity(opacity);
}

void LabelBMFont::setOpacityModifyRGB(bool modify) {
  m_bOpacityModifyRGB = modify;
  Array* children = getChildren();
  for (unsigned int i = 0; children && i < children->count(); ++i)
    static_cast<Sprite*>(children->objectAtIndex(i))->setOpacityModifyRGB(modify);
}

}  // namespace engine
