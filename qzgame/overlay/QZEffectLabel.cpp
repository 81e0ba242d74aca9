/*
 * Draws text from one picture by cutting a strip into equally wide glyphs and writing a quad for
 * each character that has one. init looks up the strip frame, builds the template sprites and
 * stores them by character; updateString then moves those templates along the text and has them
 * write their quads into the atlas. The templates are not added as children of the batch.
 */
#include "qzgame/overlay/QZEffectLabel.h"

#include <cstring>

#include "common/base/QZSingleton.h"
#include "common/log/QZLog.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteFrame.h"
#include "platform/render/TextureAtlas.h"
#include "qzcore/loader/QZUISpriteFrameCache.h"

QZEffectLabel* QZEffectLabel::create(const char* szText, const char* szGlyphs,
                                     const char* szStripFrame, float fMissingAdvance) {
  QZEffectLabel* pLabel = new QZEffectLabel();
  if (!pLabel->init(szText, szGlyphs, szStripFrame, fMissingAdvance)) {
    pLabel->release();
    return nullptr;
  }
  pLabel->autorelease();
  return pLabel;
}

QZEffectLabel::QZEffectLabel() : m_fMissingAdvance(0) {
  setAnchorPoint(engine::Point(0.5f, 0.5f));
}

QZEffectLabel::~QZEffectLabel() {
  for (auto& glyph : m_mapGlyphs) glyph.second->release();
}

bool QZEffectLabel::init(const char* szText, const char* szGlyphs, const char* szStripFrame,
                         float fMissingAdvance) {
  QZLog& log = QZSingleton<QZLog>::get_instance();
  size_t n = szGlyphs ? strlen(szGlyphs) : 0;
  engine::SpriteFrame* pFrame =
      szStripFrame ? QZUISpriteFrameCache::getInstance()->spriteFrameByName(szStripFrame) : nullptr;
  if (n == 0 || pFrame == nullptr) {
    log.error(" ... QZEffectLabel init failed, strip: %s, glyphs: %u",
              szStripFrame ? szStripFrame : "(null)", unsigned(n));
    return false;
  }
  if (!initWithTexture(pFrame->getTexture(), unsigned(n))) return false;

  const engine::Rect& strip = pFrame->getRect();
  const float gw = strip.size.width / float(n);
  const float gh = strip.size.height;
  m_glyphSize = engine::Size(gw, gh);
  for (size_t i = 0; i < n; ++i) {
    // In a rotated frame the strip runs along the texture's y axis. With a width of 100 and 10
    // glyphs, the glyph at i = 3 starts 30 along y there, or 30 along x otherwise.
    engine::Rect rect = pFrame->isRotated()
                            ? engine::Rect(strip.origin.x, strip.origin.y + float(i) * gw, gw, gh)
                            : engine::Rect(strip.origin.x + float(i) * gw, strip.origin.y, gw, gh);
    engine::Sprite* pGlyph = new engine::Sprite();
    if (!pGlyph->initWithTexture(pFrame->getTexture(), rect, pFrame->isRotated())) {
      pGlyph->release();
      log.error("[MyLabel] The sprite with name is not exists!");
      // The glyphs stored so far are released by the destructor.
      return false;
    }
    pGlyph->setAnchorPoint(engine::Point(0, 0));
    // Keys are single unsigned bytes, so values above 127 match the lookup in updateString.
    engine::Sprite*& slot = m_mapGlyphs[static_cast<unsigned char>(szGlyphs[i])];
    if (slot) slot->release();  // a repeated character keeps the last glyph
    slot = pGlyph;
  }
  m_fMissingAdvance = fMissingAdvance;
  m_sText = szText ? szText : "";
  if (!m_sText.empty()) updateString();
  return true;
}

void QZEffectLabel::setString(const char* szText) {
  m_sText = szText ? szText : "";
  updateString();
}

void QZEffectLabel::updateString() {
  engine::TextureAtlas* pAtlas = getTextureAtlas();
  if (pAtlas == nullptr) return;
  const unsigned nLength = unsigned(m_sText.size());
  pAtlas->removeAllQuads();
  // The batch starts with room for one quad per glyph in the strip, so a longer text needs more.
  if (pAtlas->getCapacity() < nLength) pAtlas->resizeCapacity(nLength);
  const float gw = m_glyphSize.width;
  float x = 0;
  for (unsigned k = 0; k < nLength; ++k) {
    unsigned char c = static_cast<unsigned char>(m_sText[k]);
    auto it = m_mapGlyphs.find(c);
    if (it == m_mapGlyphs.end()) {
      QZSingleton<QZLog>::get_instance().error(" ... QZEffectLabel ERROR:can't find char '%c'.",
                                               m_sText[k]);
      // With glyphs 10 wide and an advance of 4, an unknown character between 1 and 2 puts the 2
      // at x = 14.
      x += m_fMissingAdvance != 0 ? m_fMissingAdvance : gw;
      continue;
    }
    engine::Sprite* pGlyph = it->second;
    pGlyph->setPosition(engine::Point(x, 0));
    x += gw;
    // One sprite serves every occurrence of its character, so its quad has to be written before a
    // later pass moves it: for the text 11 it fills quad 0 at x = 0, then quad 1 at x = gw.
    pGlyph->setBatchNode(this);
    pGlyph->setAtlasIndex(k);
    pGlyph->setDirty(true);
    pGlyph->updateTransform();
  }
  setContentSize(engine::Size(float(nLength) * gw, m_glyphSize.height));
}

void QZEffectLabel::setColor(const engine::Color3B& color) {
  for (auto& glyph : m_mapGlyphs) glyph.second->setColor(color);
}
