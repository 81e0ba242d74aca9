/*
 * Cuts a picture strip into a map from byte to texture rectangle, and rebuilds one child sprite
 * per mapped byte whenever the text changes. init fills the map, the texture and the character
 * width and then runs updateString; setString swaps the text and runs it too. Each sprite carries
 * a reference for the list beside its parent's, so both updateString and the destructor give that
 * one back. Colour and opacity reach just the sprites present at the call, so a rebuild starts
 * without them.
 */
#include "qzgui/label/QZLabelSprites.h"

#include "platform/engine/EngineLog.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteFrame.h"
#include "platform/render/Texture2D.h"
#include "qzgui/label/QZLabelStrip.h"

namespace QZGUI {

QZLabelSprites* QZLabelSprites::create(const char* text, const char* chars, const char* frameName,
                                       int charWidth) {
  QZLabelSprites* label = new QZLabelSprites();
  if (!label->init(text, chars, frameName, charWidth)) {
    delete label;
    return nullptr;
  }
  label->autorelease();
  return label;
}

QZLabelSprites* QZLabelSprites::create() {
  QZLabelSprites* label = new QZLabelSprites();
  label->autorelease();
  return label;
}

QZLabelSprites::QZLabelSprites() : m_pTexture(nullptr), m_bRotated(false), m_nCharWidth(0) {}

QZLabelSprites::~QZLabelSprites() {
  for (engine::Sprite* sprite : m_vSprites) sprite->release();
  if (m_pTexture != nullptr) m_pTexture->release();
}

bool QZLabelSprites::init(const char* text, const char* chars, const char* frameName,
                          int charWidth) {
  QZLabelStrip strip;
  if (!strip.load("QZLabelSprites", chars, frameName)) return false;
  engine::Texture2D* texture = strip.frame->getTexture();
  // Retained before the old texture is released: when both are the same object, the other order
  // could drop its last reference.
  texture->retain();
  if (m_pTexture != nullptr) m_pTexture->release();
  m_pTexture = texture;
  m_bRotated = strip.rotated;
  m_mapChars.clear();
  // A byte that occurs twice in the strip keeps its last cell: with "0120", '0' maps to cell 3.
  for (size_t i = 0; i < strip.count; ++i) m_mapChars[chars[i]] = strip.cell(i);
  m_nCharWidth = charWidth;
  m_sString = text != nullptr ? text : "";
  updateString();
  return true;
}

void QZLabelSprites::setProperty(const char* text, const char* chars, const char* frameName,
                                 int charWidth) {
  init(text, chars, frameName, charWidth);
}

void QZLabelSprites::setString(const char* text) {
  if (text == nullptr) {
    engine::engineLog(engine::kLogWarn, "QZLabelSprites: set a null string.");
    return;
  }
  // init skips this check and calls updateString itself, since a new strip needs new sprites even
  // for the same text.
  if (m_sString == text) return;
  m_sString = text;
  updateString();
}

void QZLabelSprites::updateString() {
  for (engine::Sprite* sprite : m_vSprites) {
    sprite->removeFromParentAndCleanup(true);
    sprite->release();
  }
  m_vSprites.clear();
  float height = 0;
  for (size_t i = 0; i < m_sString.size(); ++i) {
    const char c = m_sString[i];
    auto found = m_mapChars.find(c);
    // A label made without init has an empty map, so its bytes all end here and the null texture
    // is not reached.
    if (found == m_mapChars.end()) {
      engine::engineLog(engine::kLogError, "QZLabelSprites ERROR: couldn't find char '%c'.", c);
      continue;
    }
    const engine::Rect& cell = found->second;
    engine::Sprite* sprite = engine::Sprite::createWithTexture(m_pTexture, cell);
    if (sprite == nullptr) continue;
    sprite->setTextureRect(cell, m_bRotated, cell.size);
    sprite->setAnchorPoint(engine::Point(0, 0));
    // Placed by byte index, not by sprites made: at width 20 the third byte stands at x = 40 even
    // when the second has no cell.
    sprite->setPosition(engine::Point(static_cast<float>(i) * static_cast<float>(m_nCharWidth), 0));
    addChild(sprite);
    sprite->retain();
    m_vSprites.push_back(sprite);
    // Cells of one strip share the frame's height, so the last one will do; with no sprite it
    // stays 0.
    height = cell.size.height;
  }
  QZWidget::setContentSize(engine::Size(
      static_cast<float>(m_sString.size()) * static_cast<float>(m_nCharWidth), height));
}

void QZLabelSprites::setColor(const engine::Color3B& color) {
  for (engine::Sprite* sprite : m_vSprites) sprite->setColor(color);
}

void QZLabelSprites::setOpacity(int opacity) {
  for (engine::Sprite* sprite : m_vSprites) sprite->setOpacity(static_cast<uint8_t>(opacity % 256));
}

}  // namespace QZGUI
