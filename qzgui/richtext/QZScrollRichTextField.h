#pragma once
// A rich-text field inside a scroll box, for texts longer than the view.
// The text field is kept at least as tall as the view, follows the end of
// the text when auto scroll is on, and touches go either to the text's
// links and images or to the scroll box (whose own touch handling is off).
// Link clicks pass on to this widget's callback: the script tap handler,
// then the native target, with the URL string.
#include "qzgui/base/QZCallback.h"
#include "qzgui/base/QZWidget.h"
#include "qzgui/richtext/QZCustomRichTextField.h"
#include "qzgui/scroll/QZScrollBox.h"

namespace QZGUI {

class QZScrollRichTextField : public QZWidget, public QZCallback {
 public:
  QZScrollRichTextField();
  ~QZScrollRichTextField() override;
  // Autoreleased, or null when the initialisation fails.
  static QZScrollRichTextField* create(const engine::Size& size, int direction,
                                       engine::Object* target, engine::SEL_CallFuncO handler);
  static QZScrollRichTextField* create(const engine::Size& size, int direction);
  // The window's size, vertical.
  static QZScrollRichTextField* create();
  bool initTextField(const engine::Size& size, int direction);

  virtual bool getIsAutoScroll() { return m_bAutoScroll; }
  virtual QZScrollBox* getScrollBox() { return m_pScrollBox; }
  virtual QZCustomRichTextField* getTextField() const { return m_pTextField; }

  void appendRichText(const char* markup);
  void richText(const char* markup);
  void clear();
  // Nothing without a line; the lines and the scroll extent stay until
  // the next operation that places them.
  void removeLastLine();
  int getLineCount() const;
  void setLineCountLimit(int limit);
  // This widget, the box, then updateTextSize.
  void setContentSize(const engine::Size& size) override;
  void setTextFielSize(const engine::Size& size);
  // Null or the field held change nothing.
  void setTextField(QZCustomRichTextField* field);
  void setIsAutoScroll(bool autoScroll);
  void onClickLinkBack(engine::Object* sender);
  // The text field at least the view's height; with auto scroll the end shown.
  void updateTextSize();

  // To the text when a link or image takes the touch, else to the box.
  bool touchBegan(engine::Touch* touch, engine::Event* event) override;
  void touchMoved(engine::Touch* touch, engine::Event* event) override;
  void touchEnded(engine::Touch* touch, engine::Event* event) override;
  // To whichever took the touch, so that the box does not keep tracking it.
  void touchCancelled(engine::Touch* touch, engine::Event* event) override;

 private:
  int textHeight() const;

  bool m_bAutoScroll;
  QZScrollBox* m_pScrollBox;
  QZCustomRichTextField* m_pTextField;
  bool m_bTextHasTouch;
};

}  // namespace QZGUI
