#include "platform/render/QuadBatch.h"

#include <cstddef>
#include <vector>

#include "platform/render/DrawsNothing.h"
#include "platform/render/GLState.h"
#include "platform/render/Mat4.h"
#include "platform/render/ShaderProgram.h"

namespace engine {

namespace {

// Quads of one draw with 16-bit indices.
const unsigned kMaxQuads = 16384;

struct Batch {
  bool enabled = true;
  std::vector<V3F_C4B_T2F_Quad> quads;
  ShaderProgram* program = nullptr;  // not retained: drawn before it can go
  GLuint texture = 0;
  BlendFunc blend{0, 0};
  // The matrix of the last quads added, with what it was made of.
  unsigned matrixSerial = 0;
  AffineTransform matrixTransform;
  Mat4 matrix;
  bool matrixKnown = false;
  // GL objects of the context they were made in.
  GLuint vertexBuffer = 0;
  GLuint indexBuffer = 0;
  unsigned context = 0;
};

Batch& batch() {
  static Batch b;
  return b;
}

void makeBuffers(Batch& b) {
  if (b.context == GLState::contextGeneration() && b.vertexBuffer) return;
  // A new context: the names of the old one are gone with it.
  b.context = GLState::contextGeneration();
  GLuint names[2] = {0, 0};
  glGenBuffers(2, names);
  b.vertexBuffer = names[0];
  b.indexBuffer = names[1];
  const std::vector<uint16_t> indices = quadIndices(kMaxQuads);
  GLState::bindElementBuffer(b.indexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)),
               indices.data(), GL_STATIC_DRAW);
}

void drawPending() {
  Batch& b = batch();
  GLState::setPendingDraw(nullptr);
  if (b.quads.empty() || !b.program) {
    b.quads.clear();
    return;
  }
  b.program->use();
  // The corners are in clip space already.
  static const Mat4 kIdentity = Mat4::identity();
  b.program->setUniformLocationWithMatrix4fv(b.program->getMVPLocation(), kIdentity.m);
  GLState::blendFunc(b.blend.src, b.blend.dst);
  unsigned flags = kVertexAttribFlag_Position | kVertexAttribFlag_Color;
  if (b.texture) {
    GLState::bindTexture2D(b.texture);
    flags |= kVertexAttribFlag_TexCoords;
  }
  GLState::enableVertexAttribs(flags);
  makeBuffers(b);
  GLState::bindArrayBuffer(b.vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.quads.size() * sizeof(V3F_C4B_T2F_Quad)),
               b.quads.data(), GL_STREAM_DRAW);
  const GLsizei stride = sizeof(V3F_C4B_T2F);
  glVertexAttribPointer(kVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, vertices)));
  glVertexAttribPointer(kVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, colors)));
  if (b.texture)
    glVertexAttribPointer(kVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, texCoords)));
  GLState::bindElementBuffer(b.indexBuffer);
  GLState::drawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quads.size() * 6), GL_UNSIGNED_SHORT,
                        nullptr);
  b.quads.clear();
}

// The corner in clip space, computed as the vertex stage computes it from
// the matrix the node alone would set (so the pixels are those it draws).
Vertex3F moved(const Vertex3F& v, const Mat4& m) {
  const float* e = m.m;
  return Vertex3F{e[0] * v.x + e[4] * v.y + e[8] * v.z + e[12],
                  e[1] * v.x + e[5] * v.y + e[9] * v.z + e[13],
                  e[2] * v.x + e[6] * v.y + e[10] * v.z + e[14]};
}

// The node's model-view-projection matrix, as ShaderProgram sets it.
const Mat4& matrixFor(Batch& b, const AffineTransform& t) {
  if (!b.matrixKnown || b.matrixSerial != MatrixStack::serial() || !b.matrixTransform.equals(t)) {
    b.matrix =
        MatrixStack::modelViewProjection() * Mat4::fromAffine(t.a, t.b, t.c, t.d, t.tx, t.ty);
    b.matrixSerial = MatrixStack::serial();
    b.matrixTransform = t;
    b.matrixKnown = true;
  }
  return b.matrix;
}

}  // namespace

void QuadBatch::setEnabled(bool enabled) {
  flush();
  batch().enabled = enabled;
}

bool QuadBatch::isEnabled() {
  return batch().enabled;
}

bool QuadBatch::hasPending() {
  return !batch().quads.empty();
}

void QuadBatch::flush() {
  if (hasPending()) drawPending();
}

bool QuadBatch::add(const V3F_C4B_T2F_Quad* quads, unsigned count, const AffineTransform& transform,
                    ShaderProgram* program, GLuint texture, const BlendFunc& blend) {
  if (!quads || !program) return true;
  Batch& b = batch();
  const Mat4& m = matrixFor(b, transform);
  // Only where w stays 1 (every 2D projection): the corners keep 3 values.
  if (m.m[3] != 0.0f || m.m[7] != 0.0f || m.m[11] != 0.0f || m.m[15] != 1.0f) return false;
  const bool colourTimesTexel = program->isColourTimesTexel();
  for (unsigned i = 0; i < count; ++i) {
    const V3F_C4B_T2F_Quad& q = quads[i];
    if (quadDrawsNothing(q, transform, blend, colourTimesTexel)) continue;
    if (!b.quads.empty()) {
      bool same = b.program == program && b.texture == texture && b.blend.src == blend.src &&
                  b.blend.dst == blend.dst && b.quads.size() < kMaxQuads;
      if (!same) drawPending();
    }
    if (b.quads.empty()) {
      // Whatever else is pending in GL state goes first; then this batch
      // is what waits.
      GLState::finishPendingDraw();
      b.program = program;
      b.texture = texture;
      b.blend = blend;
      GLState::setPendingDraw(&drawPending);
    }
    V3F_C4B_T2F_Quad out = q;
    out.tl.vertices = moved(q.tl.vertices, m);
    out.bl.vertices = moved(q.bl.vertices, m);
    out.tr.vertices = moved(q.tr.vertices, m);
    out.br.vertices = moved(q.br.vertices, m);
    b.quads.push_back(out);
  }
  return true;
}

}  // namespace engine
