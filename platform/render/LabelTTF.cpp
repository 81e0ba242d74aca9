/*
 * Turns text settings into a texture that the inherited sprite draws. The shorter create and init
 * forms fill in defaults and end in the six-argument initWithString, which stores the settings and
 * makes the first rendering. After that each setter compares, stores and calls updateTexture, so a
 * changed value costs one full rendering at once and an unchanged one costs nothing. A failed
 * rendering makes create return null, but a setter reports nothing: the label keeps the new value
 * and shows no picture.
 */
#include "platform/render/LabelTTF.h"

#include <vector>

#include "platform/render/RenderLog.h"
#include "platform/render/Texture2D.h"

namespace engine {

LabelTTF* LabelTTF::create() {
  LabelTTF* label = new LabelTTF();
  if (!label->init()) {
    label->release();
    return nullptr;
  }
  label->autorelease();
  return label;
}

LabelTTF* LabelTTF::create(const char* text, const char* fontName, float fontSize) {
  return create(text, fontName, fontSize, Size(0, 0), kTextAlignmentCenter,
                kVerticalTextAlignmentTop);
}

LabelTTF* LabelTTF::create(const char* text, const char* fontName, float fontSize,
                           const Size& dimensions, TextAlignment hAlignment) {
  return create(text, fontName, fontSize, dimensions, hAlignment, kVerticalTextAlignmentTop);
}

LabelTTF* LabelTTF::create(const char* text, const char* fontName, float fontSize,
                           const Size& dimensions, TextAlignment hAlignment,
                           VerticalTextAlignment vAlignment) {
  // Nothing else holds the new label yet, so a failure has to release it here. On success
  // autorelease hands that first reference on, and a caller who wants to keep the label must
  // retain it.
  LabelTTF* label = new LabelTTF();
  if (!label->initWithString(text, fontName, fontSize, dimensions, hAlignment, vAlignment)) {
    label->release();
    return nullptr;
  }
  label->autorelease();
  return label;
}

// m_bReady stays false until the six-argument initWithString has stored all the settings; a setter
// called before that only records its value, and the later init overwrites it.
LabelTTF::LabelTTF()
    : m_sFontName(""),
      m_fFontSize(12.0f),
      m_eHAlignment(kTextAlignmentCenter),
      m_eVAlignment(kVerticalTextAlignmentTop),
      m_bReady(false) {}

LabelTTF::~LabelTTF() = default;

bool LabelTTF::init() {
  return initWithString("", "", 12.0f);
}

bool LabelTTF::initWithString(const char* text, const char* fontName, float fontSize) {
  return initWithString(text, fontName, fontSize, Size(0, 0), kTextAlignmentCenter,
                        kVerticalTextAlignmentTop);
}

bool LabelTTF::initWithString(const char* text, const char* fontName, float fontSize,
                              const Size& dimensions, TextAlignment hAlignment) {
  return initWithString(text, fontName, fontSize, dimensions, hAlignment,
                        kVerticalTextAlignmentTop);
}

bool LabelTTF::initWithString(const char* text, const char* fontName, float fontSize,
                              const Size& dimensions, TextAlignment hAlignment,
                              VerticalTextAlignment vAlignment) {
  if (!Sprite::init()) return false;
  m_sString = text ? text : "";
  m_sFontName = fontName ? fontName : "";
  m_fFontSize = fontSize;
  m_obDimensions = dimensions;
  m_eHAlignment = hAlignment;
  m_eVAlignment = vAlignment;
  m_bReady = true;
  return updateTexture();
}

bool LabelTTF::updateTexture() {
  if (!m_bReady) return false;
  TextBitmap bitmap;
  if (!FontRenderer::render(m_sString, m_sFontName, m_fFontSize, m_obDimensions.width,
                            m_obDimensions.height, m_eHAlignment, m_eVAlignment, &bitmap)) {
    renderLog(" ... LabelTTF: cannot render text in font '%s' at size %g", m_sFontName.c_str(),
              static_cast<double>(m_fFontSize));
    showNothing();
    return false;
  }
  // Each axis is decided alone: a positive box side wins, otherwise the bitmap's side is used.
  // Dimensions of (200, 0) with a bitmap 180 wide and 34 high give a content size of 200 x 34.
  Size contentSize(
      m_obDimensions.width > 0 ? m_obDimensions.width : static_cast<float>(bitmap.width),
      m_obDimensions.height > 0 ? m_obDimensions.height : static_cast<float>(bitmap.height));
  // A rendering without pixels counts as success: there is no texture to make, but the label still
  // takes the size of its box.
  if (bitmap.width == 0 || bitmap.height == 0) {
    setTexture(nullptr);
    setTextureRect(Rect(0, 0, 0, 0), false, contentSize);
    return true;
  }
  // All bytes start at 255 for white, then each pixel's coverage replaces its fourth byte: pixel 4
  // of a 3 x 2 bitmap writes byte 19 of 24. The cast comes first so that the product is computed
  // in size_t, not int. The alpha must hold no more than width * height entries.
  std::vector<uint8_t> rgba(static_cast<size_t>(bitmap.width) * bitmap.height * 4, 255);
  for (size_t i = 0; i < bitmap.alpha.size(); ++i) rgba[i * 4 + 3] = bitmap.alpha[i];
  Texture2D* texture = new Texture2D();
  if (!texture->initWithData(
          rgba.data(), kTexture2DPixelFormat_RGBA8888, static_cast<unsigned>(bitmap.width),
          static_cast<unsigned>(bitmap.height),
          Size(static_cast<float>(bitmap.width), static_cast<float>(bitmap.height)))) {
    texture->release();
    renderLog(" ... LabelTTF: no texture of %d x %d for its text", bitmap.width, bitmap.height);
    showNothing();
    return false;
  }
  setTexture(texture);
  // The sprite has to take its own hold in setTexture before this first reference is dropped; the
  // other order could destroy the texture too early.
  texture->release();
  setTextureRect(Rect(0, 0, static_cast<float>(bitmap.width), static_cast<float>(bitmap.height)),
                 false, contentSize);
  return true;
}

// A text that cannot be drawn shows nothing rather than the previous one:
// no texture, the box's size (zero without a box).
void LabelTTF::showNothing() {
  setTexture(nullptr);
  setTextureRect(Rect(0, 0, 0, 0), false,
                 Size(m_obDimensions.width > 0 ? m_obDimensions.width : 0,
                      m_obDimensions.height > 0 ? m_obDimensions.height : 0));
}

void LabelTTF::setString(const char* text) {
  std::string value = text ? text : "";
  if (value == m_sString) return;
  m_sString = value;
  updateTexture();
}

void LabelTTF::setFontName(const char* fontName) {
  std::string value = fontName ? fontName : "";
  if (value == m_sFontName) return;
  m_sFontName = value;
  updateTexture();
}

void LabelTTF::setFontSize(float fontSize) {
  if (fontSize == m_fFontSize) return;
  m_fFontSize = fontSize;
  updateTexture();
}

void LabelTTF::setDimensions(const Size& dimensions) {
  if (dimensions.equals(m_obDimensions)) return;
  m_obDimensions = dimensions;
  updateTexture();
}

void LabelTTF::setHorizontalAlignment(TextAlignment alignment) {
  if (alignment == m_eHAlignment) return;
  m_eHAlignment = alignment;
  updateTexture();
}

void LabelTTF::setVerticalAlignment(VerticalTextAlignment alignment) {
  if (alignment == m_eVAlignment) return;
  m_eVAlignment = alignment;
  updateTexture();
}

}  // namespace engine
