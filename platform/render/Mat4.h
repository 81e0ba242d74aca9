// A 4x4 matrix (column-major, as GL wants it) and the two matrix stacks that
// drawing uses: projection and model-view.
#pragma once

namespace engine {

struct Mat4 {
  float m[16];

  static Mat4 identity();
  static Mat4 ortho(float left, float right, float bottom, float top, float nearZ, float farZ);
  // The 2D affine transform (a, b, c, d, tx, ty) as a 4x4 matrix.
  static Mat4 fromAffine(float a, float b, float c, float d, float tx, float ty);
  static Mat4 translation(float x, float y, float z);

  Mat4 operator*(const Mat4& right) const;
  // Applies the matrix to the point (x, y, z, 1).
  void transformPoint(float& x, float& y, float& z) const;
  bool operator==(const Mat4& other) const;
};

// The current projection and model-view matrices, each with a stack.
class MatrixStack {
 public:
  static void pushModelView();
  static void popModelView();
  static void loadModelView(const Mat4& matrix);
  static void multModelView(const Mat4& matrix);
  static const Mat4& modelView();

  static void pushProjection();
  static void popProjection();
  static void loadProjection(const Mat4& matrix);
  static const Mat4& projection();

  // projection × model-view.
  static Mat4 modelViewProjection();
  // Empties both stacks and sets both matrices to the identity.
  static void reset();
  static int modelViewDepth();
  // Changes whenever either matrix may have changed.
  static unsigned serial();
};

}  // namespace engine
