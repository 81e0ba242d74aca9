/*
 * Wraps one text field in a clipped, touchable widget and passes text, font and focus calls on to
 * it. initTextInput makes no field, so setTextField has to supply one before those calls have any
 * effect. The hit test of QZWidget::touchBegan decides whether a touch gives the field the
 * keyboard or takes it away.
 */
#include "qzgui/text/QZBaseTextInput.h"

#include "qzgui/base/QZHeldNode.h"
#include "qzgui/text/QZBaseTextField.h"

namespace QZGUI {

QZBaseTextInput* QZBaseTextInput::create() {
  QZBaseTextInput* input = new QZBaseTextInput();
  if (!input->initTextInput()) {
    delete input;
    return nullptr;
  }
  input->autorelease();
  return input;
}

QZBaseTextInput::QZBaseTextInput() : m_bInputEnabled(true), m_pTextField(nullptr) {
  m_nTouchPriority = kTextInputTouchPriority;
}

QZBaseTextInput::~QZBaseTextInput() {
  engine::safeRelease(m_pTextField);
}

bool QZBaseTextInput::initTextInput() {
  if (!QZWidget::init()) return false;
  setClippingToBounds(true);
  setTouchEnabled(true);
  return true;
}

// Claims a touch on the input even if attaching fails, for example while input is disabled.
bool QZBaseTextInput::touchBegan(engine::Touch* touch, engine::Event* event) {
  if (QZWidget::touchBegan(touch, event)) {
    attachWithIME();
    return true;
  }
  detachWithIME();
  return false;
}

bool QZBaseTextInput::attachWithIME() {
  return m_pTextField != nullptr && m_bInputEnabled && m_pTextField->attachWithIME();
}

// Does not look at m_bInputEnabled, so a field attached before input was disabled can still let
// the keyboard go.
bool QZBaseTextInput::detachWithIME() {
  return m_pTextField != nullptr && m_pTextField->detachWithIME();
}

void QZBaseTextInput::setTextField(QZBaseTextField* field) {
  if (field == nullptr) return;
  if (field != m_pTextField) {
    // This extra reference keeps the new field alive during the swap and is given back after
    // addChild. The old field must leave the child list before holdNode, because m_pTextField no
    // longer points to it afterwards.
    field->retain();
    if (m_pTextField != nullptr) removeChild(m_pTextField, true);
    holdNode(m_pTextField, field);
    addChild(field);
    field->release();
  }
  field->setContentSize(getContentSize());
  field->setAnchorPoint(engine::Point(0, 0));
}

// Together with the sizing in setTextField this keeps both rectangles equal, whichever of size and
// field is set first.
void QZBaseTextInput::setContentSize(const engine::Size& size) {
  QZWidget::setContentSize(size);
  if (m_pTextField != nullptr) m_pTextField->setContentSize(size);
}

// Here and in the setters below, a value given while there is no field is dropped, not kept for a
// later one.
void QZBaseTextInput::setMaxLength(int length) {
  if (m_pTextField != nullptr) m_pTextField->setMaxLength(length);
}

void QZBaseTextInput::setString(const char* text) {
  if (m_pTextField != nullptr) m_pTextField->setString(text);
}

const char* QZBaseTextInput::getString() {
  return m_pTextField != nullptr ? m_pTextField->getString() : "";
}

void QZBaseTextInput::setPlaceHolder(const char* text) {
  if (m_pTextField != nullptr) m_pTextField->setPlaceHolder(text);
}

void QZBaseTextInput::setColorSpaceHolder(const engine::Color3B& color) {
  if (m_pTextField != nullptr) m_pTextField->setColorSpaceHolder(color);
}

void QZBaseTextInput::setColor(const engine::Color3B& color) {
  if (m_pTextField != nullptr) m_pTextField->setColor(color);
}

const engine::Color3B& QZBaseTextInput::getColor() {
  return m_pTextField != nullptr ? m_pTextField->getColor() : engine::kColorWhite;
}

void QZBaseTextInput::setFontName(const char* fontName) {
  if (m_pTextField != nullptr) m_pTextField->setFontName(fontName);
}

const char* QZBaseTextInput::getFontName() {
  return m_pTextField != nullptr ? m_pTextField->getFontName() : "";
}

void QZBaseTextInput::setFontSize(float fontSize) {
  if (m_pTextField != nullptr) m_pTextField->setFontSize(fontSize);
}

float QZBaseTextInput::getFontSize() {
  return m_pTextField != nullptr ? m_pTextField->getFontSize() : 0.f;
}

}  // namespace QZGUI
