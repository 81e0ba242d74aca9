// Programs from source: the grey program renders a coloured texel as its
// luma, and is rebuilt when the standard programs are reloaded.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/render/ShaderCache.h"
#include "platform/render/Texture2D.h"

using engine::ShaderCache;
using engine::ShaderProgram;

namespace {

// The weights add up to 1, so white stays white, and alpha passes through unchanged. The vertex
// colour plays no part in the result. v_texCoord must keep the name and type that the vertex
// shader writes, or the link fails.
const char* const kGrayFrag =
    "precision mediump float;\n"
    "varying lowp vec4 v_fragmentColor;\n"
    "varying mediump vec2 v_texCoord;\n"
    "uniform sampler2D u_texture;\n"
    "void main() {\n"
    "    vec4 col = texture2D(u_texture, v_texCoord);\n"
    "    float grey = dot(col.rgb, vec3(0.299, 0.587, 0.114));\n"
    "    gl_FragColor = vec4(grey, grey, grey, col.a);\n"
    "}\n";

// Derives from the engine's Object because the notification centre calls back through an object
// and a member selector; count tells how many notifications arrived.
class ReloadObserver : public engine::Object {
 public:
  int count = 0;
  void onReload(engine::Object*) { ++count; }
};

// Serves both the first build and the rebuild after a reset. Attributes go in between compiling
// and linking because GL applies attribute bindings at link time, and uniforms come last because
// their locations exist once the program is linked. The first failed step returns false.
bool buildGray(ShaderProgram* program) {
  if (!program->initWithVertexShaderByteArray(engine::kShaderSource_PositionTextureColor_vert,
                                              kGrayFrag))
    return false;
  program->addStandardAttributes();
  if (!program->link()) return false;
  program->updateUniforms();
  return true;
}

}  // namespace

TEST(ShaderTest, CustomProgramFromSourceRendersGrey) {
  rendertest::useView(16, 16);
  ShaderCache* cache = ShaderCache::sharedShaderCache();
  ShaderProgram* program = new ShaderProgram();
  ASSERT_TRUE(buildGray(program));
  cache->addProgram(program, "ShaderPositionTextureColorGray");
  // The cache holds its own reference, so the test can give up the one from new and still use the
  // pointer below.
  program->release();
  EXPECT_EQ(cache->programForKey("ShaderPositionTextureColorGray"), program);
  int rebuilt = 0;
  // The listener rebuilds the same object in place, so pointers to the grey program stay good
  // across a reload. It captures locals by reference and therefore has to be removed before the
  // test returns.
  int listener = cache->addReloadListener([&] {
    ShaderProgram* gray = cache->programForKey("ShaderPositionTextureColorGray");
    gray->reset();
    if (buildGray(gray)) ++rebuilt;
  });

  const unsigned char texel[] = {200, 100, 50, 255};
  engine::Texture2D* texture = new engine::Texture2D();
  ASSERT_TRUE(texture->initWithData(texel, engine::kTexture2DPixelFormat_RGBA8888, 1, 1,
                                    engine::Size(1, 1)));
  // 0.299 * 200 + 0.587 * 100 + 0.114 * 50 = 124.2
  const rendertest::RGBA grey{124, 124, 124, 255};
  rendertest::drawTexturedQuad(program, texture->getName(), 0, 0, 16, 16);
  EXPECT_TRUE(rendertest::near(rendertest::pixelAt(5, 5), grey, 1));

  ReloadObserver* observer = new ReloadObserver();
  engine::NotificationCenter::sharedNotificationCenter()->addObserver(
      observer, callfuncO_selector(ReloadObserver::onReload),
      engine::kShaderCacheReloadedNotification, nullptr);
  // The reload runs the listener and posts the notification before it returns, so both counts can
  // be checked at once.
  cache->reloadDefaultShaders();
  EXPECT_EQ(rebuilt, 1);
  EXPECT_EQ(observer->count, 1);
  engine::NotificationCenter::sharedNotificationCenter()->removeObserver(
      observer, engine::kShaderCacheReloadedNotification);
  observer->release();
  ASSERT_NE(cache->programForKey(engine::kShader_PositionTextureColor)->getProgram(), 0u);
  rendertest::clearFrame();
  rendertest::drawTexturedQuad(cache->programForKey("ShaderPositionTextureColorGray"),
                               texture->getName(), 0, 0, 16, 16);
  EXPECT_TRUE(rendertest::near(rendertest::pixelAt(5, 5), grey, 1));
  rendertest::clearFrame();
  rendertest::drawTexturedQuad(cache->programForKey(engine::kShader_PositionTextureColor),
                               texture->getName(), 0, 0, 16, 16);
  EXPECT_TRUE(rendertest::near(rendertest::pixelAt(5, 5), rendertest::RGBA{200, 100, 50, 255}, 1));

  cache->removeReloadListener(listener);
  cache->reloadDefaultShaders();
  EXPECT_EQ(rebuilt, 1);
  texture->release();
}

TEST(ShaderTest, BrokenSourceFailsWithTheCompilerLog) {
  rendertest::useView(16, 16);
  ShaderProgram* program = new ShaderProgram();
  // undefinedThing is undeclared, so the fragment shader does not compile. The failure leaves a
  // log, no GL program, and a later link that returns false.
  EXPECT_FALSE(
      program->initWithVertexShaderByteArray(engine::kShaderSource_PositionTextureColor_vert,
                                             "void main() { gl_FragColor = undefinedThing; }"));
  EXPECT_FALSE(program->getLog().empty());
  EXPECT_EQ(program->getProgram(), 0u);
  EXPECT_FALSE(program->link());
  program->release();
  EXPECT_EQ(ShaderCache::sharedShaderCache()->programForKey("no such program"), nullptr);
  EXPECT_EQ(ShaderCache::sharedShaderCache()->programForKey(nullptr), nullptr);
}

TEST(ShaderTest, StandardProgramsExistWithTheirUniforms) {
  rendertest::useView(16, 16);
  for (const char* key :
       {engine::kShader_PositionTextureColor, engine::kShader_PositionTextureColorAlphaTest,
        engine::kShader_PositionColor, engine::kShader_PositionTexture,
        engine::kShader_Position_uColor}) {
    SCOPED_TRACE(key);
    ShaderProgram* program = ShaderCache::sharedShaderCache()->programForKey(key);
    ASSERT_NE(program, nullptr);
    EXPECT_NE(program->getProgram(), 0u);
    // GL gives -1 for a uniform the linked program lacks, so 0 or more means the matrix was found.
    EXPECT_GE(program->getMVPLocation(), 0);
  }
}
