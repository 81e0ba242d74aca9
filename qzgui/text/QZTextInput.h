#pragma once
// A text input around a single-line QZTextField made from a placeholder
// and a text format (the default format's font, size and colour when none
// is given), with a password mode.
#include "qzgui/text/QZBaseTextInput.h"

namespace QZGUI {

class QZTextFormat;

class QZTextInput : public QZBaseTextInput {
 public:
  // Autoreleased; null when the field cannot be made.
  static QZTextInput* create(const char* placeholder, QZTextFormat* format);

  using QZBaseTextInput::initTextInput;
  virtual bool initTextInput(const char* placeholder, QZTextFormat* format);
  void setIsPasswordType(bool password);
  bool getIsPasswordType();
};

}  // namespace QZGUI
