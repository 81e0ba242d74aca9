/*
 * Owns an EGL display, context and pbuffer surface that need no window. create() builds them in
 * that order the first time; later calls keep the context and replace only the surface when the
 * size differs. destroy() undoes whatever part of this exists, so it serves failed creation as
 * well as the destructor. GLState is told when a context appears or goes, because its cache
 * describes one context only.
 */
#include "platform/render/GLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "platform/render/GLHeaders.h"
#include "platform/render/GLState.h"
#include "platform/render/RenderLog.h"

namespace engine {

GLContext::GLContext() = default;

GLContext::~GLContext() {
  destroy();
}

bool GLContext::create(int width, int height) {
  if (width <= 0 || height <= 0) {
    renderLog(" ... GL context: refused frame size %d x %d", width, height);
    return false;
  }
  // The context outlives a resize, so its textures, programs and buffers stay valid and GLState
  // keeps its cache.
  if (m_pContext) {
    if (width == m_nWidth && height == m_nHeight) return makeCurrent();
    return createSurface(width, height);
  }
  // The function belongs to an EGL extension, so it is looked up at run time and may be absent;
  // display then stays EGL_NO_DISPLAY.
  auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  EGLDisplay display = EGL_NO_DISPLAY;
  if (getPlatformDisplay)
    display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) {
    renderLog(" ... GL context: no surfaceless EGL display");
    return false;
  }
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) {
    renderLog(" ... GL context: eglInitialize failed (0x%x)", eglGetError());
    return false;
  }
  // Stored only once initialised, and before the steps that may fail, so that destroy() can
  // terminate the display for them.
  m_pDisplay = display;
  const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                     EGL_PBUFFER_BIT,
                                     EGL_RENDERABLE_TYPE,
                                     EGL_OPENGL_ES2_BIT,
                                     EGL_RED_SIZE,
                                     8,
                                     EGL_GREEN_SIZE,
                                     8,
                                     EGL_BLUE_SIZE,
                                     8,
                                     EGL_ALPHA_SIZE,
                                     8,
                                     EGL_DEPTH_SIZE,
                                     24,
                                     EGL_STENCIL_SIZE,
                                     8,
                                     EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // At most one configuration is asked for. The call can succeed with no match, hence the check of
  // count.
  if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) {
    renderLog(" ... GL context: no RGBA8 / depth 24 / stencil 8 pbuffer configuration");
    destroy();
    return false;
  }
  m_pConfig = config;
  // eglCreateContext() makes a context for the API bound on this thread.
  eglBindAPI(EGL_OPENGL_ES_API);
  const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
  if (context == EGL_NO_CONTEXT) {
    renderLog(" ... GL context: eglCreateContext failed (0x%x)", eglGetError());
    destroy();
    return false;
  }
  m_pContext = context;
  GLState::contextChanged();  // nothing of another context holds here
  if (!createSurface(width, height)) {
    destroy();
    return false;
  }
  return true;
}

// Replaces the surface of an existing context and makes it current. Needs m_pDisplay, m_pConfig
// and m_pContext to be set.
bool GLContext::createSurface(int width, int height) {
  EGLDisplay display = static_cast<EGLDisplay>(m_pDisplay);
  if (m_pSurface) {
    // EGL puts off destroying a surface that is still current, so it is released first.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(display, static_cast<EGLSurface>(m_pSurface));
    m_pSurface = nullptr;
  }
  const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
  EGLSurface surface =
      eglCreatePbufferSurface(display, static_cast<EGLConfig>(m_pConfig), surfaceAttributes);
  if (surface == EGL_NO_SURFACE) {
    renderLog(" ... GL context: pbuffer %d x %d failed (0x%x)", width, height, eglGetError());
    return false;
  }
  m_pSurface = surface;
  m_nWidth = width;
  m_nHeight = height;
  if (!makeCurrent()) return false;
  GLint bits = 0;
  // The query needs a current context, so it follows makeCurrent().
  glGetIntegerv(GL_STENCIL_BITS, &bits);
  m_nStencilBits = bits;
  return true;
}

bool GLContext::makeCurrent() {
  if (!m_pContext || !m_pSurface) return false;
  if (!eglMakeCurrent(static_cast<EGLDisplay>(m_pDisplay), static_cast<EGLSurface>(m_pSurface),
                      static_cast<EGLSurface>(m_pSurface), static_cast<EGLContext>(m_pContext))) {
    renderLog(" ... GL context: eglMakeCurrent failed (0x%x)", eglGetError());
    return false;
  }
  return true;
}

// Does nothing without a display, so a second call is harmless; members still null are skipped.
void GLContext::destroy() {
  EGLDisplay display = static_cast<EGLDisplay>(m_pDisplay);
  if (!display) return;
  eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (m_pSurface) eglDestroySurface(display, static_cast<EGLSurface>(m_pSurface));
  // Cached bindings and object names can only be left over from a context that existed.
  if (m_pContext) {
    eglDestroyContext(display, static_cast<EGLContext>(m_pContext));
    GLState::contextChanged();
  }
  eglTerminate(display);
  eglReleaseThread();
  m_pSurface = nullptr;
  m_pContext = nullptr;
  m_pConfig = nullptr;
  m_pDisplay = nullptr;
  m_nWidth = m_nHeight = 0;
}

}  // namespace engine
