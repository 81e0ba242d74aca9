/*
 * Keeps a row of buttons and a scroll page box on the same page index. A tap enters at
 * onBtnClickBack, which selects the button and then tells the box to scroll. A page turn enters at
 * onPageBoxClickBack, which only copies the box's active index into the selection. If the box
 * reports back an index that a tap has just selected, setSelectedIndex returns at once, so the
 * exchange ends there.
 */
#include "qzgui/panel/QZPageNavigateBar.h"

#include "qzgui/button/QZScale9Button.h"
#include "qzgui/panel/QZCustomPage.h"
#include "qzgui/scroll/QZScrollPageBox.h"

namespace QZGUI {

QZPageNavigateBar* QZPageNavigateBar::create(QZ9SpriteInfo* background, QZStatusScaleSprite* single,
                                             QZStatusScaleSprite* first, QZStatusScaleSprite* last,
                                             QZStatusScaleSprite* middle) {
  QZPageNavigateBar* bar = new QZPageNavigateBar(background, single, first, last, middle);
  bar->autorelease();
  return bar;
}

QZPageNavigateBar::~QZPageNavigateBar() {
  unbindBox();
  engine::safeRelease(m_pScrollPageBox);
}

// Clears the target only while it is still this bar, so a target that someone else has since set
// on the box is kept.
void QZPageNavigateBar::unbindBox() {
  if (m_pScrollPageBox != nullptr && m_pScrollPageBox->getTarget() == this)
    m_pScrollPageBox->setTarget(nullptr, nullptr);
}

void QZPageNavigateBar::setScrollPageBox(QZScrollPageBox* box) {
  if (box == m_pScrollPageBox) return;
  // Must come before the release below, because it still uses the old box.
  unbindBox();
  if (box != nullptr) box->retain();
  engine::safeRelease(m_pScrollPageBox);
  m_pScrollPageBox = box;
  if (box == nullptr) return;
  for (unsigned int index = 0; index < box->getCount(); ++index) {
    QZCustomPage* page = dynamic_cast<QZCustomPage*>(box->getNodeByIndex(static_cast<int>(index)));
    QZScale9Button* button = makeButton(page ? page->getCaption().c_str() : "", false);
    // The page index doubles as the button's tag, which onBtnClickBack reads back as the page to
    // show.
    int tag = static_cast<int>(index);
    if (button != nullptr) m_pContentNode->addChild(button, tag, tag);
  }
  updateAllButtons();
  setSelectedIndex(box->getActivePageIndex());
  box->setTarget(this, callfuncO_selector(QZPageNavigateBar::onPageBoxClickBack));
}

void QZPageNavigateBar::setSelectedIndex(int index) {
  if (index == m_nSelectedIndex) return;
  moveSelection(index);
  if (QZScale9Button* button = getButton(index)) button->setIsSelected(true);
}

// Tapping the button already selected still scrolls the box and fires the target; only the
// selection step is skipped.
void QZPageNavigateBar::onBtnClickBack(engine::Object* sender) {
  engine::Node* button = dynamic_cast<engine::Node*>(sender);
  if (button == nullptr) return;
  int index = button->getTag();
  setSelectedIndex(index);
  updatePageBox(index);
  invokeTarget(this);
}

void QZPageNavigateBar::updatePageBox(int index) {
  if (m_pScrollPageBox != nullptr) m_pScrollPageBox->setActivePageIndex(index, true);
}

void QZPageNavigateBar::onPageBoxClickBack(engine::Object*) {
  if (m_pScrollPageBox != nullptr) setSelectedIndex(m_pScrollPageBox->getActivePageIndex());
}

}  // namespace QZGUI
