/*
 * Builds an autoreleased page and stores its caption.
 */
#include "qzgui/panel/QZCustomPage.h"

namespace QZGUI {

QZCustomPage* QZCustomPage::create(QZ9SpriteInfo* background) {
  QZCustomPage* page = new QZCustomPage();
  if (!page->init()) {
    delete page;
    return nullptr;
  }
  page->setNineSpriteInfo(background);
  page->autorelease();
  return page;
}

// A navigate bar copies the caption onto its button when the page control is bound; a later change
// does not reach that button.
void QZCustomPage::setCaption(const char* caption) {
  const char* text = caption ? caption : "";
  if (m_sCaption != text) m_sCaption = text;
}

}  // namespace QZGUI
