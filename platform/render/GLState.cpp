/*
 * Passes GL calls on only when they change something, by comparing them with a remembered copy of
 * the state. Each state-changing method first finishes the pending draw, which must run under the
 * old state, then checks the cache, then updates both cache and GL. Two counters let other code
 * notice that its own remembered state is out of date: one moves on each invalidation, the other
 * only when the context changes. All of it is one static State without a lock.
 */
#include "platform/render/GLState.h"

#include "platform/render/RenderStatistics.h"

namespace engine {

namespace {

// A value counts only while its known flag is set; a fresh Cache knows nothing, so the first call
// of each kind reaches GL.
struct Cache {
  GLuint program = 0;
  bool programKnown = false;
  GLenum blendSource = GL_ONE;
  GLenum blendDestination = GL_ZERO;
  bool blendKnown = false;
  GLuint textures[GLState::kTextureUnits] = {};
  bool texturesKnown[GLState::kTextureUnits] = {};
  unsigned activeUnit = 0;
  bool activeUnitKnown = false;
  GLuint arrayBuffer = 0;
  bool arrayBufferKnown = false;
  GLuint elementBuffer = 0;
  bool elementBufferKnown = false;
  unsigned attribs = 0;
  bool attribsKnown = false;
};

struct State {
  Cache cache;
  unsigned generation = 1;
  unsigned contextGeneration = 1;
  bool enabled = true;
};

State& state() {
  static State s;
  return s;
}

Cache& cache() {
  return state().cache;
}

bool cached() {
  return state().enabled;
}

}  // namespace

// finishPendingDraw() does not clear this pointer, so the function runs before each change and
// again from within itself if it uses GLState. It has to cope with having nothing left to draw.
void (*GLState::s_pendingDraw)() = nullptr;

void GLState::setPendingDraw(void (*finish)()) {
  s_pendingDraw = finish;
}

void GLState::useProgram(GLuint program) {
  finishPendingDraw();
  Cache& c = cache();
  // With the cache off the call goes through, but the value is still recorded.
  if (cached() && c.programKnown && c.program == program) return;
  c.program = program;
  c.programKnown = true;
  glUseProgram(program);
  RenderCounters::countProgramSwitch();
}

void GLState::deleteProgram(GLuint program) {
  finishPendingDraw();
  Cache& c = cache();
  // GL may give the same name to a later program; a stale match would then skip the glUseProgram()
  // it needs.
  if (c.program == program) c.programKnown = false;
  glDeleteProgram(program);
}

void GLState::blendFunc(GLenum source, GLenum destination) {
  finishPendingDraw();
  Cache& c = cache();
  if (cached() && c.blendKnown && c.blendSource == source && c.blendDestination == destination)
    return;
  c.blendKnown = true;
  c.blendSource = source;
  c.blendDestination = destination;
  // One times the source plus zero times the destination is the source itself, so blending can be
  // off. Other pairs enable it again.
  if (source == GL_ONE && destination == GL_ZERO) {
    glDisable(GL_BLEND);
  } else {
    glEnable(GL_BLEND);
    glBlendFunc(source, destination);
  }
}

void GLState::bindTexture2D(GLuint texture) {
  bindTexture2DN(0, texture);
}

void GLState::bindTexture2DN(unsigned unit, GLuint texture) {
  finishPendingDraw();
  Cache& c = cache();
  if (unit >= kTextureUnits) {
    // Beyond what the cache keeps: bound every time, the unit forgotten.
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    c.activeUnitKnown = false;
    RenderCounters::countTextureBind(texture);
    return;
  }
  if (cached() && c.texturesKnown[unit] && c.textures[unit] == texture) return;
  // The active unit is switched only for a bind that really happens and only if it differs.
  if (!cached() || !c.activeUnitKnown || c.activeUnit != unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    c.activeUnit = unit;
    c.activeUnitKnown = true;
  }
  glBindTexture(GL_TEXTURE_2D, texture);
  c.textures[unit] = texture;
  c.texturesKnown[unit] = true;
  RenderCounters::countTextureBind(texture);
}

void GLState::deleteTexture(GLuint texture) {
  finishPendingDraw();
  Cache& c = cache();
  // GL unbinds a deleted texture from every unit.
  for (unsigned unit = 0; unit < kTextureUnits; ++unit)
    if (c.textures[unit] == texture) c.textures[unit] = 0;
  glDeleteTextures(1, &texture);
}

void GLState::bindArrayBuffer(GLuint buffer) {
  finishPendingDraw();
  Cache& c = cache();
  if (cached() && c.arrayBufferKnown && c.arrayBuffer == buffer) return;
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  c.arrayBuffer = buffer;
  c.arrayBufferKnown = true;
}

void GLState::bindElementBuffer(GLuint buffer) {
  finishPendingDraw();
  Cache& c = cache();
  if (cached() && c.elementBufferKnown && c.elementBuffer == buffer) return;
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
  c.elementBuffer = buffer;
  c.elementBufferKnown = true;
}

void GLState::deleteBuffer(GLuint buffer) {
  finishPendingDraw();
  Cache& c = cache();
  // Deleting a bound buffer makes GL fall back to buffer 0, so the cached value becomes 0 and
  // stays known.
  if (c.arrayBuffer == buffer) c.arrayBuffer = 0;
  if (c.elementBuffer == buffer) c.elementBuffer = 0;
  glDeleteBuffers(1, &buffer);
}

// Bit i of the flags stands for attribute location i. Going from position and colour (3) to
// position and texture coordinates (5) leaves 0 alone, disables 1 and enables 2.
void GLState::enableVertexAttribs(unsigned flags) {
  finishPendingDraw();
  Cache& c = cache();
  const unsigned bits[3] = {kVertexAttribFlag_Position, kVertexAttribFlag_Color,
                            kVertexAttribFlag_TexCoords};
  for (GLuint i = 0; i < 3; ++i) {
    bool want = (flags & bits[i]) != 0;
    bool had = (c.attribs & bits[i]) != 0;
    if (cached() && c.attribsKnown && want == had) continue;
    if (want)
      glEnableVertexAttribArray(i);
    else
      glDisableVertexAttribArray(i);
  }
  c.attribs = flags;
  c.attribsKnown = true;
}

void GLState::drawArrays(GLenum mode, GLint first, GLsizei count) {
  finishPendingDraw();
  glDrawArrays(mode, first, count);
  RenderCounters::countDraw(static_cast<unsigned>(count));
}

void GLState::drawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
  finishPendingDraw();
  glDrawElements(mode, count, type, indices);
  // Counts indices, so a vertex used twice is counted twice.
  RenderCounters::countDraw(static_cast<unsigned>(count));
}

// The waiting draw is finished first, because it may fill the cache that is about to be cleared.
void GLState::invalidate() {
  finishPendingDraw();
  State& s = state();
  s.cache = Cache();
  ++s.generation;
}

// Moves both counters, since invalidate() already bumps the general one.
void GLState::contextChanged() {
  invalidate();
  ++state().contextGeneration;
}

unsigned GLState::generation() {
  return state().generation;
}

unsigned GLState::contextGeneration() {
  return state().contextGeneration;
}

void GLState::setCacheEnabled(bool enabled) {
  finishPendingDraw();
  State& s = state();
  if (enabled && !s.enabled) invalidate();  // what was set meanwhile is not known
  s.enabled = enabled;
}

bool GLState::isCacheEnabled() {
  return state().enabled;
}

}  // namespace engine
