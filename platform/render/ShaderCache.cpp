/*
 * Builds the five standard shader programs and keeps them under string keys, next to programs that
 * others add. The cache is made on first use, but building waits for a call of sharedShaderCache
 * made while a GL context is current, as GL calls need one. A table row gives each standard
 * program its key, sources and colour flag, and buildDefault takes a row from source text to
 * linked program. After a lost context, reloadDefaultShaders rebuilds into the same ShaderProgram
 * objects, so pointers held elsewhere stay good, and then tells the listeners and posts the
 * notification.
 */
#include "platform/render/ShaderCache.h"

#include <vector>

#include <EGL/egl.h>

#include "platform/engine/NotificationCenter.h"
#include "platform/render/GLState.h"
#include "platform/render/RenderLog.h"
#include "platform/render/RetainedMap.h"

namespace engine {

// The extern declarations in the header give these const pointers external linkage; without them a
// const at namespace scope would be private to this file.
const char* const kShader_PositionTextureColor = "ShaderPositionTextureColor";
const char* const kShader_PositionTextureColorAlphaTest = "ShaderPositionTextureColorAlphaTest";
const char* const kShader_PositionColor = "ShaderPositionColor";
const char* const kShader_PositionTexture = "ShaderPositionTexture";
const char* const kShader_Position_uColor = "ShaderPosition_uColor";
const char* const kShaderCacheReloadedNotification = "shader_cache_reloaded";

const char* const kShaderSource_PositionTextureColor_vert =
    "attribute vec4 a_position;\n"
    "attribute vec2 a_texCoord;\n"
    "attribute vec4 a_color;\n"
    "uniform mat4 u_MVPMatrix;\n"
    "varying lowp vec4 v_fragmentColor;\n"
    "varying mediump vec2 v_texCoord;\n"
    "void main() {\n"
    "    gl_Position = u_MVPMatrix * a_position;\n"
    "    v_fragmentColor = a_color;\n"
    "    v_texCoord = a_texCoord;\n"
    "}\n";

// A GLSL ES fragment stage has no default precision for float, so the precision line is needed for
// the shader to compile.
const char* const kShaderSource_PositionTextureColor_frag =
    "precision mediump float;\n"
    "varying lowp vec4 v_fragmentColor;\n"
    "varying mediump vec2 v_texCoord;\n"
    "uniform sampler2D u_texture;\n"
    "void main() {\n"
    "    gl_FragColor = v_fragmentColor * texture2D(u_texture, v_texCoord);\n"
    "}\n";

namespace {

// The test looks at the texel's alpha before the vertex colour is applied, so a faded sprite keeps
// the same outline. The limit itself is discarded: with u_alphaValue 0.5 a texel of alpha 0.5 goes
// and one of 0.6 stays; with 0 just the fully transparent texels go.
const char* const kAlphaTestFrag =
    "precision mediump float;\n"
    "varying lowp vec4 v_fragmentColor;\n"
    "varying mediump vec2 v_texCoord;\n"
    "uniform sampler2D u_texture;\n"
    "uniform float u_alphaValue;\n"
    "void main() {\n"
    "    vec4 texColor = texture2D(u_texture, v_texCoord);\n"
    "    if (texColor.a <= u_alphaValue) discard;\n"
    "    gl_FragColor = texColor * v_fragmentColor;\n"
    "}\n";

const char* const kPositionColorVert =
    "attribute vec4 a_position;\n"
    "attribute vec4 a_color;\n"
    "uniform mat4 u_MVPMatrix;\n"
    "varying lowp vec4 v_fragmentColor;\n"
    "void main() {\n"
    "    gl_Position = u_MVPMatrix * a_position;\n"
    "    v_fragmentColor = a_color;\n"
    "}\n";

const char* const kPositionColorFrag =
    "precision mediump float;\n"
    "varying lowp vec4 v_fragmentColor;\n"
    "void main() {\n"
    "    gl_FragColor = v_fragmentColor;\n"
    "}\n";

const char* const kPositionTextureVert =
    "attribute vec4 a_position;\n"
    "attribute vec2 a_texCoord;\n"
    "uniform mat4 u_MVPMatrix;\n"
    "varying mediump vec2 v_texCoord;\n"
    "void main() {\n"
    "    gl_Position = u_MVPMatrix * a_position;\n"
    "    v_texCoord = a_texCoord;\n"
    "}\n";

const char* const kPositionTextureFrag =
    "precision mediump float;\n"
    "varying mediump vec2 v_texCoord;\n"
    "uniform sampler2D u_texture;\n"
    "void main() {\n"
    "    gl_FragColor = texture2D(u_texture, v_texCoord);\n"
    "}\n";

// gl_PointSize has to be written because this program may draw points, whose size is undefined
// otherwise.
const char* const kPositionUColorVert =
    "attribute vec4 a_position;\n"
    "uniform mat4 u_MVPMatrix;\n"
    "void main() {\n"
    "    gl_Position = u_MVPMatrix * a_position;\n"
    "    gl_PointSize = 1.0;\n"
    "}\n";

const char* const kPositionUColorFrag =
    "precision mediump float;\n"
    "uniform vec4 u_color;\n"
    "void main() {\n"
    "    gl_FragColor = u_color;\n"
    "}\n";

// One row of the table of standard programs. A null source stands for the matching
// PositionTextureColor stage, which buildDefault fills in.
struct DefaultProgram {
  const char* const* key;
  const char* vert;
  const char* frag;
  bool colourTimesTexel;  // the vertex colour multiplies what is drawn
};

// The row number is the `kind` that buildDefault takes. The flag is handed to the program, and
// Sprite::draw passes it on when it asks whether a quad would draw nothing.
const DefaultProgram kDefaults[] = {
    {&kShader_PositionTextureColor, nullptr, nullptr, true},
    {&kShader_PositionTextureColorAlphaTest, nullptr, kAlphaTestFrag, false},
    {&kShader_PositionColor, kPositionColorVert, kPositionColorFrag, true},
    {&kShader_PositionTexture, kPositionTextureVert, kPositionTextureFrag, false},
    {&kShader_Position_uColor, kPositionUColorVert, kPositionUColorFrag, false},
};

ShaderCache* s_sharedCache = nullptr;

// Programs can only be built while a GL context is current.
bool contextIsCurrent() {
  return eglGetCurrentContext() != EGL_NO_CONTEXT;
}

}  // namespace

ShaderCache* ShaderCache::sharedShaderCache() {
  if (!s_sharedCache) s_sharedCache = new ShaderCache();
  // The test is repeated on each call, so a cache first asked for without a context gets its
  // programs on a later call that has one.
  if (!s_sharedCache->m_bDefaultsLoaded && contextIsCurrent()) s_sharedCache->loadDefaultShaders();
  return s_sharedCache;
}

// The listeners go with the cache, and the next sharedShaderCache call starts a new one whose ids
// begin at 1 again. Programs that others have retained outlive it.
void ShaderCache::purgeSharedShaderCache() {
  delete s_sharedCache;
  s_sharedCache = nullptr;
}

ShaderCache::ShaderCache() : m_nNextListener(1), m_bDefaultsLoaded(false) {}

ShaderCache::~ShaderCache() {
  retainedClear(m_mPrograms);
}

// The order matters: attribute locations take effect at link time, so they are bound before it,
// and uniform locations exist after it. On failure the program object stays usable as an object
// but has no GL program.
bool ShaderCache::buildDefault(ShaderProgram* program, int kind) {
  const DefaultProgram& d = kDefaults[kind];
  const char* vert = d.vert ? d.vert : kShaderSource_PositionTextureColor_vert;
  const char* frag = d.frag ? d.frag : kShaderSource_PositionTextureColor_frag;
  if (!program->initWithVertexShaderByteArray(vert, frag)) return false;
  program->addStandardAttributes();
  if (!program->link()) return false;
  program->updateUniforms();
  program->setColourTimesTexel(d.colourTimesTexel);
  return true;
}

void ShaderCache::loadDefaultShaders() {
  // Set before building, so a program that fails is not tried again on the next sharedShaderCache
  // call; reloadDefaultShaders does try again.
  m_bDefaultsLoaded = true;
  for (int i = 0; i < static_cast<int>(sizeof kDefaults / sizeof kDefaults[0]); ++i) {
    ShaderProgram* program = new ShaderProgram();
    if (!buildDefault(program, i))
      renderLog(" ... ShaderCache: standard program %s failed", *kDefaults[i].key);
    // Added even when the build failed, so the key always leads to an object that a later reload
    // can fill.
    addProgram(program, *kDefaults[i].key);
    // Drops the reference from new; the cache's own keeps the program alive.
    program->release();
  }
}

void ShaderCache::reloadDefaultShaders() {
  // The reload path after a lost context: nothing the state cache
  // remembers holds any more.
  GLState::contextChanged();
  m_bDefaultsLoaded = true;
  for (int i = 0; i < static_cast<int>(sizeof kDefaults / sizeof kDefaults[0]); ++i) {
    // The existing object is reused because sprites hold retained pointers to it. A new one is
    // made just when the key has no program, for instance when no defaults were loaded yet.
    ShaderProgram* program = programForKey(*kDefaults[i].key);
    if (!program) {
      program = new ShaderProgram();
      addProgram(program, *kDefaults[i].key);
      program->release();
    }
    program->reset();
    if (!buildDefault(program, i))
      renderLog(" ... ShaderCache: standard program %s failed", *kDefaults[i].key);
  }
  // Listeners may add or remove listeners: call a copy.
  std::vector<std::function<void()>> listeners;
  // The map is ordered by id, so listeners run in the order they were added. One that is removed
  // by an earlier listener in this round is still called, from the copy.
  for (auto& entry : m_mListeners) listeners.push_back(entry.second);
  for (auto& listener : listeners) listener();
  NotificationCenter::sharedNotificationCenter()->postNotification(
      kShaderCacheReloadedNotification);
}

void ShaderCache::addProgram(ShaderProgram* program, const char* key) {
  retainedPut(m_mPrograms, key, program);
}

// Looks up without building. Callers take null as "no program under this key", as
// Sprite::updateProgram does for the grey one.
ShaderProgram* ShaderCache::programForKey(const char* key) const {
  return retainedFind(m_mPrograms, key);
}

// Ids count up from 1 and are not handed out again after a removal, so an old id cannot remove a
// newer listener.
int ShaderCache::addReloadListener(std::function<void()> listener) {
  int id = m_nNextListener++;
  m_mListeners[id] = std::move(listener);
  return id;
}

void ShaderCache::removeReloadListener(int id) {
  m_mListeners.erase(id);
}

}  // namespace engine
