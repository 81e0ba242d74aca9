// A small cache of GL state that drawing changes often: the program in use,
// the blend function, the bound texture and the enabled vertex attributes.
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
  static void useProgram(GLuint program);
  static void deleteProgram(GLuint program);
  // (GL_ONE, GL_ZERO) switches blending off.
  static void blendFunc(GLenum source, GLenum destination);
  static void bindTexture2D(GLuint texture);
  static void deleteTexture(GLuint texture);
  static void enableVertexAttribs(unsigned flags);
  // Forgets the cache (a new context, or GL calls made around it).
  static void invalidate();
};

}  // namespace engine
