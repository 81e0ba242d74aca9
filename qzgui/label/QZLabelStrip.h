#pragma once
// The picture strip of the labels cut from one picture: a sprite frame of
// the UI atlases holding equal character cells side by side, in the order
// of a string of the characters it holds. Each byte is one character.
#include <cstddef>

#include "platform/engine/Geometry.h"

namespace engine {
class SpriteFrame;
}

namespace QZGUI {

struct QZLabelStrip {
  engine::SpriteFrame* frame = nullptr;  // not retained
  engine::Rect rect;                     // the frame's rectangle in its texture
  bool rotated = false;
  size_t count = 0;  // characters in the strip
  float cellWidth = 0;

  // Looks the frame up in the UI sprite-frame cache; false (logged under
  // the owner's name) for a null or empty character string or frame name,
  // or a frame that is not loaded.
  bool load(const char* owner, const char* chars, const char* frameName);
  // Cell i in the texture: along x, or along y when the frame is stored
  // rotated; the size is (cell width, frame height) either way.
  engine::Rect cell(size_t i) const;
};

}  // namespace QZGUI
