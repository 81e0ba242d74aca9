// Batching of consecutive quads: sprites, nine-slice pieces, glyphs, the
// bars of progress timers and other textured quads that follow each other in drawing order with the
// same program, texture and blend function go to GL as one indexed draw
// from one vertex buffer. Each corner is moved into clip space on the CPU
// with the matrix its node would have set, so the program's matrix is the
// identity for the whole batch.
//
// What is pending is drawn before anything else reaches GL: every call of
// the state cache and of the programs' uniforms draws it first, and so do
// the places that change other state (clipping stencils, scissor, render
// targets, the view's frame) and the end of the outermost visit.
#pragma once

#include "platform/engine/AffineTransform.h"
#include "platform/engine/Types.h"
#include "platform/render/GLHeaders.h"
#include "platform/render/VertexTypes.h"

namespace engine {

class ShaderProgram;

class QuadBatch {
 public:
  // On by default. Off, nodes draw each quad with their own call (what is
  // pending is drawn first).
  static void setEnabled(bool enabled);
  static bool isEnabled();

  // Adds the quads, each in the space of the transform, to be drawn with
  // the program under the current matrices, the texture (0: colour only)
  // and the blend function. Quads that draw nothing are left out. What is
  // pending is drawn first when program, texture or blend differ. False
  // (nothing added) under a projection that is not 2D: then the node
  // draws its quads itself.
  static bool add(const V3F_C4B_T2F_Quad* quads, unsigned count, const AffineTransform& transform,
                  ShaderProgram* program, GLuint texture, const BlendFunc& blend);
  // Draws what is pending.
  static void flush();
  static bool hasPending();
};

}  // namespace engine
