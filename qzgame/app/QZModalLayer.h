#pragma once
// The layer of modal dialogs: while it shows one it claims every touch that
// reaches it. A dialog's tag chooses its z-order among the dialogs when it
// is shown; the tag it carries afterwards is its place of arrival.
#include "qzgame/app/QZCustomDynamicLayer.h"

class QZModalLayer : public QZCustomDynamicLayer {
 public:
  static QZModalLayer* create();

  bool touchBegan(engine::Touch* touch, engine::Event* event) override;

  // Adds the node with the z-order and, as its tag, the number of children
  // before it; centred on the visible size when asked. A node already on
  // this layer is left as it is.
  void showModal(engine::Node* node, int zOrder, bool centred);
  // The same with the node's tag as the z-order.
  void showModal(engine::Node* node, bool centred);
  // Removes the node (with clean-up) when this layer is its parent.
  void removeModal(engine::Node* node);
};
