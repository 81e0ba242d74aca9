#pragma once
// A tab bar: a row or a column of nine-slice buttons on a nine-slice
// background. The first, middle and last buttons, and a button standing
// alone, each take their own four-state look (and, when set, their own
// inner spaces), so that joined tabs can be drawn. Tapping a button selects
// it and fires the bar's target with the bar as sender. A bound page
// control gets one button per page, titled with the page's caption, and
// shows the page of the selected button.
//
// A button's index is its tag (0 .. count - 1, renumbered on removal); the
// buttons are children of a content node, which sits at the bar's origin
// for a row and at its top edge for a column (the column hangs down). A
// button the bar removes, or one a script kept after the bar went, no
// longer calls the bar.
#include <vector>

#include "platform/engine/Types.h"
#include "qzgui/base/QZCallback.h"
#include "qzgui/base/QZScale9Sprite.h"

namespace engine {
class Array;
}

namespace QZGUI {

class QZ9SpriteInfo;
class QZCustomPageControl;
class QZScale9Button;
class QZStatusScaleSprite;
class QZTextFormat;

enum {
  NBD_HORIZONTAL = 0,
  NBD_VERTICAL = 1,
};

class QZCustomNavigateBar : public QZScale9Sprite, public QZCallback {
 public:
  // The four looks are retained (any may be null: that position keeps the
  // button's own look). Window-sized until the buttons lay it out.
  static QZCustomNavigateBar* create(QZ9SpriteInfo* background, QZStatusScaleSprite* single,
                                     QZStatusScaleSprite* first, QZStatusScaleSprite* last,
                                     QZStatusScaleSprite* middle);

  QZCustomNavigateBar(QZ9SpriteInfo* background, QZStatusScaleSprite* single,
                      QZStatusScaleSprite* first, QZStatusScaleSprite* last,
                      QZStatusScaleSprite* middle);
  ~QZCustomNavigateBar() override;

  virtual void setLeftSpace(int space);
  virtual void setTopSpace(int space);
  virtual void setRightSpace(int space);
  virtual void setBottomSpace(int space);
  // Any index, -1 for none; a bound page control shows that page.
  virtual void setSelectedIndex(int index);
  virtual int getButtonSpace() { return m_nButtonSpace; }
  virtual int getLeftSpace() { return m_nLeftSpace; }
  virtual int getTopSpace() { return m_nTopSpace; }
  virtual int getRightSpace() { return m_nRightSpace; }
  virtual int getBottomSpace() { return m_nBottomSpace; }
  virtual int getSelectedIndex() { return m_nSelectedIndex; }
  virtual int getDirection() { return m_nDirection; }

  // An existing index retitles its button; any other index appends.
  void addButton(const char* title, int index);
  void addButton(const char* title);
  // An index without a button changes nothing.
  void removeButton(int index);
  void removeButton(QZScale9Button* button);
  QZScale9Button* getButton(int index) const;
  int getButtonCount() const;
  void setTitleAt(const char* title, int index);
  // For buttons made later; existing buttons keep theirs.
  void setButtonColors(const engine::Color3B& normal, const engine::Color3B& down);
  // Null is ignored; given to every existing button as well.
  void setButtonFormat(QZTextFormat* format);
  void setSpace(int left, int top, int right, int bottom);
  void setButtonSpace(int space);
  void setDirection(int direction);
  // Four groups of (left, top, right, bottom) in the position order single,
  // first, last, middle.
  void setButtonSpaces(int s0, int s1, int s2, int s3, int s4, int s5, int s6, int s7, int s8,
                       int s9, int s10, int s11, int s12, int s13, int s14, int s15);
  engine::Array* getButtonSpaces() const { return m_pButtonSpaces; }
  void setPageControl(QZCustomPageControl* control);
  QZCustomPageControl* getPageControl() const { return m_pPageControl; }

  // The buttons' click target: selects the sender, then fires the target.
  virtual void onBtnClickBack(engine::Object* sender);
  // Looks, spaces, positions, then the bar's size.
  void updateAllButtons();
  void setContentSize(const engine::Size& size) override;
  engine::Node* getContentNode() const { return m_pContentNode; }

 protected:
  // A new button with the bar's target (and format and colours when asked).
  QZScale9Button* makeButton(const char* title, bool styled);
  void applyLook(QZScale9Button* button, int index, int count);
  // The button no longer calls this bar; the bar lets go of it.
  void forgetButton(QZScale9Button* button);
  void forgetAllButtons();
  void updateContentNodePos();
  // Deselects the previous button, stores the index, selects its button.
  void moveSelection(int index);

  int m_nButtonSpace;
  int m_nLeftSpace;
  int m_nTopSpace;
  int m_nRightSpace;
  int m_nBottomSpace;
  int m_nSelectedIndex;
  int m_nDirection;
  QZStatusScaleSprite* m_pFirstLook;
  QZStatusScaleSprite* m_pLastLook;
  QZStatusScaleSprite* m_pMiddleLook;
  QZStatusScaleSprite* m_pSingleLook;
  QZCustomPageControl* m_pPageControl;
  engine::Array* m_pButtonSpaces;
  engine::Node* m_pContentNode;  // the buttons' parent, a child, retained
  engine::Color3B m_sNormalColor;
  engine::Color3B m_sDownColor;
  QZTextFormat* m_pTextFormat;
  // Every button made and not yet forgotten, retained: a script may keep
  // one after removing it or after the bar goes.
  std::vector<QZScale9Button*> m_vButtons;
};

}  // namespace QZGUI
