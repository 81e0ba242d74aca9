/*
 * Wraps a TTF text node in a widget and builds its outline. In auto-size mode, text and format
 * changes run through invalidataSize, setRealContentSize and updateContentLabelPos to
 * updateStroke, which comes last because it copies the text's final size and place. Outside that
 * mode they go straight to updateStroke, as alignment changes do in both. The held format supplies
 * font, size and colour, and its stroke is read afresh on each rebuild.
 */
#include "qzgui/label/QZLabel.h"

#include <cmath>

#include "platform/render/LabelTTF.h"
#include "platform/render/RenderTexture.h"
#include "qzgui/base/QZTextFormat.h"
#include "qzgui/base/QZTextManager.h"

namespace QZGUI {

namespace {
// The outline's stamps: every 30 degrees around the text's place.
constexpr int kOutlineStamps = 12;
constexpr float kDegreesToRadians = 0.017453292f;
}  // namespace

QZLabel* QZLabel::create() {
  QZLabel* label = new QZLabel();
  if (!label->init()) {
    delete label;
    return nullptr;
  }
  label->autorelease();
  return label;
}

QZLabel* QZLabel::create(const char* text, QZTextFormat* format) {
  QZLabel* label = new QZLabel();
  if (!label->initWithTextFormat(text, format)) {
    delete label;
    return nullptr;
  }
  label->autorelease();
  return label;
}

// The text node gets a reference beyond the one its parent holds, which lets updateStroke detach
// it without destroying it. No outline is built here; the first change of text, format, size or
// alignment does that.
QZLabel::QZLabel()
    : m_bAutoSize(true),
      m_pContentLabel(nullptr),
      m_pOutlineTexture(nullptr),
      m_pTextFormat(QZTextManager::GetDefaultTextFormat()) {
  m_pTextFormat->retain();
  m_pContentLabel = engine::LabelTTF::create("", m_pTextFormat->getFontNameText(),
                                             static_cast<float>(m_pTextFormat->m_nFontSize));
  if (m_pContentLabel != nullptr) {
    m_pContentLabel->setColor(colorFromRGB(m_pTextFormat->m_nColor));
    m_pContentLabel->retain();
    addChild(m_pContentLabel);
    m_pContentLabel->setHorizontalAlignment(engine::kTextAlignmentCenter);
    m_pContentLabel->setVerticalAlignment(engine::kVerticalTextAlignmentCenter);
  }
}

// The outline is owned only as a child, so removing the children lets it go. The text node also
// needs the release that pairs with the constructor's retain.
QZLabel::~QZLabel() {
  m_pTextFormat->release();
  removeAllChildrenWithCleanup(true);
  if (m_pContentLabel != nullptr) m_pContentLabel->release();
}

bool QZLabel::init() {
  return initWithTextFormat(nullptr, nullptr);
}

bool QZLabel::initWithTextFormat(const char* text, QZTextFormat* format) {
  if (!QZWidget::init()) return false;
  setLabelStringAndTextFormat(text, format);
  return true;
}

// A null leaves its half as it was, so init, which passes two nulls, keeps the constructor's
// format and empty text and triggers no re-size.
void QZLabel::setLabelStringAndTextFormat(const char* text, QZTextFormat* format) {
  setLabelTextFormat(format);
  setString(text);
}

void QZLabel::setLabelTextFormat(QZTextFormat* format) {
  if (format == nullptr) return;
  // Retained before the old one is released: if the same format is passed again and this is its
  // only reference, the other order would destroy it.
  format->retain();
  m_pTextFormat->release();
  m_pTextFormat = format;
  if (m_pContentLabel != nullptr) {
    m_pContentLabel->setFontName(format->getFontNameText());
    m_pContentLabel->setFontSize(static_cast<float>(format->m_nFontSize));
    m_pContentLabel->setColor(colorFromRGB(format->m_nColor));
  }
  // Re-sizing ends in updateStroke: one outline per change.
  if (m_bAutoSize)
    invalidataSize();
  else
    updateStroke();
}

void QZLabel::setString(const char* text) {
  if (text == nullptr) return;
  if (m_pContentLabel != nullptr) m_pContentLabel->setString(text);
  if (m_bAutoSize)
    invalidataSize();
  else
    updateStroke();
}

const char* QZLabel::getString() const {
  return m_pContentLabel != nullptr ? m_pContentLabel->getString() : "";
}

void QZLabel::setColor(const engine::Color3B& color) {
  if (m_pContentLabel == nullptr) return;
  m_pContentLabel->setColor(color);
  m_pTextFormat->m_nColor = colorToRGB(color);
}

// Turning auto size off keeps the current size and makes it the text's box; turning it on drops
// the box and takes the text's own size.
void QZLabel::setAutoSizeWithLabel(bool autoSize) {
  if (autoSize == m_bAutoSize) return;
  m_bAutoSize = autoSize;
  invalidataSize();
}

void QZLabel::invalidataSize() {
  engine::Size size = getContentSize();
  if (m_bAutoSize && m_pContentLabel != nullptr) {
    // Clears any box left from fixed mode first, so the size read next is that of the text itself.
    m_pContentLabel->setDimensions(engine::Size(0, 0));
    size = m_pContentLabel->getContentSize();
  }
  setRealContentSize(size);
}

void QZLabel::setContentSize(const engine::Size& size) {
  if (m_bAutoSize) return;
  setRealContentSize(size);
}

void QZLabel::setRealContentSize(const engine::Size& size) {
  // The base method is named because this class's override returns early in auto-size mode and
  // otherwise calls back here.
  QZWidget::setContentSize(size);
  if (!m_bAutoSize && m_pContentLabel != nullptr) m_pContentLabel->setDimensions(size);
  updateContentLabelPos();
}

void QZLabel::updateContentLabelPos() {
  if (m_pContentLabel != nullptr) {
    const engine::Size& size = getContentSize();
    m_pContentLabel->setPosition(engine::Point(size.width * 0.5f, size.height * 0.5f));
  }
  updateStroke();
}

void QZLabel::setHorizontalAlignment(QZTextAlignment alignment) {
  if (m_pContentLabel != nullptr)
    m_pContentLabel->setHorizontalAlignment(static_cast<engine::TextAlignment>(alignment));
  updateStroke();
}

QZTextAlignment QZLabel::getHorizontalAlignment() const {
  return m_pContentLabel != nullptr
             ? static_cast<QZTextAlignment>(m_pContentLabel->getHorizontalAlignment())
             : kQZTextAlignmentCenter;
}

void QZLabel::setVerticalAlignment(QZVerticalTextAlignment alignment) {
  if (m_pContentLabel != nullptr)
    m_pContentLabel->setVerticalAlignment(static_cast<engine::VerticalTextAlignment>(alignment));
  updateStroke();
}

QZVerticalTextAlignment QZLabel::getVerticalAlignment() const {
  return m_pContentLabel != nullptr
             ? static_cast<QZVerticalTextAlignment>(m_pContentLabel->getVerticalAlignment())
             : kQZVerticalTextAlignmentCenter;
}

void QZLabel::updateStroke() {
  const float s = m_pTextFormat->m_fStrokeSize;
  // Without an outline the one drawn for an earlier format or text goes.
  if (m_pOutlineTexture != nullptr) {
    removeChild(m_pOutlineTexture, true);
    m_pOutlineTexture = nullptr;
  }
  // The negated test rejects a NaN stroke as well as zero and negative ones.
  if (!(s > 0) || m_pContentLabel == nullptr) return;

  engine::LabelTTF* label = m_pContentLabel;
  removeChild(label, false);  // still held by m_pContentLabel's reference
  const engine::Size size = label->getContentSize();
  engine::RenderTexture* outline = engine::RenderTexture::create(
      static_cast<int>(size.width + 2.5f * s), static_cast<int>(size.height + 2.5f * s));
  if (outline != nullptr) {
    const engine::Point position = label->getPosition();
    const engine::Color3B color = label->getColor();
    const bool visible = label->isVisible();
    const engine::BlendFunc blend = label->getBlendFunc();
    label->setColor(m_pTextFormat->m_sStrokeColor);
    // A hidden label would leave no stamps, so it is shown while drawing; its own visibility
    // returns afterwards with the other saved values.
    label->setVisible(true);
    label->setBlendFunc(engine::BlendFunc{engine::kBlendSrcAlpha, engine::kBlendOne});
    const engine::Point anchor = label->getAnchorPoint();
    // The margin s leaves room for stamps left of and below the text. For a 100 by 30 text, centre
    // anchor and s = 2, the texture is 105 by 35 and the centre (52, 17); stamp 0 lands at (52,
    // 19), stamp 3 at (54, 17).
    const engine::Point centre(size.width * anchor.x + s, size.height * anchor.y + s);
    outline->begin();
    for (int i = 0; i < kOutlineStamps; ++i) {
      const float a = static_cast<float>(i * 30) * kDegreesToRadians;
      label->setPosition(engine::Point(centre.x + std::sin(a) * s, centre.y + std::cos(a) * s));
      label->visit();
    }
    outline->end();
    label->setPosition(position);
    label->setColor(color);
    label->setBlendFunc(blend);
    label->setVisible(visible);
    // Moves from the text's anchor to its middle: nothing for a centre anchor, plus half the size
    // for an anchor at (0, 0).
    outline->setPosition(engine::Point(position.x - (size.width * anchor.x - size.width * 0.5f),
                                       position.y - (size.height * anchor.y - size.height * 0.5f)));
    addChild(outline);
    m_pOutlineTexture = outline;
  }
  // Runs even when no texture could be made, or the text detached above would vanish.
  addChild(label);  // after the outline: the text is drawn over it
}

}  // namespace QZGUI
