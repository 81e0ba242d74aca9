// One touch (id and locations) and the event object handed beside it.
#pragma once

#include "platform/engine/Geometry.h"
#include "platform/engine/Object.h"

namespace engine {

// Locations are kept in view coordinates (points, origin top-left, y
// downward) as the host reports them; getLocation gives the scene's
// coordinates (origin bottom-left, y upward).
class Touch : public Object {
 public:
  Touch() = default;

  int getID() const { return m_nId; }
  // Sets the id and the current view location; the first call also sets the
  // start location, and each call moves the current one to the previous.
  void setTouchInfo(int id, float x, float y);

  Point getLocation() const;
  Point getPreviousLocation() const;
  Point getStartLocation() const;
  Point getDelta() const { return getLocation() - getPreviousLocation(); }
  Point getLocationInView() const { return m_point; }
  Point getPreviousLocationInView() const { return m_prevPoint; }
  Point getStartLocationInView() const { return m_startPoint; }

 private:
  int m_nId = 0;
  bool m_bStartSet = false;
  Point m_point;
  Point m_prevPoint;
  Point m_startPoint;
};

// Handed to touch delegates with each touch; carries nothing of its own.
class Event : public Object {};

}  // namespace engine
