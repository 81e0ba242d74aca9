/*
 * Takes one GL program from source text to drawing and skips uniform calls that would change
 * nothing. The order of calls is initWithVertexShaderByteArray, the attribute bindings, link,
 * updateUniforms, and then use before uniforms are set. A GL name of 0 means "none" and a location
 * of -1 "no such uniform", so after a failed build most methods quietly do nothing. Binding and
 * deleting programs go through GLState, whose generation number also tells when the remembered
 * uniform values are out of date.
 */
#include "platform/render/ShaderProgram.h"

#include <cstring>
#include <vector>

#include "platform/engine/Node.h"
#include "platform/render/GLState.h"
#include "platform/render/Mat4.h"
#include "platform/render/RenderLog.h"

namespace engine {

const char* const ShaderProgram::kAttributeNamePosition = "a_position";
const char* const ShaderProgram::kAttributeNameColor = "a_color";
const char* const ShaderProgram::kAttributeNameTexCoord = "a_texCoord";
const char* const ShaderProgram::kUniformNameMVPMatrix = "u_MVPMatrix";
const char* const ShaderProgram::kUniformNameSampler = "u_texture";
const char* const ShaderProgram::kUniformNameColor = "u_color";
const char* const ShaderProgram::kUniformNameAlphaValue = "u_alphaValue";

ShaderProgram::ShaderProgram()
    : m_uProgram(0),
      m_uVertShader(0),
      m_uFragShader(0),
      m_nMVPLocation(-1),
      m_nSamplerLocation(-1),
      m_uUniformGeneration(0),
      m_bColourTimesTexel(false) {}

ShaderProgram::~ShaderProgram() {
  reset();
}

// Leaves a compiled shader in *shader, or 0 after a failure, so that reset does not delete the
// name a second time.
bool ShaderProgram::compile(GLuint* shader, GLenum type, const char* source) {
  *shader = glCreateShader(type);
  glShaderSource(*shader, 1, &source, nullptr);
  glCompileShader(*shader);
  GLint status = GL_FALSE;
  glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
  if (status == GL_TRUE) return true;
  GLint length = 0;
  glGetShaderiv(*shader, GL_INFO_LOG_LENGTH, &length);
  // One byte more than the reported length, zero-filled, so the text is terminated even if GL
  // writes nothing: a length of 0 gives two zero bytes and an empty log.
  std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1) + 1, '\0');
  glGetShaderInfoLog(*shader, length, nullptr, log.data());
  m_sLog = log.data();
  renderLog(" ... ShaderProgram: %s shader does not compile: %s",
            type == GL_VERTEX_SHADER ? "vertex" : "fragment", m_sLog.c_str());
  glDeleteShader(*shader);
  *shader = 0;
  return false;
}

bool ShaderProgram::initWithVertexShaderByteArray(const char* vertexSource,
                                                  const char* fragmentSource) {
  // Makes the object reusable: whatever an earlier build left is deleted first, and both locations
  // return to -1.
  reset();
  if (!vertexSource || !fragmentSource) return false;
  m_uProgram = glCreateProgram();
  // When the vertex stage fails the fragment stage is not compiled, so the log describes the first
  // failure. reset leaves that log in place for getLog.
  if (!compile(&m_uVertShader, GL_VERTEX_SHADER, vertexSource) ||
      !compile(&m_uFragShader, GL_FRAGMENT_SHADER, fragmentSource)) {
    reset();
    return false;
  }
  glAttachShader(m_uProgram, m_uVertShader);
  glAttachShader(m_uProgram, m_uFragShader);
  return true;
}

// Has an effect at the next link, so it must be called between init and link.
void ShaderProgram::addAttribute(const char* name, GLuint index) {
  if (m_uProgram) glBindAttribLocation(m_uProgram, index, name);
}

void ShaderProgram::addStandardAttributes() {
  addAttribute(kAttributeNamePosition, kVertexAttrib_Position);
  addAttribute(kAttributeNameColor, kVertexAttrib_Color);
  addAttribute(kAttributeNameTexCoord, kVertexAttrib_TexCoords);
}

bool ShaderProgram::link() {
  if (!m_uProgram) return false;
  glLinkProgram(m_uProgram);
  m_vUniforms.clear();  // linking sets every uniform to zero
  // Shaders attached to a program are just marked for deletion and live until the program goes, so
  // this is right whether or not the link worked.
  if (m_uVertShader) glDeleteShader(m_uVertShader);
  if (m_uFragShader) glDeleteShader(m_uFragShader);
  m_uVertShader = m_uFragShader = 0;
  GLint status = GL_FALSE;
  glGetProgramiv(m_uProgram, GL_LINK_STATUS, &status);
  if (status == GL_TRUE) return true;
  GLint length = 0;
  glGetProgramiv(m_uProgram, GL_INFO_LOG_LENGTH, &length);
  std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1) + 1, '\0');
  glGetProgramInfoLog(m_uProgram, length, nullptr, log.data());
  m_sLog = log.data();
  renderLog(" ... ShaderProgram: program does not link: %s", m_sLog.c_str());
  // With the program back to 0, updateUniforms and getUniformLocationForName do nothing for it.
  GLState::deleteProgram(m_uProgram);
  m_uProgram = 0;
  return false;
}

void ShaderProgram::updateUniforms() {
  if (!m_uProgram) return;
  m_nMVPLocation = glGetUniformLocation(m_uProgram, kUniformNameMVPMatrix);
  m_nSamplerLocation = glGetUniformLocation(m_uProgram, kUniformNameSampler);
  // A uniform call writes to the program in use, hence use() first. Programs without a texture
  // have no sampler location and are not made current here.
  if (m_nSamplerLocation >= 0) {
    use();
    setUniformLocationWith1i(m_nSamplerLocation, 0);
  }
}

void ShaderProgram::use() {
  GLState::useProgram(m_uProgram);
}

// The program must be in use already. One that has no matrix uniform, or did not build, has
// location -1 and returns at once.
void ShaderProgram::setUniformsForBuiltins() {
  if (m_nMVPLocation < 0) return;
  // The model-view is the matrix stack's times the transform of the node
  // being visited.
  const AffineTransform& t = Node::currentVisitTransform();
  // The visit transform stands on the right, so it is applied to a vertex first and takes it from
  // the node's space into that of the matrix stack.
  Mat4 mvp = MatrixStack::modelViewProjection() * Mat4::fromAffine(t.a, t.b, t.c, t.d, t.tx, t.ty);
  setUniformLocationWithMatrix4fv(m_nMVPLocation, mvp.m);
}

// Keeps the log and the colour flag; the GL names, the locations and the remembered values are
// cleared. Safe to repeat, since the names are 0 afterwards.
void ShaderProgram::reset() {
  if (m_uVertShader) glDeleteShader(m_uVertShader);
  if (m_uFragShader) glDeleteShader(m_uFragShader);
  if (m_uProgram) GLState::deleteProgram(m_uProgram);
  m_uVertShader = m_uFragShader = m_uProgram = 0;
  m_nMVPLocation = m_nSamplerLocation = -1;
  m_vUniforms.clear();
}

// On false the values are already recorded, so the caller must follow with the GL call or the
// record would be wrong. Sizes go up to 64 bytes, a 4x4 matrix, which fills `words`. The
// comparison is bytewise: 0.0 and -0.0 count as different and cost one extra call.
bool ShaderProgram::uniformHolds(GLint location, const void* values, size_t size) {
  // Quads waiting to be drawn were meant with the values of before.
  GLState::finishPendingDraw();
  if (!GLState::isCacheEnabled()) return false;
  // A new generation means the GL state is no longer known, so the values recorded under the old
  // one prove nothing.
  if (m_uUniformGeneration != GLState::generation()) {
    m_vUniforms.clear();
    m_uUniformGeneration = GLState::generation();
  }
  for (UniformValue& u : m_vUniforms) {
    if (u.location != location) continue;
    // The size is compared first because just that many bytes of `words` are filled.
    if (u.size == size && std::memcmp(u.words, values, size) == 0) return true;
    u.size = size;
    std::memcpy(u.words, values, size);
    return false;
  }
  UniformValue u;
  u.location = location;
  u.size = size;
  std::memcpy(u.words, values, size);
  m_vUniforms.push_back(u);
  return false;
}

GLint ShaderProgram::getUniformLocationForName(const char* name) const {
  if (!m_uProgram || !name) return -1;
  return glGetUniformLocation(m_uProgram, name);
}

// This and the other setters need the program in use, as GL writes to the current one while the
// record belongs to this object. The location is tested first, so an absent uniform does not force
// waiting quads to be drawn.
void ShaderProgram::setUniformLocationWith1i(GLint location, GLint value) {
  if (location < 0 || uniformHolds(location, &value, sizeof value)) return;
  glUniform1i(location, value);
}

void ShaderProgram::setUniformLocationWith1f(GLint location, GLfloat value) {
  if (location < 0 || uniformHolds(location, &value, sizeof value)) return;
  glUniform1f(location, value);
}

void ShaderProgram::setUniformLocationWith4f(GLint location, GLfloat a, GLfloat b, GLfloat c,
                                             GLfloat d) {
  const GLfloat values[4] = {a, b, c, d};
  if (location < 0 || uniformHolds(location, values, sizeof values)) return;
  glUniform4f(location, a, b, c, d);
}

void ShaderProgram::setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrix) {
  if (location < 0 || !matrix || uniformHolds(location, matrix, 16 * sizeof(GLfloat))) return;
  // GL_FALSE because OpenGL ES 2.0 does not accept a transposed matrix; the values are passed
  // column by column.
  glUniformMatrix4fv(location, 1, GL_FALSE, matrix);
}

}  // namespace engine
