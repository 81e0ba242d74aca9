#ifndef QZCORE_CORE_QZMATHUTILS_H
#define QZCORE_CORE_QZMATHUTILS_H

// Geometry of the eight-direction tile world. Directions run clockwise from
// up: 0 up, 1 up-right, 2 right, 3 down-right, 4 down, 5 down-left, 6 left,
// 7 up-left. Cell and map pixel coordinates grow right in x and down in y.

#include <cstdint>
#include <vector>

#include "platform/engine/Geometry.h"

class QZMathUtils {
 public:
  // Reads the scene map's cell width and height in pixels. The game world
  // installs a reader that asks its map (GameMap::shareInstance); without
  // one, cells count as 1 by 1 pixel.
  typedef void (*CellSizeReader)(int16_t* pWidth, int16_t* pHeight);
  static void setCellSizeReader(CellSizeReader pfnReader);

  static engine::Point calcForwardPosition(const engine::Point& pt, int nDir, int nStep);
  static void NewPosition(int& x, int& y, int nDir, int nStep);

  // Direction by comparing coordinates: any offset off an axis is diagonal.
  static int calcForwardDirection(const engine::Point& from, const engine::Point& to);
  static int GetDir(int x1, int y1, int x2, int y2);

  // Direction by the angle between the cells' pixel positions.
  static int calcDirection(int x1, int y1, int x2, int y2);

  // Compass angle in whole degrees 0..359, clockwise from up; calcAngle for
  // y growing downward, calcAngleByPos for y growing upward.
  static double calcAngle(int x1, int y1, int x2, int y2);
  static double calcAngleByPos(int x1, int y1, int x2, int y2);
  static float angleToRadian(float fDegrees);

  // n points of a jump from (x0, y0) to (x1, y1) taking nTime ms under
  // gravity g (0 means 9.8); y grows upward. The start is not included.
  static std::vector<engine::Point> makeParabolaPoints(float x0, float y0, float x1, float y1,
                                                       int nTime, int nCount, float g);
  // n points of a quadratic Bezier curve from t = 0 on; the end itself is not
  // included. Note the order: the end comes before the control point.
  static std::vector<engine::Point> makeBezierPoints(const engine::Point& start,
                                                     const engine::Point& end,
                                                     const engine::Point& control, int nCount);
};

#endif
