/*
 * Owns one GL texture name together with its size, format and the share of it that holds content.
 * Pixel data enters through initWithData, which initWithImage also uses, while adoptName takes
 * over a name made elsewhere. A nonzero name belongs to the object and is deleted with it or when
 * another replaces it. Uploads and parameter changes need a current GL context, and gatherGPUInfo
 * supplies the size limit that uploads are checked against.
 */
#include "platform/render/Texture2D.h"

#include "platform/render/GLState.h"
#include "platform/render/Image.h"
#include "platform/render/RenderLog.h"

namespace engine {

Texture2D::Texture2D()
    : m_uName(0),
      m_uPixelsWide(0),
      m_uPixelsHigh(0),
      m_ePixelFormat(kTexture2DPixelFormat_Default),
      m_fMaxS(0.0f),
      m_fMaxT(0.0f),
      m_bPremultiplied(false) {}

Texture2D::~Texture2D() {
  if (m_uName) GLState::deleteTexture(m_uName);
}

// Takes a plain int so that a raw code can be tested before it is treated as a format.
bool Texture2D::isValidFormat(int code) {
  switch (code) {
    case kTexture2DPixelFormat_RGBA8888:
    case kTexture2DPixelFormat_RGB888:
    case kTexture2DPixelFormat_RGB565:
    case kTexture2DPixelFormat_A8:
    case kTexture2DPixelFormat_RGBA4444:
    case kTexture2DPixelFormat_RGB5A1:
      return true;
    default:
      return false;
  }
}

unsigned int Texture2D::bitsPerPixelForFormat(Texture2DPixelFormat format) {
  switch (format) {
    case kTexture2DPixelFormat_RGBA8888:
      return 32;
    case kTexture2DPixelFormat_RGB888:
      return 24;
    case kTexture2DPixelFormat_RGB565:
    case kTexture2DPixelFormat_RGBA4444:
    case kTexture2DPixelFormat_RGB5A1:
      return 16;
    case kTexture2DPixelFormat_A8:
      return 8;
  }
  return 0;
}

// An alpha-only texture counts as having alpha; just the two formats without alpha bits are
// excluded.
bool Texture2D::hasAlphaChannel() const {
  return m_ePixelFormat != kTexture2DPixelFormat_RGB888 &&
         m_ePixelFormat != kTexture2DPixelFormat_RGB565;
}

Size Texture2D::getContentSizeInPixels() const {
  return m_obContentSize;
}

int Texture2D::getMaxTextureSize() {
  return Configuration::sharedConfiguration()->getMaxTextureSize();
}

bool Texture2D::initWithData(const void* data, Texture2DPixelFormat pixelFormat,
                             unsigned int pixelsWide, unsigned int pixelsHigh,
                             const Size& contentSize) {
  if (!data || pixelsWide == 0 || pixelsHigh == 0 || !isValidFormat(pixelFormat)) {
    renderLog(" ... Texture2D: refused data (format %d, %u x %u)", static_cast<int>(pixelFormat),
              pixelsWide, pixelsHigh);
    return false;
  }
  int maxSize = getMaxTextureSize();
  // A limit of 0 or less switches this check off. The test for a positive limit also keeps a
  // negative value from turning into a huge unsigned one.
  if (maxSize > 0 && (pixelsWide > static_cast<unsigned>(maxSize) ||
                      pixelsHigh > static_cast<unsigned>(maxSize))) {
    renderLog(" ... Texture2D: %u x %u is above the largest texture (%d)", pixelsWide, pixelsHigh,
              maxSize);
    return false;
  }
  // RGBA with one byte per channel is the starting point, and each case changes only what differs.
  // The packed 16-bit formats need their own type, because one short holds all channels of a
  // pixel.
  GLenum format = GL_RGBA;
  GLenum type = GL_UNSIGNED_BYTE;
  switch (pixelFormat) {
    case kTexture2DPixelFormat_RGBA8888:
      break;
    case kTexture2DPixelFormat_RGB888:
      format = GL_RGB;
      break;
    case kTexture2DPixelFormat_RGB565:
      format = GL_RGB;
      type = GL_UNSIGNED_SHORT_5_6_5;
      break;
    case kTexture2DPixelFormat_A8:
      format = GL_ALPHA;
      break;
    case kTexture2DPixelFormat_RGBA4444:
      type = GL_UNSIGNED_SHORT_4_4_4_4;
      break;
    case kTexture2DPixelFormat_RGB5A1:
      type = GL_UNSIGNED_SHORT_5_5_5_1;
      break;
  }
  // The old texture goes only after the new data has passed the checks, so refused data leaves the
  // object as it was.
  if (m_uName) GLState::deleteTexture(m_uName);
  m_uName = 0;
  // Rows are tightly packed, whatever their width.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glGenTextures(1, &m_uName);
  if (m_uName == 0) {
    renderLog(" ... Texture2D: no GL context for the upload");
    return false;
  }
  // The parameter and upload calls act on the bound texture, so binding has to come first.
  GLState::bindTexture2D(m_uName);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), static_cast<GLsizei>(pixelsWide),
               static_cast<GLsizei>(pixelsHigh), 0, format, type, data);
  GLenum error = glGetError();
  if (error != GL_NO_ERROR) {
    renderLog(" ... Texture2D: upload failed (GL error 0x%x)", error);
    // A failed upload leaves no half-made texture behind: the name is deleted and set to 0, which
    // the destructor and the filter setters treat as no texture.
    GLState::deleteTexture(m_uName);
    m_uName = 0;
    return false;
  }
  m_uPixelsWide = pixelsWide;
  m_uPixelsHigh = pixelsHigh;
  m_ePixelFormat = pixelFormat;
  m_obContentSize = contentSize;
  // The content may fill just part of the stored pixels, and these are the texture coordinates
  // where it ends. Content of 100 x 60 in 128 x 64 pixels gives 0.78125 and 0.9375.
  m_fMaxS = contentSize.width / static_cast<float>(pixelsWide);
  m_fMaxT = contentSize.height / static_cast<float>(pixelsHigh);
  // Each upload starts as not premultiplied, so a mark for premultiplied data has to be made after
  // this call.
  m_bPremultiplied = false;
  return true;
}

bool Texture2D::initWithImage(Image* image) {
  if (!image || !image->getData()) {
    renderLog(" ... Texture2D: no image to upload");
    return false;
  }
  // The pixel layout follows the alpha flag, four bytes per pixel with alpha and three without.
  // The image size serves as both stored and content size, so both maxima become 1.
  Texture2DPixelFormat format =
      image->hasAlpha() ? kTexture2DPixelFormat_RGBA8888 : kTexture2DPixelFormat_RGB888;
  Size size(static_cast<float>(image->getWidth()), static_cast<float>(image->getHeight()));
  return initWithData(image->getData(), format, image->getWidth(), image->getHeight(), size);
}

void Texture2D::setAntiAliasTexParameters() {
  if (!m_uName) return;
  GLState::bindTexture2D(m_uName);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

// Nearest filtering takes a single texel instead of mixing neighbours, which keeps hard edges when
// scaled. The setting belongs to the GL texture, so it affects everything that draws with this
// name, and a new upload returns to linear.
void Texture2D::setAliasTexParameters() {
  if (!m_uName) return;
  GLState::bindTexture2D(m_uName);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

void Texture2D::adoptName(GLuint name, Texture2DPixelFormat format, unsigned int wide,
                          unsigned int high, const Size& contentSize) {
  // Adopting the name already held must not delete it, as it stays in use with the new measures.
  if (m_uName && m_uName != name) GLState::deleteTexture(m_uName);
  m_uName = name;
  m_ePixelFormat = format;
  m_uPixelsWide = wide;
  m_uPixelsHigh = high;
  m_obContentSize = contentSize;
  // A zero side gives 0 instead of a division by zero.
  m_fMaxS = wide ? contentSize.width / static_cast<float>(wide) : 0.0f;
  m_fMaxT = high ? contentSize.height / static_cast<float>(high) : 0.0f;
}

Configuration* Configuration::sharedConfiguration() {
  static Configuration configuration;
  return &configuration;
}

void Configuration::gatherGPUInfo() {
  GLint size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
  // The query leaves size at 0 when it cannot answer, and then the limit known so far is kept.
  if (size > 0) m_nMaxTextureSize.store(size);
}

}  // namespace engine
