// Immediate drawing of lines, rectangles and polygons in the current
// model-view space, in one colour (the primitive helpers).
#pragma once

#include "platform/render/RenderDeps.h"

namespace engine {

// The colour of the next primitives (opaque white at start).
void drawColor4B(unsigned char r, unsigned char g, unsigned char b, unsigned char a);
void drawColor4F(float r, float g, float b, float a);
void drawLineWidth(float width);
void drawPoint(const Point& point);
void drawLine(const Point& origin, const Point& destination);
// Outline of the axis-aligned rectangle between two corners.
void drawRect(const Point& origin, const Point& destination);
void drawSolidRect(const Point& origin, const Point& destination, const Color4F& color);
void drawPoly(const Point* vertices, unsigned int count, bool closed);
// A convex polygon, filled.
void drawSolidPoly(const Point* vertices, unsigned int count, const Color4F& color);

}  // namespace engine
