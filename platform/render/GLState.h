// A cache of the GL state that drawing changes often: the program in use,
// the blend function, the texture bound to each unit, the buffers bound and
// the enabled vertex attributes. A call that would change nothing is not
// made. Programs keep their own uniform values beside it (ShaderProgram).
#pragma once

#include "platform/render/GLHeaders.h"

namespace engine {

// The vertex attributes of the standard programs, with their fixed locations.
enum VertexAttrib {
  kVertexAttrib_Position = 0,
  kVertexAttrib_Color = 1,
  kVertexAttrib_TexCoords = 2,
};

enum VertexAttribFlag {
  kVertexAttribFlag_None = 0,
  kVertexAttribFlag_Position = 1 << 0,
  kVertexAttribFlag_Color = 1 << 1,
  kVertexAttribFlag_TexCoords = 1 << 2,
  kVertexAttribFlag_PosColorTex =
      kVertexAttribFlag_Position | kVertexAttribFlag_Color | kVertexAttribFlag_TexCoords,
};

class GLState {
 public:
  // Texture units the cache keeps apart.
  static const unsigned kTextureUnits = 8;

  static void useProgram(GLuint program);
  static void deleteProgram(GLuint program);
  // (GL_ONE, GL_ZERO) switches blending off.
  static void blendFunc(GLenum source, GLenum destination);
  // Unit 0.
  static void bindTexture2D(GLuint texture);
  static void bindTexture2DN(unsigned unit, GLuint texture);
  static void deleteTexture(GLuint texture);
  static void bindArrayBuffer(GLuint buffer);
  static void bindElementBuffer(GLuint buffer);
  static void deleteBuffer(GLuint buffer);
  static void enableVertexAttribs(unsigned flags);
  // The draw calls, counted in the frame's statistics.
  static void drawArrays(GLenum mode, GLint first, GLsizei count);
  static void drawElements(GLenum mode, GLsizei count, GLenum type, const void* indices);

  // Forgets the cache (GL calls made around it). Uniform values that
  // programs remember are forgotten too.
  static void invalidate();
  // A new or lost context: the cache is forgotten and GL objects the
  // drawing code keeps (buffers) are made again.
  static void contextChanged();
  // Bumped by invalidate and contextChanged: what remembers GL state
  // compares it with the number it saw.
  static unsigned generation();
  static unsigned contextGeneration();

  // Drawing that waits to be merged with what follows (the quad batch)
  // registers how to finish it; every call above, and whatever else
  // changes GL state, finishes it first.
  static void setPendingDraw(void (*finish)());
  static void finishPendingDraw() {
    if (s_pendingDraw) s_pendingDraw();
  }

  // Off, every call is made (for measuring what the cache saves).
  static void setCacheEnabled(bool enabled);
  static bool isCacheEnabled();

 private:
  static void (*s_pendingDraw)();
};

}  // namespace engine
