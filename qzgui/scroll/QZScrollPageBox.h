#pragma once
// The paged scroll box: its nodes are pages, each one view long, and a
// swipe ends by snapping to a page instead of gliding. A release more than
// 50 points away from the active page's resting position turns one page in
// the swipe's direction (clamped to the first and last page); a shorter one
// snaps back. A page turn fires the target with the box as sender; touch
// ends do not, whatever the touch-event flag says.
//
// The resting position of page p is the container position that shows it
// exactly: y = (p + 1) x view height vertically, x = -p x view width
// horizontally. They fit only while every page is one view long and the
// item space is 0; the box does not enforce that.
#include "qzgui/scroll/QZScrollBox.h"

namespace QZGUI {

class QZCustomPage;

class QZScrollPageBox : public QZScrollBox {
 public:
  // Window size, vertical, bounce left on.
  static QZScrollPageBox* create();
  // Bounce off: drags stop at the first and the last page.
  static QZScrollPageBox* create(const engine::Size& viewSize, int direction);

  QZScrollPageBox();
  ~QZScrollPageBox() override;

  using QZScrollBox::initWithViewSize;
  // The scroll box's initialisation with item space 0, then bounce off.
  virtual bool initWithViewSize(const engine::Size& viewSize, int direction);
  virtual int getActivePageIndex() { return m_nActivePageIndex; }

  bool addPage(QZCustomPage* page);
  engine::Node* getPageAt(int index) const { return getNodeByIndex(index); }
  // Any index is accepted, also one beyond the pages; does not fire.
  void setActivePageIndex(int index, bool animated);

  // The snap, on the first frame after the release.
  void deaccelerateScrolling(float dt) override;
  void touchEnded(engine::Touch* touch, engine::Event* event) override;

 protected:
  engine::Point restingPosition(int page) const;

  int m_nActivePageIndex;
};

}  // namespace QZGUI
