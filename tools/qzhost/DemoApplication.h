// What qzhost shows until the game application boots in it: a scene with
// a colour layer, a label and a dot that follows the touches.
#pragma once

#include "platform/engine/Application.h"

namespace qzhost {

class DemoApplication : public engine::Application {
 public:
  bool applicationDidFinishLaunching() override;
  void applicationDidEnterBackground() override {}
  void applicationWillEnterForeground() override {}
};

}  // namespace qzhost
