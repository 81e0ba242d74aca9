/*
 * Builds a text input whose field is a rich-text one, made during initialisation, and forwards
 * typed text and deletions to it.
 */
#include "qzgui/text/QZRichTextInput.h"

namespace QZGUI {

QZRichTextInput* QZRichTextInput::create(bool vertical) {
  QZRichTextInput* input = new QZRichTextInput();
  if (!input->initTextInput(vertical)) {
    delete input;
    return nullptr;
  }
  // Set after initialisation, when the field exists, so that the size reaches the field, its
  // scroll box and its display as well.
  input->setContentSize(engine::Size(100, 124));
  input->autorelease();
  return input;
}

QZRichTextField* QZRichTextInput::getTextField() {
  return dynamic_cast<QZRichTextField*>(m_pTextField);
}

bool QZRichTextInput::initTextInput(bool vertical) {
  if (!QZBaseTextInput::initTextInput()) return false;
  QZRichTextField* field = QZRichTextField::create(vertical);
  if (field == nullptr) return false;
  setTextField(field);
  return true;
}

// Ignored when getTextField finds no rich field.
void QZRichTextInput::appendString(const char* text, int length) {
  QZRichTextField* field = getTextField();
  if (field != nullptr) field->appendString(text, length);
}

void QZRichTextInput::removeBackward() {
  QZRichTextField* field = getTextField();
  if (field != nullptr) field->removeBackward();
}

}  // namespace QZGUI
