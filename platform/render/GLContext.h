// The headless OpenGL ES 2 context: EGL on Mesa's surfaceless platform with a
// pbuffer surface of the frame's size (colour RGBA8, depth 24, stencil 8).
#pragma once

namespace engine {

class GLContext {
 public:
  GLContext();
  ~GLContext();
  GLContext(const GLContext&) = delete;
  GLContext& operator=(const GLContext&) = delete;

  // Creates the display, the context and a surface of the size, and makes
  // them current on the calling thread. A second call resizes the surface.
  bool create(int width, int height);
  void destroy();
  bool isReady() const { return m_pContext != nullptr; }
  bool makeCurrent();
  int width() const { return m_nWidth; }
  int height() const { return m_nHeight; }
  int stencilBits() const { return m_nStencilBits; }

 private:
  bool createSurface(int width, int height);

  void* m_pDisplay = nullptr;
  void* m_pConfig = nullptr;
  void* m_pContext = nullptr;
  void* m_pSurface = nullptr;
  int m_nWidth = 0;
  int m_nHeight = 0;
  int m_nStencilBits = 0;
};

}  // namespace engine
