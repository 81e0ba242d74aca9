#pragma once
// A run of plain rich text: one TTF label (a child, anchor (0, 0), also
// retained) in a widget of the label's size. It never claims a touch.
#include "platform/render/LabelTTF.h"
#include "qzgui/base/QZWidget.h"

namespace QZGUI {

class QZCustomTextElement : public QZWidget {
 public:
  QZCustomTextElement();
  ~QZCustomTextElement() override;
  // Autoreleased, or null when the label cannot be made.
  static QZCustomTextElement* create(const char* text, const char* fontName, int fontSize,
                                     int color);
  // Colour as 0xRRGGBB. False when the engine refuses the label.
  bool initTextElement(const char* text, const char* fontName, int fontSize, int color);

  bool touchBegan(engine::Touch* touch, engine::Event* event) override;
  engine::LabelTTF* getLabel() const { return m_pLabel; }

 private:
  engine::LabelTTF* m_pLabel;
};

// Sets up the label of a text element: an existing one gets the text, font
// and size; otherwise a new TTF label is made, retained in the slot (a
// script may remove the element's children) and added to the element.
// Then its colour, anchor (0, 0) and the element's size. False when the
// engine refuses the label (its font, size or texture).
bool setUpElementLabel(QZWidget* element, engine::LabelTTF*& label, const char* text,
                       const char* fontName, int fontSize, int color);

}  // namespace QZGUI
