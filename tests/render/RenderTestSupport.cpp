/*
 * Prepares the shared offscreen view, draws into it and reads the pixels back. A test calls
 * useView first, because it sets the frame size, a projection of one unit per pixel and a known GL
 * state; it then draws with drawTexturedQuad or drawNode and checks the result with pixelAt or
 * readFrame, often through near. makeTexture and writePng supply pictures, and drainPool lets go
 * of autoreleased objects at the end.
 */
#include "RenderTestSupport.h"

#include <cstdlib>
#include <filesystem>

#include "platform/render/GLHeaders.h"
#include "platform/render/GLState.h"
#include "platform/render/GLView.h"
#include "platform/render/Mat4.h"

namespace rendertest {

void useView(int width, int height) {
  engine::GLView* view = engine::GLView::sharedOpenGLView();
  // In a helper a failed ASSERT leaves just the helper; the calling test goes on unless it checks
  // for the failure itself.
  ASSERT_TRUE(view->setFrameSize(static_cast<float>(width), static_cast<float>(height)));
  view->setDesignResolutionSize(static_cast<float>(width), static_cast<float>(height),
                                engine::kResolutionExactFit);
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_STENCIL_TEST);
  // The calls above go straight to GL, so whatever GLState remembers may no longer hold and is
  // dropped.
  engine::GLState::invalidate();
  engine::MatrixStack::reset();
  engine::MatrixStack::loadProjection(engine::Mat4::ortho(0, static_cast<float>(width), 0,
                                                          static_cast<float>(height), -1024, 1024));
  // Comes after the scissor test is switched off, because glClear is limited to the scissor box.
  clearFrame();
}

void clearFrame(float r, float g, float b, float a) {
  glClearColor(r, g, b, a);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

RGBA pixelAt(int x, int y) {
  // Zeroed first, so a read that fails with a GL error gives transparent black and not random
  // bytes.
  unsigned char p[4] = {0, 0, 0, 0};
  glFinish();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return RGBA{p[0], p[1], p[2], p[3]};
}

std::vector<uint8_t> readFrame(int width, int height) {
  // The cast makes the whole product size_t. An 800 x 480 frame takes 1,536,000 bytes, and pixel
  // (x, y) starts at (y * width + x) * 4.
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

std::string tempPath(const std::string& name) {
  const char* binary = std::getenv("QZ_BINARY_DIR");
  // Without the variable the folder is placed under the current directory. It is shared by all
  // callers, so two files with the same name overwrite each other.
  std::filesystem::path folder =
      std::filesystem::absolute(std::filesystem::path(binary ? binary : ".") / "tmp" / "render");
  std::filesystem::create_directories(folder);
  return (folder / name).string();
}

::testing::AssertionResult near(const RGBA& got, const RGBA& want, int tolerance) {
  // The channels are int, so a difference can be negative without wrapping. The limit is
  // inclusive: with tolerance 2, 253 matches 255 and 252 does not.
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance && std::abs(got.a - want.a) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got (" << got.r << ", " << got.g << ", " << got.b << ", " << got.a << ") want ("
         << want.r << ", " << want.g << ", " << want.b << ", " << want.a << ")";
}

}  // namespace rendertest

#include "platform/render/ShaderProgram.h"

namespace rendertest {

void drawTexturedQuad(engine::ShaderProgram* program, unsigned texture, float x0, float y0,
                      float x1, float y1) {
  // Triangle strip: bottom-left, bottom-right, top-left, top-right; the
  // texture's first row (v = 0) is the top of the picture.
  const float positions[] = {x0, y0, 0, x1, y0, 0, x0, y1, 0, x1, y1, 0};
  const float texCoords[] = {0, 1, 1, 1, 0, 0, 1, 0};
  const unsigned char colors[] = {255, 255, 255, 255, 255, 255, 255, 255,
                                  255, 255, 255, 255, 255, 255, 255, 255};
  program->use();
  program->setUniformsForBuiltins();
  // Source times one plus destination times zero: the quad replaces what was there, alpha
  // included.
  engine::GLState::blendFunc(GL_ONE, GL_ZERO);
  engine::GLState::bindTexture2D(texture);
  engine::GLState::enableVertexAttribs(engine::kVertexAttribFlag_PosColorTex);
  // With no buffer bound, the pointers below are addresses in client memory; with one bound, GL
  // would take them as offsets into it. The arrays are local, so the draw has to happen before
  // this function returns.
  engine::GLState::bindArrayBuffer(0);
  glVertexAttribPointer(engine::kVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, 0, positions);
  glVertexAttribPointer(engine::kVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
  // GL_TRUE scales the bytes to 0..1, so 255 reaches the shader as 1.0.
  glVertexAttribPointer(engine::kVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, colors);
  engine::GLState::drawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

}  // namespace rendertest

#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/Node.h"
#include "platform/render/Image.h"
#include "platform/render/Texture2D.h"

namespace rendertest {

void drawNode(engine::Node* node, float r, float g, float b, float a) {
  clearFrame(r, g, b, a);
  // The pop after the visit must balance this push, or later draws would start from a leftover
  // transform.
  engine::Node::pushVisitTransform(engine::AffineTransform::identity());
  node->visit();
  engine::Node::popVisitTransform();
}

// rgba must hold w * h * 4 bytes; the size is not checked here. The texture is autoreleased, so a
// caller that needs it beyond drainPool has to retain it or give it to a node that does.
engine::Texture2D* makeTexture(int w, int h, const std::vector<uint8_t>& rgba) {
  engine::Texture2D* texture = new engine::Texture2D();
  EXPECT_TRUE(texture->initWithData(rgba.data(), engine::kTexture2DPixelFormat_RGBA8888,
                                    static_cast<unsigned>(w), static_cast<unsigned>(h),
                                    engine::Size(static_cast<float>(w), static_cast<float>(h))));
  texture->setAliasTexParameters();
  texture->autorelease();
  return texture;
}

// The image is owned here and released by hand. The path is returned even when saving fails, which
// is recorded as a test failure.
std::string writePng(const std::string& name, int w, int h, const std::vector<uint8_t>& rgba) {
  engine::Image* image = new engine::Image();
  EXPECT_TRUE(
      image->initWithRawData(rgba.data(), static_cast<int>(rgba.size()), w, h, true, false));
  std::string path = tempPath(name);
  EXPECT_TRUE(image->saveToFile(path.c_str(), false));
  image->release();
  return path;
}

// Call it after the last draw: a texture from makeTexture that nothing else retains is freed here.
void drainPool() {
  engine::AutoreleasePool::sharedPool()->clear();
}

}  // namespace rendertest
