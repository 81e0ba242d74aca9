/*
 * Shows one rich line by making the line's elements its own children, and passes touches on to
 * them. The constructor and destructor register and unregister the render with its owner field.
 * setLine swaps the children and then calls placeLine, which derives x and size from the line's
 * alignment and the owner's width. A touch is claimed by the first element that wants it, but its
 * end or cancel goes to each widget, and they sort out by their pressed flag whose it was.
 */
#include "qzgui/richtext/QZCustomRichLineRender.h"

#include "platform/engine/Array.h"
#include "qzgui/base/QZTextFormat.h"
#include "qzgui/richtext/QZCustomRichTextField.h"

namespace QZGUI {

QZCustomRichLineRender::QZCustomRichLineRender(QZCustomRichTextField* owner)
    : m_pOwner(owner), m_pLine(nullptr) {
  if (owner != nullptr) owner->addNamingRender(this);
}

QZCustomRichLineRender::~QZCustomRichLineRender() {
  // Unregistered first, so the owner does not keep a pointer to a render that is being destroyed.
  if (m_pOwner != nullptr) m_pOwner->removeNamingRender(this);
  removeAllChildrenWithCleanup(true);
  engine::safeRelease(m_pLine);
}

QZCustomRichLineRender* QZCustomRichLineRender::create(QZCustomRichTextField* owner) {
  QZCustomRichLineRender* render = new QZCustomRichLineRender(owner);
  if (!render->init()) {
    delete render;
    return nullptr;
  }
  render->autorelease();
  return render;
}

void QZCustomRichLineRender::setLine(QZCustomRichLine* line) {
  // The old children must go before the new are added: when the same line is set again, its
  // elements are already children here. They survive the removal because the line's array holds
  // them.
  removeAllChildrenWithCleanup(true);
  if (line != nullptr) line->retain();
  engine::safeRelease(m_pLine);
  m_pLine = line;
  if (line == nullptr) return;
  for (engine::Object* o : *line->getElements()) addChild(static_cast<engine::Node*>(o));
  placeLine();
}

// Compares the children with the elements by identity and order, so it turns false once a child
// has been removed or the line has grown. A line of four elements against three children fails on
// the count.
bool QZCustomRichLineRender::showsLine(QZCustomRichLine* line) const {
  if (line == nullptr || line != m_pLine) return false;
  engine::Array* elements = line->getElements();
  const unsigned count = m_pChildren ? m_pChildren->count() : 0;
  if (count != elements->count()) return false;
  for (unsigned i = 0; i < count; ++i)
    if (m_pChildren->objectAtIndex(i) != elements->objectAtIndex(i)) return false;
  return true;
}

void QZCustomRichLineRender::placeLine() {
  if (m_pLine == nullptr) return;
  const float ownerWidth = m_pOwner ? m_pOwner->getContentSize().width : 0;
  const float width = static_cast<float>(m_pLine->getWidth());
  float x = 0;
  if (m_pLine->getAlign() == Text_Format_ALIGN_CENTER)
    x = static_cast<float>(static_cast<int>((ownerWidth - width) * 0.5f));
  else if (m_pLine->getAlign() == Text_Format_ALIGN_RIGHT)
    x = static_cast<float>(static_cast<int>(ownerWidth - width));
  setPositionX(x);
  setContentSize(engine::Size(width, static_cast<float>(m_pLine->getHeight())));
}

// Does not call placeLine itself: without an owner the line is measured again while the render
// keeps its position and size.
void QZCustomRichLineRender::invalidateLine() {
  if (m_pLine == nullptr) return;
  m_pLine->invalidateLine();
  if (m_pOwner != nullptr) m_pOwner->updateVisibleLines();
}

bool QZCustomRichLineRender::touchBegan(engine::Touch* touch, engine::Event* event) {
  if (!isVisible() || !isTouchInside(touch) || m_pChildren == nullptr) return false;
  // Elements are asked in child order and the first to claim ends the search. Children that are
  // not widgets are passed over.
  for (engine::Object* o : *m_pChildren) {
    QZWidget* element = dynamic_cast<QZWidget*>(o);
    if (element != nullptr && element->touchBegan(touch, event)) return true;
  }
  return false;
}

void QZCustomRichLineRender::touchEnded(engine::Touch* touch, engine::Event* event) {
  if (!isVisible() || m_pChildren == nullptr) return;
  // An element's handler may change this render's children.
  engine::Array* children = m_pChildren->copy();
  children->retain();
  // The loop uses only the local copy and no member of the render, as a handler may have changed
  // those by then.
  for (engine::Object* o : *children)
    if (QZWidget* element = dynamic_cast<QZWidget*>(o)) element->touchEnded(touch, event);
  children->release();
}

// Has no visibility test, so a press is also undone in a render that was hidden meanwhile.
void QZCustomRichLineRender::touchCancelled(engine::Touch* touch, engine::Event* event) {
  if (m_pChildren == nullptr) return;
  engine::Array* children = m_pChildren->copy();
  children->retain();
  for (engine::Object* o : *children)
    if (QZWidget* element = dynamic_cast<QZWidget*>(o)) element->touchCancelled(touch, event);
  children->release();
}

}  // namespace QZGUI
