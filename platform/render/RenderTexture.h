// A node that owns a texture to draw into (a framebuffer object with a
// depth-stencil buffer): begin, visit nodes, end; shown by its sprite
// (centred on the node), read back to an image or saved to PNG or JPEG.
#pragma once

#include "platform/engine/Node.h"
#include "platform/render/GLHeaders.h"
#include "platform/render/RenderDeps.h"
#include "platform/render/Texture2D.h"

namespace engine {

class Image;
class Sprite;

class RenderTexture : public Node {
 public:
  static RenderTexture* create(int width, int height,
                               Texture2DPixelFormat format = kTexture2DPixelFormat_RGBA8888);

  RenderTexture();
  ~RenderTexture() override;
  bool initWithWidthAndHeight(int width, int height, Texture2DPixelFormat format);

  // Drawing between begin and end goes into the texture: one point of the
  // nodes drawn is one pixel, origin at the texture's bottom-left.
  void begin();
  void beginWithClear(float r, float g, float b, float a);
  void end();
  void clear(float r, float g, float b, float a);

  Sprite* getSprite() const { return m_pSprite; }
  Texture2D* getTexture() const { return m_pTexture; }

  // The pixels as a new RGBA image, top row first; the caller releases it.
  Image* newImage();
  // PNG or JPEG by the path's extension.
  bool saveToFile(const char* path);
  // Image::kFmtJpg (0) or Image::kFmtPng (1).
  bool saveToFile(const char* path, int format);

  void visit() override;

 private:
  GLuint m_uFBO;
  GLuint m_uDepthStencil;
  GLint m_nOldFBO;
  GLint m_aOldViewport[4];
  GLboolean m_bOldScissor;
  bool m_bDrawing;
  int m_nWidth;
  int m_nHeight;
  Texture2D* m_pTexture;
  Sprite* m_pSprite;
};

}  // namespace engine
