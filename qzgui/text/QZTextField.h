#pragma once
// The single-line text field: the text shown left-aligned and centred
// vertically in a QZTextFieldTTF, an optional password mask, and a blinking
// caret while the field has the keyboard. A newline typed ends the input
// after the text typed before it.
#include "qzgui/text/QZBaseTextField.h"

namespace QZGUI {

class QZTextFieldTTF;

class QZTextField : public QZBaseTextField {
 public:
  // Autoreleased; null when the display label cannot be made (a font size
  // the engine refuses).
  static QZTextField* create(const char* placeholder, const char* fontName, float fontSize);

  QZTextField();
  ~QZTextField() override;
  bool initWithPlaceHolder(const char* placeholder, const char* fontName, float fontSize);

  // The label at (0, height / 2).
  void setContentSize(const engine::Size& size) override;
  bool attachWithIME() override;
  bool detachWithIME() override;
  void setString(const char* text) override;
  void setPlaceHolder(const char* text) override;
  // The display label's colour, font name and font size; without a label
  // white, "" and 0, and the setters do nothing.
  void setColor(const engine::Color3B& color) override;
  const engine::Color3B& getColor() override;
  void setFontName(const char* fontName) override;
  const char* getFontName() override;
  void setFontSize(float fontSize) override;
  float getFontSize() override;
  void setColorSpaceHolder(const engine::Color3B& color) override;
  // Also when another field takes the keyboard: the caret goes off.
  void didDetachWithIME() override;
  void insertText(const char* text, int length) override;
  void deleteBackward() override;

  virtual bool getIsPasswordType() { return m_bPassword; }
  virtual bool getIsInputing() { return m_bInputing; }
  // Shown from the next change of the text on.
  void setIsPasswordType(bool password);
  QZTextFieldTTF* getDisplayLabel() const { return m_pDisplayLabel; }

 private:
  bool m_bPassword;
  bool m_bInputing;
  QZTextFieldTTF* m_pDisplayLabel;  // a child, also retained
};

}  // namespace QZGUI
