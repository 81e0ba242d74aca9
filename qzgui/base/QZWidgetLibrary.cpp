/*
 * Compiles the grey fragment shader together with the engine's standard position, texture and
 * colour vertex shader and keeps the linked program in the shared shader cache. The first
 * successful call stores the program and registers a reload listener; later calls find the key
 * taken and return at once. On a reload the listener resets that same program object and runs the
 * same build steps on it.
 */
#include "qzgui/base/QZWidgetLibrary.h"

#include "common/log/QZLog.h"
#include "platform/render/ShaderCache.h"
#include "platform/render/ShaderProgram.h"
#include "platform/render/Sprite.h"

namespace QZGUI {

namespace {

// The texel's NTSC luma with its own alpha; the vertex colour (node colour
// and opacity) is not applied.
const char* const kGrayFragment =
    "precision mediump float;\n"
    "varying mediump vec2 v_texCoord;\n"
    "uniform sampler2D u_texture;\n"
    "void main() {\n"
    "    vec4 col = texture2D(u_texture, v_texCoord);\n"
    "    float grey = dot(col.rgb, vec3(0.299, 0.587, 0.114));\n"
    "    gl_FragColor = vec4(grey, grey, grey, col.a);\n"
    "}\n";

bool buildGrayProgram(engine::ShaderProgram* program) {
  if (!program->initWithVertexShaderByteArray(engine::kShaderSource_PositionTextureColor_vert,
                                              kGrayFragment)) {
    QZSingleton<QZLog>::get_instance().error(" ... grey program does not compile: %s",
                                             program->getLog().c_str());
    return false;
  }
  // Attribute bindings take effect at the next link, and uniform locations exist only after it, so
  // these calls have to stay in this order around link.
  program->addStandardAttributes();
  if (!program->link()) {
    QZSingleton<QZLog>::get_instance().error(" ... grey program does not link: %s",
                                             program->getLog().c_str());
    return false;
  }
  program->updateUniforms();
  return true;
}

// Rebuilt in place, so that sprites holding the program keep drawing.
void rebuildGrayProgram() {
  engine::ShaderCache* cache = engine::ShaderCache::sharedShaderCache();
  engine::ShaderProgram* program = cache->programForKey(engine::kShader_PositionTextureColorGray);
  if (program == nullptr) return;
  program->reset();
  buildGrayProgram(program);
}

}  // namespace

bool initWidgetLibrary() {
  engine::ShaderCache* cache = engine::ShaderCache::sharedShaderCache();
  if (cache->programForKey(engine::kShader_PositionTextureColorGray) != nullptr) return true;
  engine::ShaderProgram* program = new engine::ShaderProgram();
  bool built = buildGrayProgram(program);
  if (built) {
    // Reached only after a successful build: a failed one leaves the key free, so the next call
    // tries again.
    cache->addProgram(program, engine::kShader_PositionTextureColorGray);
    cache->addReloadListener(&rebuildGrayProgram);
  }
  // Gives up the reference from new on both paths; a program that failed to build goes with it.
  program->release();
  return built;
}

}  // namespace QZGUI
