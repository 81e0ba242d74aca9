// A GL texture. The object can be made on any thread; its pixels are
// uploaded on the main (GL) thread by initWithData or initWithImage, which
// give it its GL name (0 until then).
#pragma once

#include <atomic>

#include "platform/render/GLHeaders.h"
#include "platform/render/RenderDeps.h"

namespace engine {

class Image;

// Pixel formats; the numbers are the codes callers pass around.
enum Texture2DPixelFormat {
  kTexture2DPixelFormat_RGBA8888 = 0,
  kTexture2DPixelFormat_RGB888 = 1,
  kTexture2DPixelFormat_RGB565 = 2,
  kTexture2DPixelFormat_A8 = 3,
  kTexture2DPixelFormat_RGBA4444 = 6,
  kTexture2DPixelFormat_RGB5A1 = 7,
  kTexture2DPixelFormat_Default = kTexture2DPixelFormat_RGBA8888,
};

class Texture2D : public Object {
 public:
  Texture2D();
  ~Texture2D() override;

  // Uploads tightly packed rows, top row of the picture first, in the
  // format; the content size is in points.
  bool initWithData(const void* data, Texture2DPixelFormat pixelFormat, unsigned int pixelsWide,
                    unsigned int pixelsHigh, const Size& contentSize);
  // Uploads an image as RGBA8888 when it has alpha, else RGB888.
  bool initWithImage(Image* image);

  GLuint getName() const { return m_uName; }
  const Size& getContentSize() const { return m_obContentSize; }
  Size getContentSizeInPixels() const;
  unsigned int getPixelsWide() const { return m_uPixelsWide; }
  unsigned int getPixelsHigh() const { return m_uPixelsHigh; }
  Texture2DPixelFormat getPixelFormat() const { return m_ePixelFormat; }
  unsigned int bitsPerPixelForFormat() const { return bitsPerPixelForFormat(m_ePixelFormat); }
  // Bits per pixel of a format code; 0 for an unknown code.
  static unsigned int bitsPerPixelForFormat(Texture2DPixelFormat format);
  static bool isValidFormat(int code);
  // Texture coordinates of the content's far edges (1 here: no padding).
  float getMaxS() const { return m_fMaxS; }
  float getMaxT() const { return m_fMaxT; }
  bool hasPremultipliedAlpha() const { return m_bPremultiplied; }
  void setPremultipliedAlpha(bool premultiplied) { m_bPremultiplied = premultiplied; }
  bool hasAlphaChannel() const;

  // Linear or nearest sampling.
  void setAntiAliasTexParameters();
  void setAliasTexParameters();

  // The GL implementation's largest texture side (0 before the view).
  static int getMaxTextureSize();

  // Takes over a GL texture made elsewhere (render textures).
  void adoptName(GLuint name, Texture2DPixelFormat format, unsigned int wide, unsigned int high,
                 const Size& contentSize);

 private:
  GLuint m_uName;
  unsigned int m_uPixelsWide;
  unsigned int m_uPixelsHigh;
  Texture2DPixelFormat m_ePixelFormat;
  Size m_obContentSize;
  float m_fMaxS;
  float m_fMaxT;
  bool m_bPremultiplied;
};

// What the GL implementation offers. The view asks once its context
// exists; from then on any thread may read the answers (0 before).
class Configuration {
 public:
  static Configuration* sharedConfiguration();
  // Queries the current context (main thread).
  void gatherGPUInfo();
  int getMaxTextureSize() const { return m_nMaxTextureSize.load(); }

 private:
  std::atomic<int> m_nMaxTextureSize{0};
};

}  // namespace engine
