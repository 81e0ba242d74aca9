#pragma once
// One row of the tree control: an optional arrow (turned 90 degrees while
// its node is open), a text label and an optional selection background
// shown only while the row is selected. The row reports size changes to
// its delegate, its tree node.
#include <string>

#include "platform/engine/Geometry.h"
#include "platform/engine/Types.h"
#include "platform/render/LayerColor.h"

namespace engine {
class LabelTTF;
class Sprite;
class Touch;
}  // namespace engine

namespace QZGUI {

class QZTreeItem;
class QZTreeNode;

// Where a tap landed on a row.
enum QZTouchTreeItemTouchType {
  kQZTouchTreeItemTouchNone = 0,    // not on the row
  kQZTouchTreeItemTouchArrows = 1,  // on the arrow strip
  kQZTouchTreeItemTouchIcon = 2,    // (never produced by the control)
  kQZTouchTreeItemTouchLabel = 4,   // elsewhere on the row
};

// Carries a row's size changes up to its node.
class QZTreeItemDelegate {
 public:
  virtual ~QZTreeItemDelegate() {}
  virtual void treeItemWithUpdateSize(QZTreeItem* item) = 0;
};

// Carries a node's size changes up to the control.
class QZTreeNodeDelegate {
 public:
  virtual ~QZTreeNodeDelegate() {}
  virtual void treeNodeWithUpdateSize(QZTreeNode* node) = 0;
};

class QZTreeItem : public engine::LayerColor {
 public:
  // Autoreleased, or null when initialisation fails.
  static QZTreeItem* create(const char* text, const char* fontName, float fontSize);

  QZTreeItem();
  ~QZTreeItem() override;
  bool init() override;
  // The label gets the text (a new TTF label at z 100 when there is none;
  // a label the engine refuses is left out); then the layout.
  bool initWithTxt(const char* text, const char* fontName, float fontSize);

  void setDelegate(QZTreeItemDelegate* delegate) { m_pDelegate = delegate; }
  const engine::Size& getSize() const { return m_obSize; }

  // "" without a label.
  const char* getString() const;
  // False without a label.
  bool setString(const char* text);
  // Null without a label.
  const engine::Color3B* getStringColor() const;
  bool setStringColor(const engine::Color3B& colour);
  // A frame of the UI atlases; the previous picture goes first, and a
  // missing frame leaves the row without one (false).
  bool setArrowsImagePath(const char* frameName);
  bool setSelectedImagePath(const char* frameName);
  // Shows or hides the selection background; false without one.
  bool setIsSelectStatus(bool selected);
  // Turns the arrow to 90 (open) or 0 degrees in 0.15 s; false without an
  // arrow or when the state already matches.
  bool setIsExpandStatus(bool open);

  // With the touch in the row's space: the hit area spans x from
  // min(-offsetX, 0) to max(width - offsetX, row width), so the whole width
  // of the control, and y over the row. 0 outside, 1 on the arrow strip, 4
  // elsewhere.
  int getTouchContent(engine::Touch* touch, float offsetX, float width);
  // Arrow, background and label side by side, vertically centred; the
  // delegate hears of the new size.
  void updateSize();

  engine::Sprite* getArrows() const { return m_pArrows; }
  engine::Sprite* getSelectedBackground() const { return m_pSelectedBG; }
  engine::LabelTTF* getLabel() const { return m_pLabel; }

 private:
  engine::Size m_obSize;
  // Children, also retained.
  engine::Sprite* m_pArrows;      // a child at z 100
  engine::Sprite* m_pSelectedBG;  // a child at z 10, anchor (0, 0.5)
  engine::LabelTTF* m_pLabel;     // a child at z 100
  float m_fArrowsWidth;
  float m_fRowWidth;
  QZTreeItemDelegate* m_pDelegate;
  bool m_bOpen;
  bool m_bSelected;
};

}  // namespace QZGUI
