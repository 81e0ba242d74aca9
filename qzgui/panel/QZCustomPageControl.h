#pragma once
// A container that shows exactly one of its pages: the page whose index (its
// tag) is the active index. Indices run 0 .. count - 1 and are renumbered
// when a page is removed by index. The control's nine-slice background is a
// child too; only the pages count as pages.
#include "qzgui/base/QZScale9Sprite.h"

namespace QZGUI {

class QZ9SpriteInfo;
class QZCustomPage;

class QZCustomPageControl : public QZScale9Sprite {
 public:
  // Widget init (window size), then the background; autoreleased.
  static QZCustomPageControl* create(QZ9SpriteInfo* background = nullptr);

  QZCustomPageControl();
  // A control showing its background without the widget's initialisation.
  explicit QZCustomPageControl(QZ9SpriteInfo* background);

  // At the index (outside 0 .. count: appended), replacing a page there.
  // The first page becomes the active one; a later one shows only when it
  // takes the active index. Null when the page is null or has a parent.
  QZCustomPage* addPage(QZCustomPage* page, int index);
  QZCustomPage* addPage(QZCustomPage* page);
  // The later pages move down one index; the active index follows. An
  // index without a page changes nothing.
  void removePage(int index);
  // Without renumbering and without touching the active index.
  void removePage(QZCustomPage* page);
  QZCustomPage* getPage(int index) const;
  int getPageCount() const;
  QZCustomPage* getActivePage() const { return getPage(m_nActivePageIndex); }
  virtual int getActivePageIndex() { return m_nActivePageIndex; }
  // Shows the page with that index and hides the others (all of them for
  // an index without a page).
  void setActivePageIndex(int index);
  void setActivePage(QZCustomPage* page);

 private:
  int m_nActivePageIndex;
};

}  // namespace QZGUI
