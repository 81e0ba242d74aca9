/*
 * Draws nodes into a texture through a framebuffer object and shows the result with a sprite. Init
 * makes the texture, the framebuffer and its depth-stencil buffer, and creates the sprite only
 * once the framebuffer is complete. begin saves the caller's framebuffer, viewport and scissor
 * switch and pushes its own matrices and visit transform; end puts them back, so the two must pair
 * up. Both first draw the pending quads, which would otherwise land in the wrong target.
 */
#include "platform/render/RenderTexture.h"

#include <cstdio>
#include <string>

#include "platform/render/FramebufferReader.h"
#include "platform/render/GLState.h"
#include "platform/render/Image.h"
#include "platform/render/Mat4.h"
#include "platform/render/RenderLog.h"
#include "platform/render/Sprite.h"

namespace engine {

RenderTexture* RenderTexture::create(int width, int height, Texture2DPixelFormat format) {
  RenderTexture* rt = new RenderTexture();
  if (!rt->initWithWidthAndHeight(width, height, format)) {
    rt->release();
    return nullptr;
  }
  rt->autorelease();
  return rt;
}

RenderTexture::RenderTexture()
    : m_uFBO(0),
      m_uDepthStencil(0),
      m_nOldFBO(0),
      m_aOldViewport{0, 0, 0, 0},
      m_bOldScissor(GL_FALSE),
      m_bDrawing(false),
      m_nWidth(0),
      m_nHeight(0),
      m_pTexture(nullptr),
      m_pSprite(nullptr) {}

RenderTexture::~RenderTexture() {
  // An open pass is ended first, so the caller's framebuffer and matrices are back before this
  // framebuffer is deleted.
  if (m_bDrawing) end();
  if (m_pSprite) m_pSprite->release();
  if (m_pTexture) m_pTexture->release();
  if (m_uDepthStencil) glDeleteRenderbuffers(1, &m_uDepthStencil);
  if (m_uFBO) glDeleteFramebuffers(1, &m_uFBO);
}

bool RenderTexture::initWithWidthAndHeight(int width, int height, Texture2DPixelFormat format) {
  int maxSize = Texture2D::getMaxTextureSize();
  if (width <= 0 || height <= 0 || (maxSize > 0 && (width > maxSize || height > maxSize))) {
    renderLog(" ... RenderTexture: refused size %d x %d", width, height);
    return false;
  }
  GLenum glFormat = GL_RGBA, type = GL_UNSIGNED_BYTE;
  switch (format) {
    case kTexture2DPixelFormat_RGBA8888:
      break;
    case kTexture2DPixelFormat_RGBA4444:
      type = GL_UNSIGNED_SHORT_4_4_4_4;
      break;
    case kTexture2DPixelFormat_RGB5A1:
      type = GL_UNSIGNED_SHORT_5_5_5_1;
      break;
    case kTexture2DPixelFormat_RGB565:
      // 5-6-5 has no alpha bits and GL takes this type only with GL_RGB, so the format changes
      // along with it.
      glFormat = GL_RGB;
      type = GL_UNSIGNED_SHORT_5_6_5;
      break;
    default:
      renderLog(" ... RenderTexture: format %d cannot be drawn into", static_cast<int>(format));
      return false;
  }
  GLint oldFBO = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFBO);
  GLuint name = 0;
  glGenTextures(1, &name);
  GLState::bindTexture2D(name);
  // Only one mipmap level is made, so the minifying filter must be one that reads no others; GL's
  // default would leave the texture incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(glFormat), width, height, 0, glFormat, type,
               nullptr);
  m_pTexture = new Texture2D();
  m_pTexture->adoptName(name, format, static_cast<unsigned>(width), static_cast<unsigned>(height),
                        Size(static_cast<float>(width), static_cast<float>(height)));
  // What is drawn with the usual blending keeps colour times alpha.
  m_pTexture->setPremultipliedAlpha(true);

  glGenFramebuffers(1, &m_uFBO);
  glBindFramebuffer(GL_FRAMEBUFFER, m_uFBO);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
  glGenRenderbuffers(1, &m_uDepthStencil);
  glBindRenderbuffer(GL_RENDERBUFFER, m_uDepthStencil);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width, height);
  // The packed buffer holds depth and stencil together, so the same name goes to both attachment
  // points.
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_uDepthStencil);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                            m_uDepthStencil);
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status == GL_FRAMEBUFFER_COMPLETE) {
    glClearColor(0, 0, 0, 0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(oldFBO));
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    renderLog(" ... RenderTexture: framebuffer incomplete (0x%x)", status);
    return false;
  }
  m_nWidth = width;
  m_nHeight = height;
  m_pSprite = new Sprite();
  m_pSprite->initWithTexture(m_pTexture);
  // GL stores the bottom row of a drawn picture first, the reverse of an image loaded top row
  // first; the flip shows it upright.
  m_pSprite->setFlipY(true);
  m_pSprite->setBlendFunc(kBlendFuncDefault);
  m_pSprite->setOpacityModifyRGB(true);
  return true;
}

void RenderTexture::begin() {
  // A nested begin is ignored: it would overwrite the saved state with the texture's own.
  if (m_bDrawing || !m_uFBO) return;
  GLState::finishPendingDraw();  // it belongs to the target of before
  m_bDrawing = true;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_nOldFBO);
  glGetIntegerv(GL_VIEWPORT, m_aOldViewport);
  m_bOldScissor = glIsEnabled(GL_SCISSOR_TEST);
  // The scissor rectangle was set for the previous target and would cut off drawing here.
  glDisable(GL_SCISSOR_TEST);
  MatrixStack::pushProjection();
  // One unit is one pixel: in a texture 200 wide, x = 50 lands at 2 * 50 / 200 - 1 = -0.5 in clip
  // space.
  MatrixStack::loadProjection(
      Mat4::ortho(0, static_cast<float>(m_nWidth), 0, static_cast<float>(m_nHeight), -1024, 1024));
  MatrixStack::pushModelView();
  MatrixStack::loadModelView(Mat4::identity());
  // Nodes visited from here on start at the texture's origin, not under the transform the caller
  // was visiting with.
  Node::pushVisitTransform(AffineTransform::identity());
  glBindFramebuffer(GL_FRAMEBUFFER, m_uFBO);
  glViewport(0, 0, m_nWidth, m_nHeight);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
  begin();
  // When begin had no framebuffer to bind, the clear below would wipe the caller's target instead.
  if (!m_bDrawing) return;
  glClearColor(r, g, b, a);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void RenderTexture::end() {
  if (!m_bDrawing) return;
  GLState::finishPendingDraw();
  m_bDrawing = false;
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_nOldFBO));
  glViewport(m_aOldViewport[0], m_aOldViewport[1], m_aOldViewport[2], m_aOldViewport[3]);
  // begin changed only the switch, not the rectangle, so enabling it again is enough.
  if (m_bOldScissor) glEnable(GL_SCISSOR_TEST);
  Node::popVisitTransform();
  MatrixStack::popModelView();
  MatrixStack::popProjection();
}

void RenderTexture::clear(float r, float g, float b, float a) {
  beginWithClear(r, g, b, a);
  end();
}

Image* RenderTexture::newImage() {
  if (!m_uFBO) return nullptr;
  // Quads still waiting in the batch would be missing from the pixels read.
  GLState::finishPendingDraw();
  return readFramebuffer(m_uFBO, m_nWidth, m_nHeight);
}

bool RenderTexture::saveToFile(const char* path) {
  Image* image = newImage();
  if (!image) return false;
  bool ok = image->saveToFile(path, false);
  image->release();
  return ok;
}

bool RenderTexture::saveToFile(const char* path, int format) {
  if (!path || (format != Image::kFmtJpg && format != Image::kFmtPng)) {
    renderLog(" ... RenderTexture: can only save JPEG (0) or PNG (1), not %d", format);
    return false;
  }
  Image* image = newImage();
  if (!image) return false;
  bool ok = image->saveToFileWithFormat(path, static_cast<Image::Format>(format), false);
  image->release();
  return ok;
}

// Visits the sprite alone, not the node's list of children. The node's own transform, joined with
// the enclosing one, reaches the sprite through the pushed visit transform.
void RenderTexture::visit() {
  if (!isVisible()) return;
  pushVisitTransform(nodeToParentTransform().concat(currentVisitTransform()));
  if (m_pSprite) m_pSprite->visit();
  popVisitTransform();
}

}  // namespace engine
