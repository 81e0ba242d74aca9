#pragma once
// The touchable box around a text field: it holds one field as its child,
// sizes it to its own rectangle and clips it there, and turns touches into
// keyboard focus: a touch that begins on it attaches the keyboard to its
// field (when input is enabled), a touch that begins anywhere else detaches
// it. Touches are seen at priority -129, ahead of ordinary widgets, and not
// swallowed. The common text and font operations pass through to the field.
#include "platform/engine/Types.h"
#include "qzgui/base/QZWidget.h"
#include "qzgui/text/QZTextFieldDelegate.h"

namespace QZGUI {

class QZBaseTextField;

class QZBaseTextInput : public QZWidget, public QZTextFieldDelegate {
 public:
  static constexpr int kTextInputTouchPriority = -129;

  // Autoreleased, without a field until setTextField; null on failure.
  static QZBaseTextInput* create();

  QZBaseTextInput();
  ~QZBaseTextInput() override;

  // The widget's init, clipping to bounds, touch on.
  virtual bool initTextInput();
  // The field's operations; without a field the setters do nothing and the
  // getters give "", white, "" and 0.
  virtual void setString(const char* text);
  virtual const char* getString();
  virtual void setPlaceHolder(const char* text);
  virtual void setColorSpaceHolder(const engine::Color3B& color);
  virtual void setColor(const engine::Color3B& color);
  virtual const engine::Color3B& getColor();
  virtual void setFontName(const char* fontName);
  virtual const char* getFontName();
  virtual void setFontSize(float fontSize);
  virtual float getFontSize();
  virtual bool getInputEnabled() { return m_bInputEnabled; }
  // Later touches only: an attached field stays attached.
  virtual void setInputEnabled(bool enabled) { m_bInputEnabled = enabled; }
  virtual QZBaseTextField* getTextField() { return m_pTextField; }

  // The field's size follows.
  void setContentSize(const engine::Size& size) override;
  // On the input: attach and claim; elsewhere: detach and decline.
  bool touchBegan(engine::Touch* touch, engine::Event* event) override;

  bool attachWithIME();
  bool detachWithIME();
  // Replaces the field (sized to the input, anchor (0, 0)); null is ignored.
  void setTextField(QZBaseTextField* field);
  void setMaxLength(int length);

 protected:
  bool m_bInputEnabled;
  QZBaseTextField* m_pTextField;  // a child, also retained
};

}  // namespace QZGUI
