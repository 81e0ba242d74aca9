#include "platform/engine/Touch.h"

#include "platform/engine/Director.h"

namespace engine {

void Touch::setTouchInfo(int id, float x, float y) {
  m_nId = id;
  m_prevPoint = m_point;
  m_point = Point(x, y);
  // After a first call at (10, 20) getDelta is zero; a second at (13, 20) leaves the previous
  // point at (10, 20).
  if (!m_bStartSet) {
    m_startPoint = m_point;
    m_prevPoint = m_point;
    m_bStartSet = true;
  }
}

// The conversion runs on each call, so the result follows the Director's present state.
Point Touch::getLocation() const {
  return Director::sharedDirector()->convertToGL(m_point);
}
Point Touch::getPreviousLocation() const {
  return Director::sharedDirector()->convertToGL(m_prevPoint);
}
Point Touch::getStartLocation() const {
  return Director::sharedDirector()->convertToGL(m_startPoint);
}

}  // namespace engine
