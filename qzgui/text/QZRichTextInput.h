#pragma once
// A text input around a QZRichTextField (markup text), 100 x 124 when made,
// that can type text in as if from the keyboard and remove the last
// character or tag.
#include "qzgui/text/QZBaseTextInput.h"
#include "qzgui/text/QZRichTextField.h"

namespace QZGUI {

class QZRichTextInput : public QZBaseTextInput {
 public:
  // Autoreleased, 100 x 124; null on failure.
  static QZRichTextInput* create(bool vertical);

  // The field as a rich field (null when another kind was set).
  QZRichTextField* getTextField() override;
  using QZBaseTextInput::initTextInput;
  virtual bool initTextInput(bool vertical);
  void appendString(const char* text, int length);
  void removeBackward();
};

}  // namespace QZGUI
