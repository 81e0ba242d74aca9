#pragma once
// The display of a single-line text field: a TTF label that shows the
// placeholder in the placeholder colour while the text is empty, one '*'
// per character in password mode, and a caret after the text that blinks
// every 0.55 s while it is switched on. getString gives the real text, not
// what is shown; the label's own one-argument setString stays beside the
// field's setString (text, charCount).
#include <string>

#include "platform/engine/Geometry.h"
#include "platform/engine/Types.h"
#include "platform/render/LabelTTF.h"
#include "qzgui/label/QZTextAlignment.h"

namespace QZGUI {

class QZTextFieldTTF : public engine::LabelTTF {
 public:
  // Autoreleased, anchor (0, 0); null when the label cannot be made (a font
  // size the engine refuses).
  static QZTextFieldTTF* textFieldWithPlaceHolder(const char* placeholder, const char* fontName,
                                                  float fontSize);
  static QZTextFieldTTF* textFieldWithPlaceHolder(const char* placeholder,
                                                  const engine::Size& dimensions,
                                                  QZTextAlignment alignment, const char* fontName,
                                                  float fontSize);

  QZTextFieldTTF();
  ~QZTextFieldTTF() override;

  // The label initialised with the placeholder as its text.
  bool initWithPlaceHolder(const char* placeholder, const char* fontName, float fontSize);
  bool initWithPlaceHolder(const char* placeholder, const engine::Size& dimensions,
                           QZTextAlignment alignment, const char* fontName, float fontSize);

  void draw() override;
  const char* getString() const override { return m_sText.c_str(); }
  using engine::LabelTTF::setString;
  // Stores the text and shows it: the placeholder while it is empty, else
  // in password mode one '*' per character (at most the text's characters,
  // whatever the count says), else the text.
  virtual void setString(const char* text, int charCount);
  // Shown at once while the text is empty.
  virtual void setPlaceHolder(const char* text);
  virtual const char* getPlaceHolder() { return m_sPlaceHolder.c_str(); }
  virtual bool getIsPasswordType() { return m_bPassword; }
  // Shown from the next setString on.
  virtual void setIsPasswordType(bool password) { m_bPassword = password; }
  virtual bool getIsOpenCursorShow() { return m_bCursorShown; }
  virtual bool getCursorVisible() { return m_bCursorVisible; }
  virtual const engine::Color3B& getColorSpaceHolder() { return m_sColorSpaceHolder; }
  virtual void setColorSpaceHolder(const engine::Color3B& color) { m_sColorSpaceHolder = color; }

  // Schedules the blink (on) or stops it (off); nothing when unchanged.
  void setIsOpenCursorShow(bool show);
  // Flips the blink phase.
  void updateCursor(float dt);

 private:
  bool m_bPassword;
  bool m_bCursorShown;
  bool m_bCursorVisible;
  engine::Color3B m_sColorSpaceHolder;
  std::string m_sText;
  std::string m_sPlaceHolder;
};

}  // namespace QZGUI
