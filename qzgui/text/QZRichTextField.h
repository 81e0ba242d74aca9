#pragma once
// A text field whose text is rich-text markup, shown by a rich-text widget
// inside a scroll box that keeps the end of the text in view: vertical (many
// lines, the display growing with the text and never shrinking below the
// field) or horizontal (one line whose end, with room for the caret, stays
// at the right edge). A newline that follows other typed text is dropped;
// a newline alone (or an empty insertion) ends the input.
#include "qzgui/text/QZBaseTextField.h"

namespace QZGUI {

class QZCustomRichTextField;
class QZScrollBox;

class QZRichTextField : public QZBaseTextField {
 public:
  // Autoreleased, anchor (0, 0); null when initialisation fails.
  static QZRichTextField* create(bool vertical);

  QZRichTextField();
  ~QZRichTextField() override;
  bool initRichTextField(bool vertical);

  void setContentSize(const engine::Size& size) override;
  bool attachWithIME() override;
  bool detachWithIME() override;
  // Stores the markup and renders it.
  void setString(const char* text) override;
  // Stored only: the rich display shows no placeholder.
  void setPlaceHolder(const char* text) override;
  // The display's default text format; without a display white, "" and 0.
  void setColor(const engine::Color3B& color) override;
  const engine::Color3B& getColor() override;
  void setFontName(const char* fontName) override;
  const char* getFontName() override;
  void setFontSize(float fontSize) override;
  float getFontSize() override;
  // Also when another field takes the keyboard: the caret goes off.
  void didDetachWithIME() override;
  void insertText(const char* text, int length) override;
  // The last tag or character of the markup.
  void deleteBackward() override;

  void appendString(const char* text, int length);
  void removeBackward();
  void updateScrollContentPos();

  QZScrollBox* getScrollBox() const { return m_pScrollBox; }
  QZCustomRichTextField* getRichDisplay() const { return m_pRichDisplay; }
  bool isVertical() const { return m_bVertical; }

 private:
  // Display height v, the inset remeasured, the offset (0, v).
  engine::Point resizeDisplayHeight(float height);

  QZScrollBox* m_pScrollBox;              // a child, also retained
  QZCustomRichTextField* m_pRichDisplay;  // the scroll box's content, also retained
  bool m_bVertical;
  engine::Color3B m_sColor;  // what getColor last read
};

}  // namespace QZGUI
