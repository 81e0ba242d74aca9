// The GL view: the offscreen frame the engine draws into, the design
// resolution with its policy, the viewport and scissor in points, and the
// on-screen keyboard switch. One shared view per process.
#pragma once

#include <string>

#include "platform/engine/GLViewProtocol.h"
#include "platform/render/RenderDeps.h"

namespace engine {

class Image;
class GLContext;

// How the design resolution is fitted into the frame.
enum ResolutionPolicy {
  kResolutionExactFit = 0,  // stretch each axis to the frame
  kResolutionNoBorder = 1,  // one scale that covers the frame; what overflows is cropped
  kResolutionShowAll = 2,   // one scale that shows the whole design; borders where it is short
  kResolutionUnKnown = 3,
};

class GLView : public GLViewProtocol {
 public:
  static GLView* sharedOpenGLView();
  // Destroys the shared view and its GL context.
  static void purgeSharedOpenGLView();

  // Creates the GL context on first use, else resizes the frame. The
  // design resolution follows the frame until one is set.
  bool setFrameSize(float width, float height);
  const Size& getFrameSize() const { return m_obFrameSize; }
  bool isOpenGLReady() const;
  int getStencilBits() const;

  void setDesignResolutionSize(float width, float height, int policy);
  Size getDesignResolutionSize() const override { return m_obDesignSize; }
  int getResolutionPolicy() const { return m_nPolicy; }
  // The part of the design that shows in the frame, in points.
  Size getVisibleSize() const override;
  Point getVisibleOrigin() const override;
  float getScaleX() const { return m_fScaleX; }
  float getScaleY() const { return m_fScaleY; }
  // Where the design lands in the frame, in pixels (may overflow it).
  const Rect& getViewPortRect() const { return m_obViewPortRect; }

  void setViewPortInPoints(float x, float y, float w, float h);
  void setScissorInPoints(float x, float y, float w, float h);
  // Switches the scissor test, drawing what waits first.
  void setScissorTestEnabled(bool enabled);
  bool isScissorEnabled() const;
  // The current scissor box converted back to points.
  Rect getScissorRect() const;

  // The on-screen keyboard: no device here, so the switch is recorded.
  void setIMEKeyboardState(bool open) override;
  bool isKeyboardShown() const { return m_bKeyboardShown; }
  int getKeyboardSwitchCount() const { return m_nKeyboardSwitches; }

  // Start of a frame: the view's framebuffer, the viewport of the design
  // resolution, a 2D projection in points, cleared to the clear colour.
  void beginFrame() override;
  // End of a frame: swapBuffers.
  void endFrame() override { swapBuffers(); }
  void setClearColor(float r, float g, float b, float a);
  // Flushes the GL pipeline and counts the frame.
  void swapBuffers();
  unsigned getSwapCount() const { return m_uSwapCount; }
  // Ends the view (the engine's end()): the context stays until purged.
  void end() override;

  // Reads the frame back: a new image (RGBA8888, top row first) that the
  // caller releases, or null.
  Image* captureFrame();
  // Saves the frame to a PNG or JPEG file (by the extension).
  bool saveFrameToFile(const std::string& path);

 private:
  GLView();
  ~GLView() override;
  void updateDesignResolution();

  GLContext* m_pContext;
  Size m_obFrameSize;
  Size m_obDesignSize;
  int m_nPolicy;
  bool m_bDesignSet;
  float m_fScaleX;
  float m_fScaleY;
  Rect m_obViewPortRect;
  bool m_bKeyboardShown;
  int m_nKeyboardSwitches;
  unsigned m_uSwapCount;
  float m_aClearColor[4];
};

}  // namespace engine
