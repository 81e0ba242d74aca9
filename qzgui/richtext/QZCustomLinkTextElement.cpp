/*
 * Draws an underlined label and turns a press on it into a call to the owner's handler.
 * initTextElement stores the owner, handler and URL. touchBegan sets m_bPressed and shifts the
 * label, and touchEnded or touchCancelled undoes both. Only touchEnded goes on to callLinkHandler,
 * which the rich image element shares. The handler may destroy the element, so that call has to
 * stay the last step.
 */
#include "qzgui/richtext/QZCustomLinkTextElement.h"

#include "platform/render/DrawPrimitives.h"
#include "qzgui/richtext/QZCustomRichTextField.h"
#include "qzgui/richtext/QZCustomTextElement.h"

namespace QZGUI {

// Owner and URL arrive as pointers copied from the element. The references taken here keep both
// valid until the handler returns, even if it destroys the element that held the URL.
void callLinkHandler(engine::Object* owner, engine::SEL_CallFuncO handler, engine::String* url) {
  if (owner == nullptr || handler == nullptr || url == nullptr || url->length() == 0) return;
  owner->retain();
  url->retain();
  (owner->*handler)(url);
  url->release();
  owner->release();
}

QZCustomLinkTextElement::QZCustomLinkTextElement()
    : m_pLabel(engine::LabelTTF::create()),
      m_pOwner(nullptr),
      m_pHandler(nullptr),
      m_pLinkUrl(nullptr),
      m_bPressed(false) {
  if (m_pLabel != nullptr) {
    m_pLabel->retain();  // a script may remove the element's children
    m_pLabel->setAnchorPoint(engine::Point(0, 0));
    addChild(m_pLabel);
  }
}

QZCustomLinkTextElement::~QZCustomLinkTextElement() {
  removeAllChildrenWithCleanup(true);
  engine::safeRelease(m_pLabel);
  engine::safeRelease(m_pLinkUrl);
}

QZCustomLinkTextElement* QZCustomLinkTextElement::create(QZCustomRichTextField* owner,
                                                         engine::SEL_CallFuncO handler,
                                                         const char* text, const char* url,
                                                         const char* fontName, int fontSize,
                                                         int color, int tag) {
  QZCustomLinkTextElement* element = new QZCustomLinkTextElement();
  if (!element->initTextElement(owner, handler, text, url, fontName, fontSize, color, tag)) {
    delete element;
    return nullptr;
  }
  element->autorelease();
  return element;
}

bool QZCustomLinkTextElement::initTextElement(QZCustomRichTextField* owner,
                                              engine::SEL_CallFuncO handler, const char* text,
                                              const char* url, const char* fontName, int fontSize,
                                              int color, int tag) {
  if (!init()) return false;
  m_pOwner = owner;
  m_pHandler = handler;
  // The reference from new passes to m_pLinkUrl, so no retain follows. A null URL becomes an empty
  // string, which callLinkHandler ignores.
  engine::String* link = new engine::String(url ? url : "");
  engine::safeRelease(m_pLinkUrl);
  m_pLinkUrl = link;
  if (!setUpElementLabel(this, m_pLabel, text, fontName, fontSize, color)) return false;
  setTag(tag);
  return true;
}

void QZCustomLinkTextElement::draw() {
  const float w = m_obContentSize.width, h = m_obContentSize.height;
  if (m_bPressed)
    engine::drawSolidRect(engine::Point(0, 0), engine::Point(w, h),
                          engine::Color4F(1.0f, 0.9f, 1.0f, 0.3f));
  if (m_pLabel != nullptr) {
    const engine::Color3B& c = m_pLabel->getColor();
    engine::drawColor4B(c.r, c.g, c.b, 255);
    // The underline runs along y 0 of the element, not of the label, so it stays put while a
    // pressed label is shifted.
    engine::drawLine(engine::Point(0, 0), engine::Point(w, 0));
  }
}

bool QZCustomLinkTextElement::touchBegan(engine::Touch* touch, engine::Event*) {
  if (!isVisible() || !isTouchInside(touch)) return false;
  m_bPressed = true;
  if (m_pLabel != nullptr) m_pLabel->setPosition(engine::Point(1, -1));
  return true;
}

void QZCustomLinkTextElement::touchEnded(engine::Touch* touch, engine::Event*) {
  // The line's render passes the end of a touch to each of its widgets, so an element that did not
  // claim the press has to ignore it here.
  if (!m_bPressed) return;
  // The press is undone before the handler is called, because afterwards this element may no
  // longer exist.
  m_bPressed = false;
  if (m_pLabel != nullptr) m_pLabel->setPosition(engine::Point(0, 0));
  if (isTouchInside(touch))
    callLinkHandler(m_pOwner, static_cast<engine::SEL_CallFuncO>(m_pHandler), m_pLinkUrl);
}

// Restores the look as touchEnded does but leaves out the handler call, so a cancelled press has
// no effect outside the element.
void QZCustomLinkTextElement::touchCancelled(engine::Touch*, engine::Event*) {
  if (!m_bPressed) return;
  m_bPressed = false;
  if (m_pLabel != nullptr) m_pLabel->setPosition(engine::Point(0, 0));
}

}  // namespace QZGUI
