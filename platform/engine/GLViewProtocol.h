// What the director asks of the view it shows frames on. The drawing layer's
// GL view implements it; without a view the director uses its own window
// size (setWinSize) and draws nothing.
#pragma once

#include "platform/engine/Geometry.h"

namespace engine {

class GLViewProtocol {
 public:
  virtual ~GLViewProtocol() {}
  // The design size in points: the director's window size.
  virtual Size getDesignResolutionSize() const = 0;
  virtual Size getVisibleSize() const = 0;
  virtual Point getVisibleOrigin() const = 0;
  // Around the drawing of one frame (clear, then present).
  virtual void beginFrame() {}
  virtual void endFrame() {}
  // The on-screen keyboard switch.
  virtual void setIMEKeyboardState(bool shown) { (void)shown; }
  virtual void end() {}
};

}  // namespace engine
