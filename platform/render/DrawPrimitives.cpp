/*
 * Draws simple shapes at once, keeping no geometry between calls. Each helper lays its corners out
 * as a flat list of x and y values and passes it to one routine that sets the program, colour,
 * blending and vertex pointer and then draws. Points, lines and outlines use a colour shared by
 * the whole program until it is set again, while solid shapes bring their own.
 */
#include "platform/render/DrawPrimitives.h"

#include <vector>

#include "platform/render/GLHeaders.h"
#include "platform/render/GLState.h"
#include "platform/render/ShaderCache.h"

namespace engine {

namespace {

// Held inside the function, so it is constructed on first use, and returned by reference so that
// the setters can assign to it.
Color4F& currentColor() {
  static Color4F color(1.0f, 1.0f, 1.0f, 1.0f);
  return color;
}

void drawVertices(const std::vector<float>& xy, GLenum mode, const Color4F& color) {
  if (xy.empty()) return;
  ShaderProgram* program = ShaderCache::sharedShaderCache()->programForKey(kShader_Position_uColor);
  if (!program) return;
  program->use();
  program->setUniformsForBuiltins();
  program->setUniformLocationWith4f(
      program->getUniformLocationForName(ShaderProgram::kUniformNameColor), color.r, color.g,
      color.b, color.a);
  GLState::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  GLState::enableVertexAttribs(kVertexAttribFlag_Position);
  GLState::bindArrayBuffer(0);
  glVertexAttribPointer(kVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, xy.data());
  // Two floats make one vertex, so the 8 values of a rectangle draw 4.
  GLState::drawArrays(mode, 0, static_cast<GLsizei>(xy.size() / 2));
}

// A null pointer or a count of 0 gives an empty list, for which nothing is drawn.
std::vector<float> flatten(const Point* vertices, unsigned int count) {
  std::vector<float> xy;
  for (unsigned int i = 0; vertices && i < count; ++i) {
    xy.push_back(vertices[i].x);
    xy.push_back(vertices[i].y);
  }
  return xy;
}

}  // namespace

void drawColor4B(unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
  currentColor() = Color4F(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

void drawColor4F(float r, float g, float b, float a) {
  currentColor() = Color4F(r, g, b, a);
}

void drawLineWidth(float width) {
  // This is GL state, so the width holds for later lines until it is changed again.
  glLineWidth(width);
}

void drawPoint(const Point& point) {
  drawVertices({point.x, point.y}, GL_POINTS, currentColor());
}

void drawLine(const Point& origin, const Point& destination) {
  drawVertices({origin.x, origin.y, destination.x, destination.y}, GL_LINES, currentColor());
}

void drawRect(const Point& origin, const Point& destination) {
  // The corners run around the edge: (0,0) and (2,1) give (0,0), (2,0), (2,1), (0,1). Any other
  // order would cross the outline.
  drawVertices({origin.x, origin.y, destination.x, origin.y, destination.x, destination.y, origin.x,
                destination.y},
               GL_LINE_LOOP, currentColor());
}

void drawSolidRect(const Point& origin, const Point& destination, const Color4F& color) {
  drawVertices({origin.x, origin.y, destination.x, origin.y, destination.x, destination.y, origin.x,
                destination.y},
               GL_TRIANGLE_FAN, color);
}

void drawPoly(const Point* vertices, unsigned int count, bool closed) {
  drawVertices(flatten(vertices, count), closed ? GL_LINE_LOOP : GL_LINE_STRIP, currentColor());
}

void drawSolidPoly(const Point* vertices, unsigned int count, const Color4F& color) {
  // Fewer than three corners enclose no area.
  if (count < 3) return;
  drawVertices(flatten(vertices, count), GL_TRIANGLE_FAN, color);
}

}  // namespace engine
