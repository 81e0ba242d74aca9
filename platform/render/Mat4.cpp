/*
 * Does the matrix arithmetic for drawing and keeps one shared set of current matrices behind the
 * static MatrixStack calls. The element at a row and column is m[column * 4 + row]. A push saves
 * the current matrix, load and multiply change it, and a pop brings the saved one back, so pushes
 * and pops have to be paired.
 */
#include "platform/render/Mat4.h"

#include <cstring>
#include <vector>

namespace engine {

Mat4 Mat4::identity() {
  Mat4 r;
  std::memset(r.m, 0, sizeof r.m);
  r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
  return r;
}

Mat4 Mat4::ortho(float left, float right, float bottom, float top, float nearZ, float farZ) {
  Mat4 r = identity();
  // Scale and offset together map left..right to -1..1: for 0 and 480, m[0] is 1/240 and m[12] is
  // -1, so x = 480 gives 2 - 1 = 1. Opposite edges must differ, or this divides by zero.
  r.m[0] = 2.0f / (right - left);
  r.m[5] = 2.0f / (top - bottom);
  r.m[10] = -2.0f / (farZ - nearZ);
  r.m[12] = -(right + left) / (right - left);
  r.m[13] = -(top + bottom) / (top - bottom);
  r.m[14] = -(farZ + nearZ) / (farZ - nearZ);
  return r;
}

Mat4 Mat4::fromAffine(float a, float b, float c, float d, float tx, float ty) {
  Mat4 r = identity();
  r.m[0] = a;
  r.m[1] = b;
  r.m[4] = c;
  r.m[5] = d;
  r.m[12] = tx;
  r.m[13] = ty;
  return r;
}

Mat4 Mat4::translation(float x, float y, float z) {
  Mat4 r = identity();
  r.m[12] = x;
  r.m[13] = y;
  r.m[14] = z;
  return r;
}

Mat4 Mat4::operator*(const Mat4& right) const {
  Mat4 r;
  for (int col = 0; col < 4; ++col) {
    for (int row = 0; row < 4; ++row) {
      float sum = 0.0f;
      // In the product the right-hand matrix acts on a point first. Sums go to a separate r
      // because both operands are still being read.
      for (int k = 0; k < 4; ++k) sum += m[k * 4 + row] * right.m[col * 4 + k];
      r.m[col * 4 + row] = sum;
    }
  }
  return r;
}

void Mat4::transformPoint(float& x, float& y, float& z) const {
  // The new values wait in temporaries, since each row needs the old x, y and z. The bottom row is
  // not used and nothing is divided by w, so this suits affine matrices.
  float nx = m[0] * x + m[4] * y + m[8] * z + m[12];
  float ny = m[1] * x + m[5] * y + m[9] * z + m[13];
  float nz = m[2] * x + m[6] * y + m[10] * z + m[14];
  x = nx;
  y = ny;
  z = nz;
}

bool Mat4::operator==(const Mat4& other) const {
  // Compares bits, not numbers: 0.0 and -0.0 count as different.
  return std::memcmp(m, other.m, sizeof m) == 0;
}

namespace {

struct Stacks {
  Mat4 modelView = Mat4::identity();
  Mat4 projection = Mat4::identity();
  std::vector<Mat4> modelViewSaved;
  std::vector<Mat4> projectionSaved;
  // One counter for both matrices. A push leaves it alone because the current matrix stays the
  // same.
  unsigned serial = 0;
};

// Drawing happens on the main thread only.
Stacks& stacks() {
  static Stacks s;
  return s;
}

}  // namespace

void MatrixStack::pushModelView() {
  stacks().modelViewSaved.push_back(stacks().modelView);
}

void MatrixStack::popModelView() {
  Stacks& s = stacks();
  ++s.serial;
  // A pop without a matching push keeps the current matrix, though the serial has already moved
  // on.
  if (s.modelViewSaved.empty()) return;
  s.modelView = s.modelViewSaved.back();
  s.modelViewSaved.pop_back();
}

void MatrixStack::loadModelView(const Mat4& matrix) {
  ++stacks().serial;
  stacks().modelView = matrix;
}
void MatrixStack::multModelView(const Mat4& matrix) {
  ++stacks().serial;
  // The new matrix goes on the right, so points pass through it before the transforms already
  // there.
  stacks().modelView = stacks().modelView * matrix;
}
const Mat4& MatrixStack::modelView() {
  return stacks().modelView;
}

void MatrixStack::pushProjection() {
  stacks().projectionSaved.push_back(stacks().projection);
}

void MatrixStack::popProjection() {
  Stacks& s = stacks();
  ++s.serial;
  if (s.projectionSaved.empty()) return;
  s.projection = s.projectionSaved.back();
  s.projectionSaved.pop_back();
}

void MatrixStack::loadProjection(const Mat4& matrix) {
  ++stacks().serial;
  stacks().projection = matrix;
}
const Mat4& MatrixStack::projection() {
  return stacks().projection;
}
Mat4 MatrixStack::modelViewProjection() {
  return stacks().projection * stacks().modelView;
}

void MatrixStack::reset() {
  Stacks& s = stacks();
  // The serial counts on instead of restarting, so a value remembered from before the reset does
  // not match by accident.
  ++s.serial;
  s.modelView = Mat4::identity();
  s.projection = Mat4::identity();
  s.modelViewSaved.clear();
  s.projectionSaved.clear();
}

unsigned MatrixStack::serial() {
  return stacks().serial;
}

int MatrixStack::modelViewDepth() {
  return static_cast<int>(stacks().modelViewSaved.size());
}

}  // namespace engine
