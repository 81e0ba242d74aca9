// One GLSL ES program: compiled from vertex and fragment source, with the
// standard attribute names bound to their fixed locations and the
// model-view-projection matrix uniform set from the matrix stacks. The
// values last set to each uniform are remembered, so that setting the same
// again makes no GL call (forgotten on relink and whenever the GL state
// cache is).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/GLHeaders.h"
#include "platform/render/RenderDeps.h"

namespace engine {

class ShaderProgram : public Object {
 public:
  // Standard attribute names (locations kVertexAttrib_Position 0,
  // kVertexAttrib_Color 1, kVertexAttrib_TexCoords 2) and uniform names.
  static const char* const kAttributeNamePosition;  // "a_position", vec4
  static const char* const kAttributeNameColor;     // "a_color", vec4
  static const char* const kAttributeNameTexCoord;  // "a_texCoord", vec2
  static const char* const kUniformNameMVPMatrix;   // "u_MVPMatrix", mat4
  static const char* const kUniformNameSampler;     // "u_texture", sampler2D on unit 0
  static const char* const kUniformNameColor;       // "u_color", vec4 (uniform-colour programs)
  static const char* const kUniformNameAlphaValue;  // "u_alphaValue", float (alpha test)

  ShaderProgram();
  ~ShaderProgram() override;

  // Compiles both stages; false (with the compiler's log) when either fails.
  bool initWithVertexShaderByteArray(const char* vertexSource, const char* fragmentSource);
  void addAttribute(const char* name, GLuint index);
  // Binds the three standard attributes to their locations.
  void addStandardAttributes();
  bool link();
  // Looks up the standard uniforms and points the sampler at unit 0.
  void updateUniforms();
  void use();
  // Sets the model-view-projection matrix from the matrix stacks.
  void setUniformsForBuiltins();
  // Deletes the GL objects; init/link again to rebuild (lost context).
  void reset();

  GLuint getProgram() const { return m_uProgram; }
  GLint getUniformLocationForName(const char* name) const;
  GLint getMVPLocation() const { return m_nMVPLocation; }
  void setUniformLocationWith1i(GLint location, GLint value);
  void setUniformLocationWith1f(GLint location, GLfloat value);
  void setUniformLocationWith4f(GLint location, GLfloat a, GLfloat b, GLfloat c, GLfloat d);
  void setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrix);
  const std::string& getLog() const { return m_sLog; }
  // Whether what is drawn is the vertex colour times the texel (or the
  // colour alone): then a transparent colour draws nothing.
  void setColourTimesTexel(bool multiplies) { m_bColourTimesTexel = multiplies; }
  bool isColourTimesTexel() const { return m_bColourTimesTexel; }

 private:
  bool compile(GLuint* shader, GLenum type, const char* source);
  // True when the uniform already holds the values (bytes of `size`);
  // otherwise they are remembered as what it holds from now on.
  bool uniformHolds(GLint location, const void* values, size_t size);

  struct UniformValue {
    GLint location;
    size_t size;
    uint32_t words[16];
  };

  GLuint m_uProgram;
  GLuint m_uVertShader;
  GLuint m_uFragShader;
  GLint m_nMVPLocation;
  GLint m_nSamplerLocation;
  std::string m_sLog;
  std::vector<UniformValue> m_vUniforms;
  unsigned m_uUniformGeneration;
  bool m_bColourTimesTexel;
};

}  // namespace engine
