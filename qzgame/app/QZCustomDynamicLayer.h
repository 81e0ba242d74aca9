#pragma once
// A layer of the user-interface stack that exists only through its
// children: it takes touches (targeted, priority -128) and is visible
// exactly while it holds at least one child. Removing a child first tells
// the scripts through the data event 22 with the node, so that they can
// forget it; removing all children at once does not.
#include <vector>

#include "platform/engine/Layer.h"

class QZCustomDynamicLayer : public engine::Layer {
 public:
  static constexpr int kTouchPriority = -128;
  // The data event the scripts get before a child leaves.
  static constexpr int kChildRemovedEvent = 22;

  static QZCustomDynamicLayer* create();
  QZCustomDynamicLayer();
  ~QZCustomDynamicLayer() override;

  using engine::Node::addChild;
  using engine::Node::removeChild;
  void addChild(engine::Node* child, int zOrder, int tag) override;
  // The scripts are called before the node leaves; they may remove or add
  // children meanwhile, or take this layer down: the layer and the node
  // stay alive across the call, and the node is removed only when it is
  // still a child. A node is announced once: removing it again while it
  // leaves does nothing more.
  void removeChild(engine::Node* child, bool cleanup) override;
  void removeAllChildrenWithCleanup(bool cleanup) override;

 protected:
  // Touch on and visible while a child is left, off and hidden otherwise.
  void updateOccupied();

 private:
  // The nodes whose removal is telling the scripts.
  std::vector<engine::Node*> m_vLeaving;
};
