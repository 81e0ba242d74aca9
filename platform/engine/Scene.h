// The root of what the director shows: sized to the window, anchored at
// its centre with the anchor ignored for its position.
#pragma once

#include "platform/engine/Node.h"

namespace engine {

class Scene : public Node {
 public:
  Scene();
  static Scene* create();
  bool init() override;
};

}  // namespace engine
