/*
 * Finds a sprite frame in the UI frame cache and divides it into equal cells, one per byte of a
 * character string; load has to succeed before cell is used, because cell works from the values
 * load stored.
 */
#include "qzgui/label/QZLabelStrip.h"

#include <cstring>

#include "platform/engine/EngineLog.h"
#include "platform/render/SpriteFrame.h"
#include "qzcore/loader/QZUISpriteFrameCache.h"

namespace QZGUI {

bool QZLabelStrip::load(const char* owner, const char* chars, const char* frameName) {
  if (chars == nullptr || *chars == '\0') {
    engine::engineLog(engine::kLogError, "%s: no characters for the strip", owner);
    return false;
  }
  if (frameName == nullptr || *frameName == '\0') {
    engine::engineLog(engine::kLogError, "%s: no frame name for the strip", owner);
    return false;
  }
  frame = QZUISpriteFrameCache::getInstance()->spriteFrameByName(frameName);
  if (frame == nullptr) {
    engine::engineLog(engine::kLogError, "%s: no frame %s", owner, frameName);
    return false;
  }
  rect = frame->getRect();
  rotated = frame->isRotated();
  count = std::strlen(chars);
  // The check for an empty string keeps count at 1 or more. A frame 100 wide with 10 characters
  // gives cells 10 wide.
  cellWidth = rect.size.width / static_cast<float>(count);
  return true;
}

// The index is not checked, so the caller keeps it below count.
engine::Rect QZLabelStrip::cell(size_t i) const {
  float step = static_cast<float>(i) * cellWidth;
  if (rotated)
    return engine::Rect(rect.origin.x, rect.origin.y + step, cellWidth, rect.size.height);
  return engine::Rect(rect.origin.x + step, rect.origin.y, cellWidth, rect.size.height);
}

}  // namespace QZGUI
