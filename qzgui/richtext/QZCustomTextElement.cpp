/*
 * Wraps one TTF label in a widget that takes the label's size. create runs initTextElement, which
 * runs the base init and then hands the label slot by reference to setUpElementLabel. Because the
 * slot is filled on the first successful call, a later initTextElement restyles the same label
 * instead of adding a second child.
 */
#include "qzgui/richtext/QZCustomTextElement.h"

#include "qzgui/base/QZTextFormat.h"

namespace QZGUI {

bool setUpElementLabel(QZWidget* element, engine::LabelTTF*& label, const char* text,
                       const char* fontName, int fontSize, int color) {
  const char* t = text ? text : "";
  const char* f = fontName ? fontName : "";
  if (label != nullptr) {
    label->setFontName(f);
    label->setFontSize(static_cast<float>(fontSize));
    label->setString(t);
    // A text the engine could not draw leaves the label without a texture.
    if (*t != '\0' && label->getTexture() == nullptr) return false;
  } else {
    label = engine::LabelTTF::create(t, f, static_cast<float>(fontSize));
    if (label == nullptr) return false;
    // This is the slot's own reference, matched by safeRelease in the destructor.
    label->retain();
    element->addChild(label);
  }
  label->setColor(colorFromRGB(color));
  label->setAnchorPoint(engine::Point(0, 0));
  // Measured last, once text and font are in place, so the element takes the size of the new text.
  element->setContentSize(label->getContentSize());
  return true;
}

QZCustomTextElement::QZCustomTextElement() : m_pLabel(nullptr) {}

QZCustomTextElement::~QZCustomTextElement() {
  engine::safeRelease(m_pLabel);
}

QZCustomTextElement* QZCustomTextElement::create(const char* text, const char* fontName,
                                                 int fontSize, int color) {
  QZCustomTextElement* element = new QZCustomTextElement();
  if (!element->initTextElement(text, fontName, fontSize, color)) {
    // Still owned here, as autorelease has not run yet.
    delete element;
    return nullptr;
  }
  element->autorelease();
  return element;
}

bool QZCustomTextElement::initTextElement(const char* text, const char* fontName, int fontSize,
                                          int color) {
  if (!init()) return false;
  return setUpElementLabel(this, m_pLabel, text, fontName, fontSize, color);
}

bool QZCustomTextElement::touchBegan(engine::Touch*, engine::Event*) {
  return false;
}

}  // namespace QZGUI
