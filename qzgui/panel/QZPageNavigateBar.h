#pragma once
// The navigate bar bound to a scroll page box instead of a page control: a
// button tap scrolls the box to that page (0.3 s), and the box's page turns
// select the matching button, through the box's target, which the bar
// takes over while it is bound (and gives back when it is rebound or
// destroyed).
#include "qzgui/panel/QZCustomNavigateBar.h"

namespace QZGUI {

class QZScrollPageBox;

class QZPageNavigateBar : public QZCustomNavigateBar {
 public:
  // Autoreleased; its size is (0, 0) until buttons lay it out.
  static QZPageNavigateBar* create(QZ9SpriteInfo* background, QZStatusScaleSprite* single,
                                   QZStatusScaleSprite* first, QZStatusScaleSprite* last,
                                   QZStatusScaleSprite* middle);

  using QZCustomNavigateBar::QZCustomNavigateBar;
  ~QZPageNavigateBar() override;

  // One button per node of the box (captions of its pages, "" for other
  // nodes), after the buttons the bar already has; the box's target becomes
  // this bar.
  void setScrollPageBox(QZScrollPageBox* box);
  QZScrollPageBox* getScrollPageBox() const { return m_pScrollPageBox; }
  // As the base, without any page control.
  void setSelectedIndex(int index) override;
  // Selects the sender, scrolls the box to its page, fires the target.
  void onBtnClickBack(engine::Object* sender) override;
  void updatePageBox(int index);
  // The box's target: follows its active page.
  void onPageBoxClickBack(engine::Object* sender);

 private:
  // The box's target goes back to none when it is still this bar.
  void unbindBox();

  QZScrollPageBox* m_pScrollPageBox = nullptr;
};

}  // namespace QZGUI
