/*
 * Fills a rectangle the size of the layer with one colour. The init forms end in the
 * three-argument initWithColor, and draw takes its size from the node's own content size, so the
 * resizing methods all go through setContentSize. Colour setters only store values; draw builds
 * its four vertices afresh each time, so there is no vertex data to keep in step.
 */
#include "platform/render/LayerColor.h"

#include "platform/engine/Director.h"
#include "platform/render/DrawsNothing.h"
#include "platform/render/GLState.h"
#include "platform/render/ShaderCache.h"

namespace engine {

LayerColor* LayerColor::create() {
  LayerColor* layer = new LayerColor();
  if (!layer->init()) {
    layer->release();
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

LayerColor* LayerColor::create(const Color4B& color) {
  LayerColor* layer = new LayerColor();
  if (!layer->initWithColor(color)) {
    layer->release();
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
  LayerColor* layer = new LayerColor();
  if (!layer->initWithColor(color, width, height)) {
    layer->release();
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

LayerColor::LayerColor()
    : m_sColor(0, 0, 0), m_nOpacity(0), m_sBlendFunc(kBlendFuncAlphaNonPremultiplied) {}

bool LayerColor::init() {
  // Opacity 0 makes the default layer a transparent container until a colour and an opacity are
  // set.
  return initWithColor(Color4B(0, 0, 0, 0));
}

bool LayerColor::initWithColor(const Color4B& color) {
  // The window size is read once, here; the layer does not follow a later change of it.
  Size window = Director::sharedDirector()->getWinSize();
  return initWithColor(color, window.width, window.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
  if (!Layer::init()) return false;
  m_sColor = Color3B(color.r, color.g, color.b);
  m_nOpacity = color.a;
  setContentSize(Size(width, height));
  return true;
}

void LayerColor::changeWidth(float width) {
  setContentSize(Size(width, m_obContentSize.height));
}
void LayerColor::changeHeight(float height) {
  setContentSize(Size(m_obContentSize.width, height));
}
void LayerColor::changeWidthAndHeight(float width, float height) {
  setContentSize(Size(width, height));
}
void LayerColor::setContentSize(const Size& size) {
  Layer::setContentSize(size);
}
void LayerColor::setColor(const Color3B& color) {
  m_sColor = color;
}
void LayerColor::setOpacity(uint8_t opacity) {
  m_nOpacity = opacity;
}

void LayerColor::draw() {
  ShaderProgram* program = ShaderCache::sharedShaderCache()->programForKey(kShader_PositionColor);
  if (!program) return;
  float w = m_obContentSize.width, h = m_obContentSize.height;
  // A container layer of no colour, or of no size, draws nothing.
  if (w == 0 || h == 0 ||
      colorKeepsWhatIsBelow(Color4BVertex{m_sColor.r, m_sColor.g, m_sColor.b, m_nOpacity},
                            m_sBlendFunc))
    return;
  // Corners in strip order: lower left, lower right, upper left, upper right, which gives two
  // triangles sharing the middle two. GL is handed only the addresses of these arrays, so they
  // must live until drawArrays.
  const float positions[] = {0, 0, w, 0, 0, h, w, h};
  const uint8_t c[4] = {m_sColor.r, m_sColor.g, m_sColor.b, m_nOpacity};
  const uint8_t colors[16] = {c[0], c[1], c[2], c[3], c[0], c[1], c[2], c[3],
                              c[0], c[1], c[2], c[3], c[0], c[1], c[2], c[3]};
  program->use();
  program->setUniformsForBuiltins();
  GLState::blendFunc(m_sBlendFunc.src, m_sBlendFunc.dst);
  GLState::enableVertexAttribs(kVertexAttribFlag_Position | kVertexAttribFlag_Color);
  // With a buffer bound, GL would take the pointers below as offsets into it instead of addresses
  // in memory.
  GLState::bindArrayBuffer(0);
  glVertexAttribPointer(kVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, positions);
  // GL_TRUE scales the bytes to 0..1, so 51 reaches the shader as 0.2.
  glVertexAttribPointer(kVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, colors);
  GLState::drawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

}  // namespace engine
