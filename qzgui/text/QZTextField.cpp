/*
 * Joins keyboard input to a label. Typed and deleted text goes through the virtual setString,
 * where the base class stores it, and the label is then given the stored members. The placeholder
 * takes the same route, while the colour, font name and font size are kept by the label alone.
 * Attaching and detaching the keyboard switch m_bInputing and the label's caret together. The
 * label exists only once initWithPlaceHolder has made it, so the methods that use it test it
 * first.
 */
#include "qzgui/text/QZTextField.h"

#include <cstring>

#include "platform/engine/EngineLog.h"
#include "qzgui/base/QZHeldNode.h"
#include "qzgui/text/QZTextChars.h"
#include "qzgui/text/QZTextFieldTTF.h"

namespace QZGUI {

QZTextField* QZTextField::create(const char* placeholder, const char* fontName, float fontSize) {
  QZTextField* field = new QZTextField();
  if (!field->initWithPlaceHolder(placeholder, fontName, fontSize)) {
    // Deleted before autorelease is called, so the pool holds no pointer to it.
    delete field;
    return nullptr;
  }
  field->autorelease();
  return field;
}

QZTextField::QZTextField() : m_bPassword(false), m_bInputing(false), m_pDisplayLabel(nullptr) {}

QZTextField::~QZTextField() {
  engine::safeRelease(m_pDisplayLabel);
}

bool QZTextField::initWithPlaceHolder(const char* placeholder, const char* fontName,
                                      float fontSize) {
  if (!QZWidget::init()) return false;
  // A repeated init takes the earlier label out first, so the field does not end up with two.
  if (m_pDisplayLabel != nullptr) {
    removeChild(m_pDisplayLabel, true);
    engine::safeRelease(m_pDisplayLabel);
  }
  // Retained as well: a script may remove the field's children.
  holdNode(m_pDisplayLabel,
           QZTextFieldTTF::textFieldWithPlaceHolder(placeholder, fontName, fontSize));
  if (m_pDisplayLabel == nullptr) {
    engine::engineLog(engine::kLogError,
                      " ... QZTextField: no display label in font '%s' at size %g",
                      fontName != nullptr ? fontName : "", static_cast<double>(fontSize));
    return false;
  }
  // The label's left edge at mid-height is its anchor, in place of the (0, 0) its factory sets. In
  // a field 40 high that point lies at (0, 20).
  m_pDisplayLabel->setAnchorPoint(engine::Point(0, 0.5f));
  addChild(m_pDisplayLabel);
  m_pDisplayLabel->setPosition(engine::Point(0, getContentSize().height * 0.5f));
  if (placeholder != nullptr) setPlaceHolder(placeholder);
  // Hands a password mode chosen before this init on to the new label.
  setIsPasswordType(m_bPassword);
  return true;
}

void QZTextField::setContentSize(const engine::Size& size) {
  QZWidget::setContentSize(size);
  if (m_pDisplayLabel != nullptr)
    m_pDisplayLabel->setPosition(engine::Point(0, size.height * 0.5f));
}

bool QZTextField::attachWithIME() {
  m_bInputing = QZBaseTextField::attachWithIME();
  if (m_bInputing && m_pDisplayLabel != nullptr) m_pDisplayLabel->setIsOpenCursorShow(true);
  return m_bInputing;
}

bool QZTextField::detachWithIME() {
  const bool detached = QZBaseTextField::detachWithIME();
  // A refused detach leaves both the flag and the caret as they were.
  if (detached) {
    m_bInputing = false;
    if (m_pDisplayLabel != nullptr) m_pDisplayLabel->setIsOpenCursorShow(false);
  }
  return detached;
}

void QZTextField::didDetachWithIME() {
  // The flag and caret go off before the base call, so whatever it runs already finds the field
  // without input.
  m_bInputing = false;
  if (m_pDisplayLabel != nullptr) m_pDisplayLabel->setIsOpenCursorShow(false);
  QZBaseTextField::didDetachWithIME();
}

void QZTextField::setString(const char* text) {
  // The base runs first because the label is given the base's text and count, not the argument.
  QZBaseTextField::setString(text);
  if (m_pDisplayLabel != nullptr) m_pDisplayLabel->setString(m_sText.c_str(), m_nCharCount);
}

void QZTextField::setPlaceHolder(const char* text) {
  QZBaseTextField::setPlaceHolder(text);
  if (m_pDisplayLabel != nullptr) m_pDisplayLabel->setPlaceHolder(m_sPlaceHolder.c_str());
}

void QZTextField::setColorSpaceHolder(const engine::Color3B& color) {
  QZBaseTextField::setColorSpaceHolder(color);
  if (m_pDisplayLabel != nullptr) m_pDisplayLabel->setColorSpaceHolder(color);
}

void QZTextField::setColor(const engine::Color3B& color) {
  if (m_pDisplayLabel != nullptr) m_pDisplayLabel->setColor(color);
}

const engine::Color3B& QZTextField::getColor() {
  return m_pDisplayLabel != nullptr ? m_pDisplayLabel->getColor() : engine::kColorWhite;
}

void QZTextField::setFontName(const char* fontName) {
  if (m_pDisplayLabel != nullptr) m_pDisplayLabel->setFontName(fontName);
}

const char* QZTextField::getFontName() {
  return m_pDisplayLabel != nullptr ? m_pDisplayLabel->getFontName() : "";
}

void QZTextField::setFontSize(float fontSize) {
  if (m_pDisplayLabel != nullptr) m_pDisplayLabel->setFontSize(fontSize);
}

float QZTextField::getFontSize() {
  return m_pDisplayLabel != nullptr ? m_pDisplayLabel->getFontSize() : 0.f;
}

void QZTextField::setIsPasswordType(bool password) {
  m_bPassword = password;
  if (m_pDisplayLabel != nullptr) m_pDisplayLabel->setIsPasswordType(password);
}

// Appends the bytes before the first newline, then detaches if there was one: "ab\ncd" adds "ab"
// and drops "cd", and a lone newline only detaches. The length decides where the text ends, so no
// terminator is needed.
void QZTextField::insertText(const char* text, int length) {
  if (text == nullptr || length <= 0) return;
  size_t bytes = static_cast<size_t>(length);
  const void* newline = std::memchr(text, '\n', bytes);
  const bool ended = newline != nullptr;
  if (ended) bytes = static_cast<size_t>(static_cast<const char*>(newline) - text);
  if (bytes > 0) setString((m_sText + std::string(text, bytes)).c_str());
  if (ended) detachWithIME();
}

void QZTextField::deleteBackward() {
  if (m_sText.empty()) return;
  // A whole character goes at once: of 5 stored bytes whose last character takes 3, the first 2
  // remain.
  const size_t k = lastCharBytes(m_sText);
  if (k >= m_sText.size())
    setString("");
  else
    setString(m_sText.substr(0, m_sText.size() - k).c_str());
}

}  // namespace QZGUI
