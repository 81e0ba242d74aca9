/*
 * Draws a text from equal cells of one atlas frame. init cuts the strip into template sprites
 * keyed by character, and updateString then lets each template write its quad at every index where
 * its character stands. Text and alignment changes rebuild all quads, while the templates stay
 * until the next init or destruction.
 */
#include "qzgui/label/QZLabelPNG.h"

#include <cstring>

#include "platform/engine/EngineLog.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteFrame.h"
#include "platform/render/TextureAtlas.h"
#include "qzgui/label/QZLabelStrip.h"

namespace QZGUI {

QZLabelPNG* QZLabelPNG::create(const char* text, const char* chars, const char* frameName,
                               float advance, QZTextAlignment hAlignment,
                               QZVerticalTextAlignment vAlignment) {
  QZLabelPNG* label = new QZLabelPNG();
  if (!label->init(text, chars, frameName, advance, hAlignment, vAlignment)) {
    delete label;
    return nullptr;
  }
  label->autorelease();
  return label;
}

QZLabelPNG::QZLabelPNG()
    : m_fAdvance(0),
      m_eHAlignment(kQZTextAlignmentLeft),
      m_eVAlignment(kQZVerticalTextAlignmentTop) {}

QZLabelPNG::~QZLabelPNG() {
  releaseChars();
}

void QZLabelPNG::releaseChars() {
  for (auto& entry : m_mapChars) entry.second->release();
  m_mapChars.clear();
}

bool QZLabelPNG::init(const char* text, const char* chars, const char* frameName, float advance,
                      QZTextAlignment hAlignment, QZVerticalTextAlignment vAlignment) {
  QZLabelStrip strip;
  if (!strip.load("qzLabelPNG", chars, frameName)) return false;
  engine::Texture2D* texture = strip.frame->getTexture();
  if (!initWithTexture(texture, static_cast<unsigned int>(strip.count))) {
    engine::engineLog(engine::kLogError, "qzLabelPNG: no batch over the frame %s", frameName);
    return false;
  }
  m_obCellSize = engine::Size(strip.cellWidth, strip.rect.size.height);
  // Drops the templates of an earlier init, which would otherwise leak or mix with the new strip.
  releaseChars();
  for (size_t i = 0; i < strip.count; ++i) {
    engine::Rect cell = strip.cell(i);
    engine::Sprite* sprite = engine::Sprite::createWithTexture(texture, cell);
    if (sprite == nullptr) continue;
    // Passes on whether the frame lies rotated in the atlas, which the creation call above is not
    // told.
    sprite->setTextureRect(cell, strip.rotated, m_obCellSize);
    // With a top-left anchor, the position set in updateString is the cell's top-left corner.
    sprite->setAnchorPoint(engine::Point(0, 1));
    sprite->retain();
    // Indexing the map adds a null entry for a new character, hence the null test before the
    // release.
    engine::Sprite*& slot = m_mapChars[chars[i]];
    if (slot != nullptr) slot->release();  // a repeated character keeps the last cell
    slot = sprite;
  }
  m_fAdvance = advance;
  m_eHAlignment = hAlignment;
  m_eVAlignment = vAlignment;
  // Comes after the advance and alignments, because updateString reads them.
  if (text != nullptr) setString(text);
  return true;
}

void QZLabelPNG::setString(const char* text) {
  m_sString = text != nullptr ? text : "";
  updateString();
}

void QZLabelPNG::setHorizontalAlignment(QZTextAlignment alignment) {
  m_eHAlignment = alignment;
  updateString();
}

void QZLabelPNG::setVerticalAlignment(QZVerticalTextAlignment alignment) {
  m_eVAlignment = alignment;
  updateString();
}

void QZLabelPNG::setColor(const engine::Color3B& color) {
  for (auto& entry : m_mapChars) entry.second->setColor(color);
}

void QZLabelPNG::updateString() {
  engine::TextureAtlas* atlas = getTextureAtlas();
  if (atlas == nullptr) return;
  const unsigned int length = static_cast<unsigned int>(m_sString.size());
  atlas->removeAllQuads();
  if (atlas->getCapacity() < length && !atlas->resizeCapacity(length)) return;
  // Counts bytes, including those with no cell. Three bytes at advance 20 give 60, so centred text
  // starts at -30, with cells at -30, -10 and 10, and right-aligned text starts at -60.
  const float total = static_cast<float>(length) * m_fAdvance;
  float x = m_eHAlignment == kQZTextAlignmentCenter  ? -(total * 0.5f)
            : m_eHAlignment == kQZTextAlignmentRight ? -total
                                                     : 0.0f;
  // Cells hang down from y: at cell height 30, centre starts at 15 and bottom at 30, which puts
  // the lower edge on the origin.
  const float y = m_eVAlignment == kQZVerticalTextAlignmentCenter   ? m_obCellSize.height * 0.5f
                  : m_eVAlignment == kQZVerticalTextAlignmentBottom ? m_obCellSize.height
                                                                    : 0.0f;
  // The advance sits in the loop header so that a missing character, which skips the body, still
  // takes up its width.
  for (unsigned int i = 0; i < length; ++i, x += m_fAdvance) {
    const char c = m_sString[i];
    auto found = m_mapChars.find(c);
    if (found == m_mapChars.end()) {
      // The slot stays zero (removeAllQuads): nothing is drawn there.
      engine::engineLog(engine::kLogError, "qzLabelPNG ERROR:can't find char '%c'.", c);
      continue;
    }
    engine::Sprite* sprite = found->second;
    sprite->setPosition(engine::Point(x, y));
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(i);
    // The shared sprite must be dirty for updateTransform to write a quad. For "11" the same
    // sprite fills index 0 and then index 1.
    sprite->setDirty(true);
    sprite->updateTransform();
  }
}

}  // namespace QZGUI
