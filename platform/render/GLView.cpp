/*
 * Maps a design resolution in points onto a frame in pixels and runs the frame around it.
 * setFrameSize() creates or resizes the GL context; it and setDesignResolutionSize() both end in
 * updateDesignResolution(), which derives the scales and the viewport rectangle that the viewport
 * and scissor methods use. A frame goes from beginFrame(), which resets state and clears, through
 * the drawing to swapBuffers(). Raw GL calls here come after GLState::finishPendingDraw(), so
 * waiting draws keep the state they were made under.
 */
#include "platform/render/GLView.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/render/FramebufferReader.h"
#include "platform/render/GLContext.h"
#include "platform/render/GLHeaders.h"
#include "platform/render/GLState.h"
#include "platform/render/Mat4.h"
#include "platform/render/Texture2D.h"
#include "platform/render/Image.h"
#include "platform/render/RenderLog.h"

namespace engine {

namespace {
GLView* s_sharedView = nullptr;
}

// Created on first use and owned here; pointers taken earlier dangle after
// purgeSharedOpenGLView().
GLView* GLView::sharedOpenGLView() {
  if (!s_sharedView) s_sharedView = new GLView();
  return s_sharedView;
}

void GLView::purgeSharedOpenGLView() {
  delete s_sharedView;
  s_sharedView = nullptr;
}

GLView::GLView()
    : m_pContext(new GLContext()),
      m_nPolicy(kResolutionUnKnown),
      m_bDesignSet(false),
      m_fScaleX(1.0f),
      m_fScaleY(1.0f),
      m_bKeyboardShown(false),
      m_nKeyboardSwitches(0),
      m_uSwapCount(0),
      m_aClearColor{0, 0, 0, 1} {}

GLView::~GLView() {
  delete m_pContext;
}

// Fractions of a pixel are cut off. If the context cannot be made, the old frame size and scales
// stay.
bool GLView::setFrameSize(float width, float height) {
  int w = static_cast<int>(width);
  int h = static_cast<int>(height);
  // Read before create(), which makes the context ready; GPU details can only be asked for once a
  // context is current.
  bool first = !m_pContext->isReady();
  if (!m_pContext->create(w, h)) return false;
  if (first) Configuration::sharedConfiguration()->gatherGPUInfo();
  m_obFrameSize = Size(static_cast<float>(w), static_cast<float>(h));
  // Until a design size is set it follows the frame, so one point is one pixel.
  if (!m_bDesignSet) m_obDesignSize = m_obFrameSize;
  updateDesignResolution();
  return true;
}

bool GLView::isOpenGLReady() const {
  return m_pContext->isReady();
}

int GLView::getStencilBits() const {
  return m_pContext->stencilBits();
}

// A refused call leaves the earlier resolution in force.
void GLView::setDesignResolutionSize(float width, float height, int policy) {
  if (width <= 0.0f || height <= 0.0f || policy < kResolutionExactFit ||
      policy > kResolutionShowAll) {
    renderLog(" ... GLView: refused design resolution %.1f x %.1f, policy %d", width, height,
              policy);
    return;
  }
  m_obDesignSize = Size(width, height);
  m_nPolicy = policy;
  m_bDesignSet = true;
  updateDesignResolution();
}

// Take a frame of 1000 x 600 and a design of 500 x 400: the scales are 2 and 1.5. No-border uses 2
// for both, giving a view of 1000 x 800 that starts at y -100; show-all uses 1.5, giving 750 x 600
// starting at x 125. Other policies keep both scales and fill the frame.
void GLView::updateDesignResolution() {
  const Size& frame = m_obFrameSize;
  const Size& design = m_obDesignSize;
  if (design.width <= 0.0f || design.height <= 0.0f) return;
  m_fScaleX = frame.width / design.width;
  m_fScaleY = frame.height / design.height;
  if (m_nPolicy == kResolutionNoBorder) {
    m_fScaleX = m_fScaleY = std::max(m_fScaleX, m_fScaleY);
  } else if (m_nPolicy == kResolutionShowAll) {
    m_fScaleX = m_fScaleY = std::min(m_fScaleX, m_fScaleY);
  }
  float viewW = design.width * m_fScaleX;
  float viewH = design.height * m_fScaleY;
  m_obViewPortRect =
      Rect((frame.width - viewW) / 2.0f, (frame.height - viewH) / 2.0f, viewW, viewH);
}

// The part of the design that lands inside the frame. In the no-border example above that is 500 x
// 300, with its origin at (0, 50).
Size GLView::getVisibleSize() const {
  if (m_nPolicy == kResolutionNoBorder)
    return Size(m_obFrameSize.width / m_fScaleX, m_obFrameSize.height / m_fScaleY);
  return m_obDesignSize;
}

Point GLView::getVisibleOrigin() const {
  if (m_nPolicy == kResolutionNoBorder) {
    Size visible = getVisibleSize();
    return Point((m_obDesignSize.width - visible.width) / 2.0f,
                 (m_obDesignSize.height - visible.height) / 2.0f);
  }
  return Point(0.0f, 0.0f);
}

// The size is rounded up so that a fractional edge is still covered.
void GLView::setViewPortInPoints(float x, float y, float w, float h) {
  GLState::finishPendingDraw();
  glViewport(static_cast<GLint>(x * m_fScaleX + m_obViewPortRect.origin.x),
             static_cast<GLint>(y * m_fScaleY + m_obViewPortRect.origin.y),
             static_cast<GLsizei>(std::ceil(w * m_fScaleX)),
             static_cast<GLsizei>(std::ceil(h * m_fScaleY)));
}

void GLView::setScissorInPoints(float x, float y, float w, float h) {
  GLState::finishPendingDraw();
  glScissor(static_cast<GLint>(std::floor(x * m_fScaleX + m_obViewPortRect.origin.x + 0.5f)),
            static_cast<GLint>(std::floor(y * m_fScaleY + m_obViewPortRect.origin.y + 0.5f)),
            static_cast<GLsizei>(std::max(0.0f, std::floor(w * m_fScaleX + 0.5f))),
            static_cast<GLsizei>(std::max(0.0f, std::floor(h * m_fScaleY + 0.5f))));
}

void GLView::setScissorTestEnabled(bool enabled) {
  if (!isOpenGLReady()) return;
  GLState::finishPendingDraw();
  if (enabled)
    glEnable(GL_SCISSOR_TEST);
  else
    glDisable(GL_SCISSOR_TEST);
}

bool GLView::isScissorEnabled() const {
  if (!isOpenGLReady()) return false;
  return glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
}

// Reverses setScissorInPoints(), apart from its rounding to whole pixels. With scale 1.5 and
// offset 125, pixel 140 is point 10 again.
Rect GLView::getScissorRect() const {
  GLint box[4] = {0, 0, 0, 0};
  if (isOpenGLReady()) glGetIntegerv(GL_SCISSOR_BOX, box);
  float x = (static_cast<float>(box[0]) - m_obViewPortRect.origin.x) / m_fScaleX;
  float y = (static_cast<float>(box[1]) - m_obViewPortRect.origin.y) / m_fScaleY;
  return Rect(x, y, static_cast<float>(box[2]) / m_fScaleX, static_cast<float>(box[3]) / m_fScaleY);
}

// Counts calls, including those that repeat the current state.
void GLView::setIMEKeyboardState(bool open) {
  m_bKeyboardShown = open;
  ++m_nKeyboardSwitches;
}

void GLView::setClearColor(float r, float g, float b, float a) {
  m_aClearColor[0] = r;
  m_aClearColor[1] = g;
  m_aClearColor[2] = b;
  m_aClearColor[3] = a;
}

void GLView::beginFrame() {
  GLState::finishPendingDraw();
  // The GL calls below need the context; if it cannot be made current, the frame is not cleared.
  if (!m_pContext->makeCurrent()) return;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Clearing obeys the scissor, so a box left on by the last frame would leave old pixels outside
  // it.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_DEPTH_TEST);
  setViewPortInPoints(0, 0, m_obDesignSize.width, m_obDesignSize.height);
  MatrixStack::reset();
  MatrixStack::loadProjection(
      Mat4::ortho(0, m_obDesignSize.width, 0, m_obDesignSize.height, -1024, 1024));
  glClearColor(m_aClearColor[0], m_aClearColor[1], m_aClearColor[2], m_aClearColor[3]);
  glClearStencil(0);
  // Clearing the stencil obeys its write mask, so all eight bits are opened first.
  glStencilMask(0xFF);
  // The viewport does not limit a clear, so borders around the view get the clear colour too.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// A pbuffer has no window to present to, so the commands are only flushed and the frame counted.
void GLView::swapBuffers() {
  if (!isOpenGLReady()) return;
  GLState::finishPendingDraw();
  glFlush();
  ++m_uSwapCount;
}

void GLView::end() {
  m_bKeyboardShown = false;
}

// Null before the context exists; otherwise the caller must release the image.
Image* GLView::captureFrame() {
  if (!isOpenGLReady()) return nullptr;
  int w = static_cast<int>(m_obFrameSize.width);
  int h = static_cast<int>(m_obFrameSize.height);
  return readFramebuffer(0, w, h);  // the window's, while a render texture may be bound
}

bool GLView::saveFrameToFile(const std::string& path) {
  Image* image = captureFrame();
  if (!image) return false;
  bool ok = image->saveToFile(path.c_str(), false);
  // Drops the reference from captureFrame() whether or not saving worked.
  image->release();
  return ok;
}

}  // namespace engine
