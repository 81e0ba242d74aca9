/*
 * Keeps a widget and the bitmap-font label inside it in step. Changes to the font, text, line
 * breaking or size end in updateContentSize, which either copies the label's size to the widget
 * or, in fixed mode, re-applies the two stored alignments. Colour and opacity pass straight to the
 * label, since they do not affect layout. The label may be null, so the methods check for it, and
 * the getters then return neutral defaults.
 */
#include "qzgui/label/QZLabelBMFont.h"

#include "platform/render/LabelBMFont.h"
#include "qzgui/base/QZHeldNode.h"

namespace QZGUI {

QZLabelBMFont* QZLabelBMFont::create() {
  QZLabelBMFont* label = new QZLabelBMFont();
  if (!label->init()) {
    delete label;
    return nullptr;
  }
  label->autorelease();
  return label;
}

QZLabelBMFont* QZLabelBMFont::create(const char* text, const char* fntFile, float width,
                                     QZTextAlignment alignment, const engine::Point& imageOffset) {
  // The plain create has already run the widget's init and autoreleased the label, so a failure
  // below must not delete it.
  QZLabelBMFont* label = create();
  if (label == nullptr || !label->initWithString(text, fntFile, width, alignment, imageOffset))
    return nullptr;  // the autoreleased label goes with the pool
  return label;
}

QZLabelBMFont::QZLabelBMFont()
    : m_bAutoSize(true),
      m_pBMFont(nullptr),
      m_eAlignment(kQZTextAlignmentCenter),
      m_eVAlignment(kQZVerticalTextAlignmentCenter) {
  setBMFont(engine::LabelBMFont::create());
}

QZLabelBMFont::~QZLabelBMFont() {
  engine::safeRelease(m_pBMFont);
}

bool QZLabelBMFont::init() {
  if (!QZWidget::init()) return false;
  updateContentSize();
  return true;
}

bool QZLabelBMFont::initWithString(const char* text, const char* fntFile, float width,
                                   QZTextAlignment alignment, const engine::Point& imageOffset) {
  if (m_pBMFont == nullptr ||
      !m_pBMFont->initWithString(text, fntFile, width,
                                 static_cast<engine::TextAlignment>(alignment), imageOffset))
    return false;
  updateContentSize();
  // The positions computed in this class are those of the label's middle, which holds only with a
  // centre anchor.
  m_pBMFont->setAnchorPoint(engine::Point(0.5f, 0.5f));
  return true;
}

void QZLabelBMFont::setBMFont(engine::LabelBMFont* label) {
  // Setting the held label again must stop here, or it would be removed with clean-up and then
  // added back.
  if (label == m_pBMFont) return;
  // Has to run while the member still names the old label.
  if (m_pBMFont != nullptr) removeChild(m_pBMFont, true);
  holdNode(m_pBMFont, label);
  if (label != nullptr) addChild(label);
  updateContentSize();
}

bool QZLabelBMFont::setFntFile(const char* fntFile) {
  if (m_pBMFont == nullptr) return false;
  bool loaded = m_pBMFont->setFntFile(fntFile);
  updateContentSize();
  return loaded;
}

const char* QZLabelBMFont::getFntFile() const {
  return m_pBMFont != nullptr ? m_pBMFont->getFntFile() : "";
}

void QZLabelBMFont::setString(const char* text) {
  if (m_pBMFont == nullptr) return;
  m_pBMFont->setString(text);
  updateContentSize();
}

const char* QZLabelBMFont::getString() const {
  return m_pBMFont != nullptr ? m_pBMFont->getString() : "";
}

void QZLabelBMFont::setLineBreakWithoutSpace(bool breakWithoutSpace) {
  if (m_pBMFont == nullptr) return;
  m_pBMFont->setLineBreakWithoutSpace(breakWithoutSpace);
  updateContentSize();
}

void QZLabelBMFont::setColor(const engine::Color3B& color) {
  if (m_pBMFont != nullptr) m_pBMFont->setColor(color);
}

const engine::Color3B& QZLabelBMFont::getColor() const {
  // Static because the method returns a reference, which must outlive the call when there is no
  // label.
  static const engine::Color3B kWhite(255, 255, 255);
  return m_pBMFont != nullptr ? m_pBMFont->getColor() : kWhite;
}

void QZLabelBMFont::setOpacity(uint8_t opacity) {
  if (m_pBMFont != nullptr) m_pBMFont->setOpacity(opacity);
}

uint8_t QZLabelBMFont::getOpacity() const {
  return m_pBMFont != nullptr ? m_pBMFont->getOpacity() : 255;
}

void QZLabelBMFont::setOpacityModifyRGB(bool modify) {
  if (m_pBMFont != nullptr) m_pBMFont->setOpacityModifyRGB(modify);
}

bool QZLabelBMFont::isOpacityModifyRGB() const {
  return m_pBMFont != nullptr && m_pBMFont->isOpacityModifyRGB();
}

void QZLabelBMFont::setAlignment(QZTextAlignment alignment) {
  m_eAlignment = alignment;
  if (m_pBMFont != nullptr) m_pBMFont->setAlignment(static_cast<engine::TextAlignment>(alignment));
}

// In auto-size mode the value is not even stored, so an alignment set then has no effect after
// switching to fixed mode. The y axis points up: in a widget 100 high with a label 40 high, the
// middle goes to 80 for top, 50 for centre and 20 for bottom.
void QZLabelBMFont::setVerticalAlignment(QZVerticalTextAlignment alignment) {
  if (m_bAutoSize) return;
  m_eVAlignment = alignment;
  if (m_pBMFont == nullptr) return;
  const engine::Size& size = getContentSize();
  const float labelHeight = m_pBMFont->getContentSize().height;
  // An alignment outside the three cases keeps the present height and only re-centres the label
  // horizontally.
  float y = m_pBMFont->getPosition().y;
  switch (alignment) {
    case kQZVerticalTextAlignmentTop:
      y = size.height - labelHeight * 0.5f;
      break;
    case kQZVerticalTextAlignmentCenter:
      y = size.height * 0.5f;
      break;
    case kQZVerticalTextAlignmentBottom:
      y = labelHeight * 0.5f;
      break;
  }
  m_pBMFont->setPosition(engine::Point(size.width * 0.5f, y));
}

void QZLabelBMFont::setContentSize(const engine::Size& size) {
  if (m_bAutoSize) return;
  // The line width changes first, because wrapping can alter the label's height, which the
  // vertical alignment in updateContentSize depends on.
  if (m_pBMFont != nullptr) m_pBMFont->setWidth(size.width);
  QZWidget::setContentSize(size);
  updateContentSize();
}

void QZLabelBMFont::setAutoSize(bool autoSize) {
  m_bAutoSize = autoSize;
  // Width 0 lifts the wrapping. On leaving auto size, the widget keeps its last size and that
  // width becomes the line width.
  if (m_pBMFont != nullptr) m_pBMFont->setWidth(autoSize ? 0 : getContentSize().width);
  updateContentSize();
}

void QZLabelBMFont::updateContentSize() {
  if (m_pBMFont == nullptr) return;
  if (m_bAutoSize) {
    const engine::Size& size = m_pBMFont->getContentSize();
    QZWidget::setContentSize(size);
    m_pBMFont->setPosition(engine::Point(size.width * 0.5f, size.height * 0.5f));
    return;
  }
  // Horizontal first: the vertical step then reads the label's height and writes the final
  // position.
  setAlignment(m_eAlignment);
  setVerticalAlignment(m_eVAlignment);
}

}  // namespace QZGUI
