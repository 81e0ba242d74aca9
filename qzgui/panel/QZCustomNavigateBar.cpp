/*
 * Lays out tab buttons in a row or a column and keeps one of them selected, in step with a bound
 * page control. The tag ties it all together: layout, look, selection and page go by it, so the
 * tags must run from 0 without gaps. Adding a button, or changing a space or the direction, runs
 * updateAllButtons, which sets looks and positions and then the bar's own size, and that in turn
 * places the content node. A click enters at onBtnClickBack, passes through setSelectedIndex to
 * the page control, and last fires the bar's target.
 */
#include "qzgui/panel/QZCustomNavigateBar.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Array.h"
#include "platform/engine/Number.h"
#include "qzgui/base/QZStatusScaleSprite.h"
#include "qzgui/base/QZTextFormat.h"
#include "qzgui/button/QZScale9Button.h"
#include "qzgui/panel/QZCustomPage.h"
#include "qzgui/panel/QZCustomPageControl.h"

namespace QZGUI {

namespace {
// Lets the constructor take its references inside the initialiser list; a null look passes through
// as null.
template <typename T>
T* retained(T* object) {
  if (object != nullptr) object->retain();
  return object;
}
}  // namespace

QZCustomNavigateBar* QZCustomNavigateBar::create(QZ9SpriteInfo* background,
                                                 QZStatusScaleSprite* single,
                                                 QZStatusScaleSprite* first,
                                                 QZStatusScaleSprite* last,
                                                 QZStatusScaleSprite* middle) {
  QZCustomNavigateBar* bar = new QZCustomNavigateBar(background, single, first, last, middle);
  // When init fails, the destructor gives back the references the constructor took, so deleting
  // the bar is enough.
  if (!bar->init()) {
    delete bar;
    return nullptr;
  }
  bar->autorelease();
  return bar;
}

QZCustomNavigateBar::QZCustomNavigateBar(QZ9SpriteInfo* background, QZStatusScaleSprite* single,
                                         QZStatusScaleSprite* first, QZStatusScaleSprite* last,
                                         QZStatusScaleSprite* middle)
    : m_nButtonSpace(0),
      m_nLeftSpace(0),
      m_nTopSpace(0),
      m_nRightSpace(0),
      m_nBottomSpace(0),
      m_nSelectedIndex(-1),
      m_nDirection(NBD_HORIZONTAL),
      m_pFirstLook(retained(first)),
      m_pLastLook(retained(last)),
      m_pMiddleLook(retained(middle)),
      m_pSingleLook(retained(single)),
      m_pPageControl(nullptr),
      m_pButtonSpaces(nullptr),
      m_pContentNode(engine::Node::create()),
      m_sNormalColor(255, 255, 255),
      m_sDownColor(255, 255, 0),
      m_pTextFormat(nullptr) {
  setNineSpriteInfo(background);
  m_pContentNode->retain();  // a script may remove the bar's children
  addChild(m_pContentNode);
}

QZCustomNavigateBar::~QZCustomNavigateBar() {
  // Has to run while the bar is still whole: a button that a script keeps alive would otherwise
  // hold a target pointer to a destroyed bar.
  forgetAllButtons();
  engine::safeRelease(m_pFirstLook);
  engine::safeRelease(m_pLastLook);
  engine::safeRelease(m_pMiddleLook);
  engine::safeRelease(m_pSingleLook);
  engine::safeRelease(m_pPageControl);
  engine::safeRelease(m_pButtonSpaces);
  engine::safeRelease(m_pTextFormat);
  engine::safeRelease(m_pContentNode);
}

// ---- buttons ---------------------------------------------------------------------

void QZCustomNavigateBar::forgetButton(QZScale9Button* button) {
  auto found = std::find(m_vButtons.begin(), m_vButtons.end(), button);
  if (found == m_vButtons.end()) return;
  m_vButtons.erase(found);
  // A button whose target has since been set to another object keeps that target.
  if (button->getTarget() == this) button->setTarget(nullptr, nullptr);
  button->release();
}

void QZCustomNavigateBar::forgetAllButtons() {
  std::vector<QZScale9Button*> buttons;
  // The swap empties the member first, so nothing that runs during the releases finds a
  // half-released list.
  buttons.swap(m_vButtons);
  for (QZScale9Button* button : buttons) {
    if (button->getTarget() == this) button->setTarget(nullptr, nullptr);
    button->release();
  }
}

QZScale9Button* QZCustomNavigateBar::makeButton(const char* title, bool styled) {
  QZScale9Button* button = QZScale9Button::create();
  if (button == nullptr) return nullptr;
  if (styled && m_pTextFormat != nullptr) button->setLabelTextFormat(m_pTextFormat);
  button->setAutoSizeWithLabel(true);
  button->setTarget(this, callfuncO_selector(QZCustomNavigateBar::onBtnClickBack));
  // This reference belongs to m_vButtons and is separate from the content node's own. It keeps the
  // pointer valid until forgetButton or forgetAllButtons clears the target, even if a script has
  // removed the button from the node.
  button->retain();
  m_vButtons.push_back(button);
  button->setString(title ? title : "");
  if (styled) {
    button->setUnselectedColor(m_sNormalColor);
    button->setDownColor(m_sDownColor);
  }
  return button;
}

void QZCustomNavigateBar::addButton(const char* title, int index) {
  int count = getButtonCount();
  // With three buttons, index 1 only retitles the second one, while 7 or -1 appends a button with
  // tag 3.
  if (QZScale9Button* existing = index >= 0 && index < count ? getButton(index) : nullptr) {
    existing->setString(title ? title : "");
  } else {
    QZScale9Button* button = makeButton(title, true);
    if (button == nullptr) return;
    // The old count serves as both z order and tag, which continues the run of tags.
    m_pContentNode->addChild(button, count, count);
  }
  // Needed after a new title too, since the buttons size themselves to their labels and the
  // neighbours may have to move.
  updateAllButtons();
}

void QZCustomNavigateBar::addButton(const char* title) {
  addButton(title, getButtonCount());
}

void QZCustomNavigateBar::removeButton(int index) {
  QZScale9Button* button = getButton(index);
  if (button == nullptr) return;
  // Comes before removeChild: the bar drops its reference here, and the content node's reference
  // keeps the button alive for the next call.
  forgetButton(button);
  m_pContentNode->removeChild(button, true);
  if (engine::Array* buttons = m_pContentNode->getChildren())
    for (engine::Object* o : *buttons) {
      // Closes the gap in the tags: after button 1 of 0 to 3 goes, 2 becomes 1 and 3 becomes 2.
      engine::Node* later = static_cast<engine::Node*>(o);
      if (later->getTag() > index) later->setTag(later->getTag() - 1);
    }
  // The page control renumbers its pages and moves its active index in the same way, so both sides
  // have to be in step before the selection is set.
  if (m_pPageControl != nullptr) m_pPageControl->removePage(index);
  // With button 2 selected and button 0 removed, the index becomes 1, which is the same button
  // under its new tag. Removing the selected button selects the one before it, or none (-1) if it
  // was the first.
  if (m_nSelectedIndex >= index) setSelectedIndex(m_nSelectedIndex - 1);
  updateAllButtons();
}

void QZCustomNavigateBar::removeButton(QZScale9Button* button) {
  if (button != nullptr && button->getParent() == m_pContentNode) removeButton(button->getTag());
}

QZScale9Button* QZCustomNavigateBar::getButton(int index) const {
  // Gives null both for a tag nobody has and for a child that is not a button.
  return dynamic_cast<QZScale9Button*>(m_pContentNode->getChildByTag(index));
}

int QZCustomNavigateBar::getButtonCount() const {
  return static_cast<int>(m_pContentNode->getChildrenCount());
}

void QZCustomNavigateBar::setTitleAt(const char* title, int index) {
  if (QZScale9Button* button = getButton(index)) button->setString(title ? title : "");
}

void QZCustomNavigateBar::setButtonColors(const engine::Color3B& normal,
                                          const engine::Color3B& down) {
  m_sNormalColor = normal;
  m_sDownColor = down;
}

void QZCustomNavigateBar::setButtonFormat(QZTextFormat* format) {
  if (format == nullptr) return;
  // Retained before the old one is released, so that setting the same format again cannot free it
  // in between.
  format->retain();
  engine::safeRelease(m_pTextFormat);
  m_pTextFormat = format;
  if (engine::Array* buttons = m_pContentNode->getChildren())
    for (engine::Object* o : *buttons)
      if (QZScale9Button* button = dynamic_cast<QZScale9Button*>(o))
        button->setLabelTextFormat(format);
}

// ---- selection ------------------------------------------------------------------------

void QZCustomNavigateBar::moveSelection(int index) {
  int count = getButtonCount();
  // The old index can lie past the end, either after a removal or because it never had a button.
  // Only the deselection happens here; the caller selects the new button.
  if (m_nSelectedIndex >= 0 && m_nSelectedIndex < count)
    if (QZScale9Button* previous = getButton(m_nSelectedIndex)) previous->setIsSelected(false);
  m_nSelectedIndex = index;
}

void QZCustomNavigateBar::setSelectedIndex(int index) {
  // A bound page control is not told again when the index stays the same.
  if (index == m_nSelectedIndex) return;
  // Must come first, because the previous button is found through the index that is about to be
  // overwritten.
  moveSelection(index);
  if (m_pPageControl != nullptr) m_pPageControl->setActivePageIndex(index);
  if (QZScale9Button* button = getButton(index)) button->setIsSelected(true);
}

void QZCustomNavigateBar::onBtnClickBack(engine::Object* sender) {
  engine::Node* button = dynamic_cast<engine::Node*>(sender);
  if (button == nullptr) return;
  // Tapping the selected button again changes no selection, yet the target below still fires.
  // Calling setSelectedIndex from code does not fire it.
  setSelectedIndex(button->getTag());
  invokeTarget(this);
}

// ---- spaces and layout ------------------------------------------------------------------

void QZCustomNavigateBar::setSpace(int left, int top, int right, int bottom) {
  // All four values are stored before the single layout run; the one-side setters come through
  // here and pass the other three on unchanged.
  m_nLeftSpace = left;
  m_nTopSpace = top;
  m_nRightSpace = right;
  m_nBottomSpace = bottom;
  updateAllButtons();
}

void QZCustomNavigateBar::setLeftSpace(int space) {
  if (space != m_nLeftSpace) setSpace(space, m_nTopSpace, m_nRightSpace, m_nBottomSpace);
}

void QZCustomNavigateBar::setTopSpace(int space) {
  if (space != m_nTopSpace) setSpace(m_nLeftSpace, space, m_nRightSpace, m_nBottomSpace);
}

void QZCustomNavigateBar::setRightSpace(int space) {
  if (space != m_nRightSpace) setSpace(m_nLeftSpace, m_nTopSpace, space, m_nBottomSpace);
}

void QZCustomNavigateBar::setBottomSpace(int space) {
  if (space != m_nBottomSpace) setSpace(m_nLeftSpace, m_nTopSpace, m_nRightSpace, space);
}

void QZCustomNavigateBar::setButtonSpace(int space) {
  if (space == m_nButtonSpace) return;
  m_nButtonSpace = space;
  updateAllButtons();
}

void QZCustomNavigateBar::setDirection(int direction) {
  if (direction == m_nDirection) return;
  m_nDirection = direction;
  updateAllButtons();
}

void QZCustomNavigateBar::setButtonSpaces(int s0, int s1, int s2, int s3, int s4, int s5, int s6,
                                          int s7, int s8, int s9, int s10, int s11, int s12,
                                          int s13, int s14, int s15) {
  engine::safeRelease(m_pButtonSpaces);
  // The array comes back autoreleased, so the bar must retain it to keep it past this frame.
  m_pButtonSpaces = engine::Array::createWithCapacity(16);
  m_pButtonSpaces->retain();
  for (int value : {s0, s1, s2, s3, s4, s5, s6, s7, s8, s9, s10, s11, s12, s13, s14, s15})
    m_pButtonSpaces->addObject(engine::Integer::create(value));
  updateAllButtons();
}

// Both the look and the inner spaces depend on where the button stands. In a bar of three the
// positions come out as 1, 3, 2; a lone button gets 0. As adding a fourth turns the old last
// button into a middle one, each layout run applies this to all buttons again.
void QZCustomNavigateBar::applyLook(QZScale9Button* button, int index, int count) {
  // Positions in the order of the spaces array: single, first, last, middle.
  int position = index == 0 ? (count == 1 ? 0 : 1) : (index == count - 1 ? 2 : 3);
  QZStatusScaleSprite* looks[4] = {m_pSingleLook, m_pFirstLook, m_pLastLook, m_pMiddleLook};
  // With a null look the button keeps the sprites it has at that moment.
  if (QZStatusScaleSprite* look = looks[position]) {
    button->setNormalSpriteInfo(look->getUpInfo());
    button->setDisabledSpriteInfo(look->getDisabledInfo());
    button->setSelectedSpriteInfo(look->getSelectedInfo());
    button->setDownSpriteInfo(look->getDownInfo());
  }
  // Each position owns four consecutive values, so the first button reads entries 4 to 7 and a
  // middle one 12 to 15. The entries must be Integer objects, as the cast is unchecked.
  if (m_pButtonSpaces != nullptr && m_pButtonSpaces->count() >= 16) {
    int v[4];
    for (int i = 0; i < 4; ++i)
      v[i] = static_cast<engine::Integer*>(m_pButtonSpaces->objectAtIndex(position * 4 + i))
                 ->getValue();
    button->setSpaces(v[0], v[1], v[2], v[3]);
  }
}

void QZCustomNavigateBar::updateAllButtons() {
  int count = getButtonCount();
  int width = 0, height = 0;
  // With any other direction the buttons stay where they are and the bar's size becomes 0 by 0.
  if (m_nDirection == NBD_HORIZONTAL || m_nDirection == NBD_VERTICAL) {
    int x = 0, y = 0, total = 0, largest = 0;
    for (int tag = 0; tag < count; ++tag) {
      QZScale9Button* button = getButton(tag);
      if (button == nullptr) continue;
      // Done before the size is read, so that a size change caused by the look or the inner spaces
      // counts in the layout.
      applyLook(button, tag, count);
      const engine::Size& size = button->getContentSize();
      if (m_nDirection == NBD_HORIZONTAL) {
        button->setPosition(engine::Point(static_cast<float>(m_nLeftSpace + x),
                                          static_cast<float>(m_nBottomSpace)));
        // The running offset is cut to a whole number at each step: width 50.6 with a button space
        // of 5 moves the next button by 55.
        x = static_cast<int>(x + (m_nButtonSpace + size.width));
        if (largest < size.height) largest = static_cast<int>(size.height);
      } else {
        // A column grows downwards from 0: with heights of 30 and a space of 5 the buttons sit at
        // -30, -65 and -100. The content node, placed at the top edge, brings them into the bar.
        y = static_cast<int>(y - size.height);
        button->setPosition(engine::Point(static_cast<float>(m_nLeftSpace), static_cast<float>(y)));
        y -= m_nButtonSpace;
        total = static_cast<int>(total + (m_nButtonSpace + size.height));
        if (largest < size.width) largest = static_cast<int>(size.width);
      }
    }
    if (m_nDirection == NBD_HORIZONTAL) {
      // The loop adds a space after the last button too, so one is taken off. Three buttons 50
      // wide with space 5 and side margins of 10 leave x at 165, and the width is 165 + 10 + 10 -
      // 5 = 180.
      width = x + m_nLeftSpace + m_nRightSpace - m_nButtonSpace;
      height = largest + m_nTopSpace + m_nBottomSpace;
    } else {
      width = largest + m_nLeftSpace + m_nRightSpace;
      height = total + m_nTopSpace - m_nBottomSpace + m_nButtonSpace;
    }
  }
  // The absolute value keeps the size from going negative, as it would for an empty row whose
  // button space exceeds its side margins.
  setContentSize(
      engine::Size(static_cast<float>(std::abs(width)), static_cast<float>(std::abs(height))));
}

void QZCustomNavigateBar::setContentSize(const engine::Size& size) {
  QZScale9Sprite::setContentSize(size);
  // A column's node position depends on the bar's height, so it must follow each size change,
  // including one made from outside.
  updateContentNodePos();
}

void QZCustomNavigateBar::updateContentNodePos() {
  if (m_pContentNode == nullptr) return;
  m_pContentNode->setPosition(m_nDirection == NBD_HORIZONTAL
                                  ? engine::Point(0, 0)
                                  : engine::Point(0, getContentSize().height));
}

// ---- page control -------------------------------------------------------------------

void QZCustomNavigateBar::setPageControl(QZCustomPageControl* control) {
  if (control == m_pPageControl) return;
  // The buttons outlive this call through the references in m_vButtons, which lets
  // forgetAllButtons clear their targets afterwards.
  m_pContentNode->removeAllChildrenWithCleanup(true);
  forgetAllButtons();
  if (control != nullptr) control->retain();
  engine::safeRelease(m_pPageControl);
  m_pPageControl = control;
  // Without this reset, an active page equal to the old index would make setSelectedIndex return
  // early and leave the new button unselected.
  m_nSelectedIndex = -1;
  // Unbinding leaves a bar without buttons that keeps its last size.
  if (control == nullptr) return;
  for (int index = 0; index < control->getPageCount(); ++index) {
    QZCustomPage* page = control->getPage(index);
    if (page == nullptr) continue;
    QZScale9Button* button = makeButton(page->getCaption().c_str(), true);
    // The button takes over the page's tag, so that one index names both.
    if (button != nullptr) m_pContentNode->addChild(button, page->getZOrder(), page->getTag());
  }
  updateAllButtons();
  setSelectedIndex(control->getActivePageIndex());
}

}  // namespace QZGUI
