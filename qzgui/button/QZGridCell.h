#pragma once
// One cell of a grid control: a nine-slice background holding at most one
// content node (z 1). Moving a node into a cell takes it out of the cell or
// node it was in.
#include "qzgui/base/QZScale9Sprite.h"

namespace QZGUI {

class QZGridCell : public QZScale9Sprite {
 public:
  // The widget's init (window size); autoreleased.
  static QZGridCell* create();

  QZGridCell();
  ~QZGridCell() override;
  // False for null. Otherwise the current content goes (with the clean-up
  // flag), the node leaves its cell or parent (without clean-up; it is
  // kept alive across the move) and becomes the content with its own tag,
  // position and anchor.
  bool setContent(engine::Node* node, bool cleanup = true);
  // False when the cell is empty.
  bool deleteContent(bool cleanup = true);
  engine::Node* getContent() const { return m_pContent; }

 private:
  engine::Node* m_pContent;  // a child, also retained
};

}  // namespace QZGUI
