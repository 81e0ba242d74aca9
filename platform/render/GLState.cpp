#include "platform/render/GLState.h"

namespace engine {

namespace {

struct Cache {
  GLuint program = 0;
  GLenum blendSource = GL_ONE;
  GLenum blendDestination = GL_ZERO;
  bool blendKnown = false;
  GLuint texture = 0;
  bool textureKnown = false;
  unsigned attribs = 0;
  bool attribsKnown = false;
  bool programKnown = false;
};

Cache& cache() {
  static Cache c;
  return c;
}

}  // namespace

void GLState::useProgram(GLuint program) {
  Cache& c = cache();
  if (c.programKnown && c.program == program) return;
  c.program = program;
  c.programKnown = true;
  glUseProgram(program);
}

void GLState::deleteProgram(GLuint program) {
  Cache& c = cache();
  if (c.program == program) c.programKnown = false;
  glDeleteProgram(program);
}

void GLState::blendFunc(GLenum source, GLenum destination) {
  Cache& c = cache();
  if (c.blendKnown && c.blendSource == source && c.blendDestination == destination) return;
  c.blendKnown = true;
  c.blendSource = source;
  c.blendDestination = destination;
  if (source == GL_ONE && destination == GL_ZERO) {
    glDisable(GL_BLEND);
  } else {
    glEnable(GL_BLEND);
    glBlendFunc(source, destination);
  }
}

void GLState::bindTexture2D(GLuint texture) {
  Cache& c = cache();
  if (c.textureKnown && c.texture == texture) return;
  c.texture = texture;
  c.textureKnown = true;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
}

void GLState::deleteTexture(GLuint texture) {
  Cache& c = cache();
  if (c.texture == texture) c.textureKnown = false;
  glDeleteTextures(1, &texture);
}

void GLState::enableVertexAttribs(unsigned flags) {
  Cache& c = cache();
  const unsigned bits[3] = {kVertexAttribFlag_Position, kVertexAttribFlag_Color,
                            kVertexAttribFlag_TexCoords};
  for (GLuint i = 0; i < 3; ++i) {
    bool want = (flags & bits[i]) != 0;
    bool had = (c.attribs & bits[i]) != 0;
    if (c.attribsKnown && want == had) continue;
    if (want)
      glEnableVertexAttribArray(i);
    else
      glDisableVertexAttribArray(i);
  }
  c.attribs = flags;
  c.attribsKnown = true;
}

void GLState::invalidate() {
  cache() = Cache();
}

}  // namespace engine
