#pragma once
// The keyboard side of text entry: a widget that the engine's IME
// dispatcher types into. It keeps the entered text as UTF-8 bytes with a
// count of its characters, cut to a maximum number of characters (0 or less
// is no limit) whenever the text is stored, a placeholder and its colour,
// opens the device keyboard when it becomes the keyboard's target and closes
// it when it lets go, and passes the dispatcher's notes to its delegate.
// Fields do not react to touches: text inputs attach and detach them.
#include <string>

#include "platform/engine/IMEDelegate.h"
#include "platform/engine/Types.h"
#include "qzgui/base/QZWidget.h"
#include "qzgui/text/QZTextFieldDelegate.h"

namespace QZGUI {

class QZBaseTextField : public QZWidget, public engine::IMEDelegate {
 public:
  QZBaseTextField();
  ~QZBaseTextField() override;

  // The dispatcher's attach, then the view shows the keyboard; the attach
  // result.
  bool attachWithIME() override;
  // The dispatcher's detach, then the view hides the keyboard.
  bool detachWithIME() override;
  // Stores the text cut to the maximum length (null stores "").
  virtual void setString(const char* text);
  virtual const char* getString() { return m_sText.c_str(); }
  virtual void setPlaceHolder(const char* text);
  virtual const char* getPlaceHolder() { return m_sPlaceHolder.c_str(); }
  virtual void setColor(const engine::Color3B& color) = 0;
  virtual const engine::Color3B& getColor() = 0;
  virtual void setFontName(const char* fontName) = 0;
  virtual const char* getFontName() = 0;
  virtual void setFontSize(float fontSize) = 0;
  virtual float getFontSize() = 0;
  virtual QZTextFieldDelegate* getDelegate() { return m_pDelegate; }
  // Not owned.
  virtual void setDelegate(QZTextFieldDelegate* delegate) { m_pDelegate = delegate; }
  virtual int getCharCount() { return m_nCharCount; }
  virtual const engine::Color3B& getColorSpaceHolder() { return m_sColorSpaceHolder; }
  virtual void setColorSpaceHolder(const engine::Color3B& color) { m_sColorSpaceHolder = color; }
  virtual int getMaxLength() { return m_nMaxLength; }
  // Applies from the next setString or insertion on.
  virtual void setMaxLength(int length) { m_nMaxLength = length; }

  bool canAttachWithIME() override { return true; }
  void didAttachWithIME() override;
  bool canDetachWithIME() override { return true; }
  void didDetachWithIME() override;
  void insertText(const char* text, int length) override;
  void deleteBackward() override;
  const char* getContentText() override { return m_sText.c_str(); }
  void keyboardWillShow(engine::IMEKeyboardNotificationInfo& info) override;
  void keyboardDidShow(engine::IMEKeyboardNotificationInfo& info) override;
  void keyboardWillHide(engine::IMEKeyboardNotificationInfo& info) override;
  void keyboardDidHide(engine::IMEKeyboardNotificationInfo& info) override;

 protected:
  // The view's keyboard switch (nothing without a view).
  static void setKeyboardShown(bool shown);

  QZTextFieldDelegate* m_pDelegate;
  int m_nCharCount;
  engine::Color3B m_sColorSpaceHolder;
  int m_nMaxLength;
  std::string m_sText;
  std::string m_sPlaceHolder;
};

}  // namespace QZGUI
