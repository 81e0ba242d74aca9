/*
 * Joins a rich-text field and a scroll box into one widget. Calls that set, append or clear markup
 * change the field first and then run updateTextSize, which settles the field's height, updates
 * the box and, with auto scroll on, moves the offset. touchBegan picks the receiver of a touch and
 * records it in m_bTextHasTouch, which the later touch methods follow. Either child pointer may be
 * null after construction; initTextField then fails and create returns null.
 */
#include "qzgui/richtext/QZScrollRichTextField.h"

#include "common/log/QZLog.h"
#include "platform/engine/Director.h"
#include "qzgui/base/QZHeldNode.h"

namespace QZGUI {

QZScrollRichTextField::QZScrollRichTextField()
    : m_bAutoScroll(false), m_pScrollBox(nullptr), m_pTextField(nullptr), m_bTextHasTouch(false) {
  // Both retained as well: a script may remove this widget's children.
  holdNode(m_pScrollBox, QZScrollBox::create());
  if (m_pScrollBox != nullptr) {
    m_pScrollBox->setTouchEnabled(false);
    addChild(m_pScrollBox);
  }
  holdNode(m_pTextField, QZCustomRichTextField::create());
  if (m_pTextField != nullptr) {
    if (m_pScrollBox != nullptr) m_pScrollBox->appendNode(m_pTextField);
    m_pTextField->setTarget(this, callfuncO_selector(QZScrollRichTextField::onClickLinkBack));
  }
  setTouchEnabled(true);
}

QZScrollRichTextField::~QZScrollRichTextField() {
  // The text field may outlive this widget (a script holds it): no target.
  if (m_pTextField != nullptr) m_pTextField->setTarget(nullptr, nullptr);
  engine::safeRelease(m_pTextField);
  engine::safeRelease(m_pScrollBox);
}

QZScrollRichTextField* QZScrollRichTextField::create(const engine::Size& size, int direction,
                                                     engine::Object* target,
                                                     engine::SEL_CallFuncO handler) {
  QZScrollRichTextField* widget = new QZScrollRichTextField();
  if (!widget->initTextField(size, direction)) {
    delete widget;
    return nullptr;
  }
  widget->setTarget(target, handler);
  widget->autorelease();
  return widget;
}

QZScrollRichTextField* QZScrollRichTextField::create(const engine::Size& size, int direction) {
  return create(size, direction, nullptr, nullptr);
}

QZScrollRichTextField* QZScrollRichTextField::create() {
  return create(engine::Director::sharedDirector()->getWinSize(), kQZScrollBoxDirectionVertical);
}

bool QZScrollRichTextField::initTextField(const engine::Size& size, int direction) {
  if (!init() || m_pScrollBox == nullptr || m_pTextField == nullptr) return false;
  m_pTextField->richText("");
  m_pScrollBox->setDirection(direction);
  // Gives the field its width. The setContentSize call after it ends in updateTextSize, which
  // keeps that width and changes only the height.
  m_pTextField->setContentSize(size);
  setContentSize(size);
  return true;
}

// The larger of the text's height and the view's, with a fractional view height cut to a whole
// number. In a view 200 high, text of 120 gives 200 and text of 350 gives 350.
int QZScrollRichTextField::textHeight() const {
  int h = m_pTextField ? m_pTextField->getRichHeight() : 0;
  if (static_cast<float>(h) < m_obContentSize.height) h = static_cast<int>(m_obContentSize.height);
  return h;
}

void QZScrollRichTextField::updateTextSize() {
  if (m_pTextField == nullptr || m_pScrollBox == nullptr) return;
  const int h = textHeight();
  m_pTextField->setContentSize(
      engine::Size(m_pTextField->getContentSize().width, static_cast<float>(h)));
  // Runs after the field has its new height and before the auto-scroll offset, which is derived
  // from that same height.
  m_pScrollBox->updateInset();
  if (m_bAutoScroll)
    m_pScrollBox->setObjectNodeOffset(engine::Point(0, static_cast<float>(h)), false, true);
}

void QZScrollRichTextField::appendRichText(const char* markup) {
  if (m_pTextField == nullptr) return;
  m_pTextField->appendRichText(markup);
  updateTextSize();
}

void QZScrollRichTextField::richText(const char* markup) {
  if (m_pTextField == nullptr) return;
  m_pTextField->richText(markup);
  updateTextSize();
}

void QZScrollRichTextField::clear() {
  if (m_pTextField == nullptr) return;
  m_pTextField->clear();
  updateTextSize();
}

void QZScrollRichTextField::removeLastLine() {
  if (m_pTextField == nullptr || m_pTextField->getLineCount() == 0) return;
  // The check for zero lines above keeps this index from becoming -1.
  m_pTextField->removeLineAt(m_pTextField->getLineCount() - 1, true);
}

int QZScrollRichTextField::getLineCount() const {
  return m_pTextField ? m_pTextField->getLineCount() : 0;
}

void QZScrollRichTextField::setLineCountLimit(int limit) {
  if (m_pTextField == nullptr) return;
  // Read before the change, because only a tighter limit can drop lines and so alter the height.
  // Going from 0 to 50 or from 50 to 20 updates the size; going from 20 to 50 or from 50 to 0 does
  // not.
  const int old = m_pTextField->getLineCountLimit();
  if (old == limit) return;
  m_pTextField->setLineCountLimit(limit);
  // 0 is no limit: any other limit is smaller than it.
  if (limit != 0 && (old == 0 || limit < old)) updateTextSize();
}

void QZScrollRichTextField::setContentSize(const engine::Size& size) {
  // Comes first because updateTextSize, through textHeight, takes this widget's own height as the
  // minimum for the field.
  QZWidget::setContentSize(size);
  if (m_pScrollBox != nullptr) m_pScrollBox->setContentSize(size);
  updateTextSize();
}

void QZScrollRichTextField::setTextFielSize(const engine::Size& size) {
  if (m_pTextField == nullptr) return;
  // Only the width lasts, since updateTextSize replaces the height. With text 120 high in a view
  // of 200, a size of 300 by 50 ends as 300 by 200.
  m_pTextField->setContentSize(size);
  updateTextSize();
}

void QZScrollRichTextField::setTextField(QZCustomRichTextField* field) {
  if (field == nullptr || field == m_pTextField || m_pScrollBox == nullptr) return;
  // The box lists only nodes without a parent: keep the present field.
  if (field->getParent() != nullptr) {
    QZSingleton<QZLog>::get_instance().error(
        " ... scroll rich text: the field already has a parent");
    return;
  }
  // A temporary reference keeps the new field alive until both the slot and the box have been
  // given it; the release at the end drops it.
  field->retain();
  if (m_pTextField != nullptr) {
    // The old field may live on with another holder, so it must stop calling back here. It leaves
    // the box while the slot still holds it, as holdNode replaces the pointer only afterwards.
    m_pTextField->setTarget(nullptr, nullptr);
    m_pScrollBox->deleteNode(m_pTextField);
  }
  holdNode(m_pTextField, field);
  m_pScrollBox->appendNode(field);
  field->setTarget(this, callfuncO_selector(QZScrollRichTextField::onClickLinkBack));
  field->release();
}

void QZScrollRichTextField::setIsAutoScroll(bool autoScroll) {
  if (autoScroll == m_bAutoScroll) return;
  // Switching on moves to the end at once, without waiting for the next text change; switching off
  // leaves the scroll position as it is.
  m_bAutoScroll = autoScroll;
  if (autoScroll && m_pScrollBox != nullptr)
    m_pScrollBox->setObjectNodeOffset(engine::Point(0, static_cast<float>(textHeight())), false,
                                      true);
}

void QZScrollRichTextField::onClickLinkBack(engine::Object* sender) {
  invokeTarget(sender);
}

bool QZScrollRichTextField::touchBegan(engine::Touch* touch, engine::Event* event) {
  if (!isBeginTouch(touch) || m_pTextField == nullptr || m_pScrollBox == nullptr) return false;
  // touchEnded and touchCancelled leave the flag as it was, so each new touch has to clear it, or
  // a touch meant for the box would still be routed to the text.
  m_bTextHasTouch = false;
  // The text is asked first, so a press on a link or image wins over scrolling.
  if (m_pTextField->touchBegan(touch, event)) {
    m_bTextHasTouch = true;
    return true;
  }
  return m_pScrollBox->touchBegan(touch, event);
}

void QZScrollRichTextField::touchMoved(engine::Touch* touch, engine::Event* event) {
  // Moves are dropped while the text holds the touch: the box never saw it begin and must not
  // scroll under a pressed link.
  if (m_bTextHasTouch || m_pScrollBox == nullptr) return;
  m_pScrollBox->touchMoved(touch, event);
}

void QZScrollRichTextField::touchEnded(engine::Touch* touch, engine::Event* event) {
  // A link's handler may replace the text or drop this widget.
  retain();
  if (m_bTextHasTouch) {
    if (m_pTextField != nullptr) m_pTextField->touchEnded(touch, event);
  } else if (m_pScrollBox != nullptr) {
    m_pScrollBox->touchEnded(touch, event);
  }
  // May destroy this widget, so no member may be used after it.
  release();
}

void QZScrollRichTextField::touchCancelled(engine::Touch* touch, engine::Event* event) {
  // Cancelling runs without the retain that touchEnded needs around a link's handler.
  if (m_bTextHasTouch) {
    if (m_pTextField != nullptr) m_pTextField->touchCancelled(touch, event);
  } else if (m_pScrollBox != nullptr) {
    m_pScrollBox->touchCancelled(touch, event);
  }
}

}  // namespace QZGUI
