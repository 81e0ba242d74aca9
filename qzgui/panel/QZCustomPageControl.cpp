/*
 * Keeps a set of child pages of which the one whose tag equals the active index is visible. Pages
 * are not stored in a list of their own: each query walks the children again, so tags and
 * visibility are the whole state besides the active index.
 */
#include "qzgui/panel/QZCustomPageControl.h"

#include <vector>

#include "platform/engine/Array.h"
#include "qzgui/panel/QZCustomPage.h"

namespace QZGUI {

namespace {
// The pages among a node's children.
std::vector<QZCustomPage*> pagesOf(const engine::Node* node) {
  std::vector<QZCustomPage*> pages;
  // The child list can be null, which counts as no pages.
  if (node->getChildren() == nullptr) return pages;
  for (engine::Object* o : *node->getChildren())
    if (QZCustomPage* page = dynamic_cast<QZCustomPage*>(o)) pages.push_back(page);
  return pages;
}
}  // namespace

QZCustomPageControl* QZCustomPageControl::create(QZ9SpriteInfo* background) {
  QZCustomPageControl* control = new QZCustomPageControl();
  if (!control->init()) {
    delete control;
    return nullptr;
  }
  control->setNineSpriteInfo(background);
  control->autorelease();
  return control;
}

QZCustomPageControl::QZCustomPageControl() : m_nActivePageIndex(-1) {}

QZCustomPageControl::QZCustomPageControl(QZ9SpriteInfo* background)
    : QZScale9Sprite(background), m_nActivePageIndex(-1) {}

QZCustomPage* QZCustomPageControl::addPage(QZCustomPage* page, int index) {
  if (page == nullptr || page->getParent() != nullptr) return nullptr;
  int count = getPageCount();
  if (index < 0 || index > count) index = count;
  if (QZCustomPage* old = getPage(index)) removeChild(old, true);
  // Tag and z order start out equal, but only the tag is renumbered later.
  QZWidget::addChild(page, index, index);
  // Runs after the page is a child, since activating an index looks for its page among the
  // children.
  if (m_nActivePageIndex == -1) setActivePageIndex(index);
  page->setVisible(index == m_nActivePageIndex);
  return page;
}

QZCustomPage* QZCustomPageControl::addPage(QZCustomPage* page) {
  return addPage(page, getPageCount());
}

void QZCustomPageControl::removePage(int index) {
  QZCustomPage* page = getPage(index);
  if (page == nullptr) return;
  removeChild(page, true);
  // Tags must be renumbered before the active index changes, because visibility is matched by tag.
  // Removing page 0 while 2 is active turns that page's tag into 1 and the index into 1, so the
  // same page stays visible. Removing the active page shows the one before it, or none if it was
  // the first.
  for (QZCustomPage* later : pagesOf(this))
    if (later->getTag() > index) later->setTag(later->getTag() - 1);
  if (m_nActivePageIndex >= index) setActivePageIndex(m_nActivePageIndex - 1);
}

void QZCustomPageControl::removePage(QZCustomPage* page) {
  if (page != nullptr && page->getParent() == this) removeChild(page, true);
}

QZCustomPage* QZCustomPageControl::getPage(int index) const {
  if (index < 0) return nullptr;
  for (QZCustomPage* page : pagesOf(this))
    if (page->getTag() == index) return page;
  return nullptr;
}

int QZCustomPageControl::getPageCount() const {
  return static_cast<int>(pagesOf(this).size());
}

void QZCustomPageControl::setActivePageIndex(int index) {
  if (index == m_nActivePageIndex) return;
  m_nActivePageIndex = index;
  for (QZCustomPage* page : pagesOf(this)) page->setVisible(page->getTag() == index);
}

void QZCustomPageControl::setActivePage(QZCustomPage* page) {
  if (page == nullptr) return;
  int index = page->getTag();
  // A page with a negative tag has no index and is ignored.
  if (index >= 0) setActivePageIndex(index);
}

}  // namespace QZGUI
