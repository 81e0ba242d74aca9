/*
 * Builds the single-line field from a text format and hands it to the base input, which keeps it
 * as m_pTextField. The password mode is held by that field and reached through a cast on each
 * call.
 */
#include "qzgui/text/QZTextInput.h"

#include "qzgui/base/QZTextFormat.h"
#include "qzgui/base/QZTextManager.h"
#include "qzgui/text/QZTextField.h"

namespace QZGUI {

QZTextInput* QZTextInput::create(const char* placeholder, QZTextFormat* format) {
  QZTextInput* input = new QZTextInput();
  if (!input->initTextInput(placeholder, format)) {
    delete input;
    return nullptr;
  }
  input->autorelease();
  return input;
}

bool QZTextInput::initTextInput(const char* placeholder, QZTextFormat* format) {
  if (!QZBaseTextInput::initTextInput()) return false;
  // GetDefaultTextFormat is already a copy without an outline.
  if (format == nullptr) format = QZTextManager::GetDefaultTextFormat();
  QZTextField* field = QZTextField::create(placeholder, format->getFontNameText(),
                                           static_cast<float>(format->m_nFontSize));
  // A failed field ends the init before setTextField, and create then returns null.
  if (field == nullptr) return false;
  field->setColor(colorFromRGB(format->m_nColor));
  setTextField(field);
  return true;
}

void QZTextInput::setIsPasswordType(bool password) {
  // m_pTextField has the base type; the cast gives null for another kind of field or for none, and
  // the call then does nothing.
  QZTextField* field = dynamic_cast<QZTextField*>(m_pTextField);
  if (field != nullptr) field->setIsPasswordType(password);
}

bool QZTextInput::getIsPasswordType() {
  QZTextField* field = dynamic_cast<QZTextField*>(m_pTextField);
  // Without a QZTextField the answer is false.
  return field != nullptr && field->getIsPasswordType();
}

}  // namespace QZGUI
