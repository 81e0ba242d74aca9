/*
 * Owns the pixel buffer of a decoded picture and routes data into and out of it. A file is read
 * whole and passed on as memory, the kind of data picks a decoder, and the decoder gets its buffer
 * from allocate(), which sets the buffer and the size fields together. A decoder that fails has
 * its partial result cleared, so the image is then empty. Saving goes the other way: the extension
 * picks the format, and the format picks an encoder that works from the stored pixels.
 */
#include "platform/render/Image.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/render/RenderLog.h"

namespace engine {

Image::Image()
    : m_pData(nullptr),
      m_nDataLen(0),
      m_nWidth(0),
      m_nHeight(0),
      m_bHasAlpha(false),
      m_nBitsPerComponent(0) {}

Image::~Image() {
  clear();
}

void Image::clear() {
  delete[] m_pData;
  m_pData = nullptr;
  m_nDataLen = 0;
  m_nWidth = m_nHeight = 0;
  m_bHasAlpha = false;
  m_nBitsPerComponent = 0;
}

// Frees the old picture first, so a refused size leaves the image empty. The limits make the
// narrowing below hold: a side of at most 16384 fits an unsigned short, and 2^25 pixels of 4 bytes
// are 134217728 bytes, which fits an int.
bool Image::allocate(int width, int height, bool hasAlpha) {
  clear();
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
      static_cast<long>(width) * height > kMaxPixels) {
    renderLog(" ... Image: refused size %d x %d", width, height);
    return false;
  }
  int bytes = width * height * (hasAlpha ? 4 : 3);
  m_pData = new (std::nothrow) unsigned char[bytes];
  if (!m_pData) return false;
  m_nDataLen = bytes;
  m_nWidth = static_cast<unsigned short>(width);
  m_nHeight = static_cast<unsigned short>(height);
  m_bHasAlpha = hasAlpha;
  m_nBitsPerComponent = 8;
  return true;
}

Image::Format Image::detectFormat(const unsigned char* data, int length) {
  if (!data || length < 4) return kFmtUnKnown;
  if (length >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) return kFmtPng;
  if (data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return kFmtJpg;
  // Bytes 4 to 7 of a RIFF header hold a size that differs from file to file, so they are not
  // compared.
  if (length >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0)
    return kFmtWebp;
  if ((data[0] == 'I' && data[1] == 'I' && data[2] == 42 && data[3] == 0) ||
      (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 42))
    return kFmtTiff;
  return kFmtUnKnown;
}

bool Image::initWithImageFile(const char* path, Format format) {
  if (!path) return false;
  std::vector<unsigned char> bytes;
  if (!readWholeFile(path, &bytes) || bytes.empty() || bytes.size() > 0x7FFFFFFF) {
    renderLog(" ... Image: cannot read %s", path);
    clear();
    return false;
  }
  return initWithImageData(bytes.data(), static_cast<int>(bytes.size()), format);
}

bool Image::initWithImageData(const void* data, int length, Format format, int width, int height,
                              int bitsPerComponent) {
  if (!data || length <= 0) {
    clear();
    return false;
  }
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  if (format == kFmtRawData) {
    // Raw pixels carry no header, so the caller's size is checked against the length: 10 x 10
    // needs 400 bytes, and extra bytes are ignored.
    if (bitsPerComponent != 8 || width <= 0 || height <= 0 ||
        static_cast<long>(width) * height * 4 > static_cast<long>(length)) {
      renderLog(" ... Image: raw data does not hold %d x %d pixels", width, height);
      clear();
      return false;
    }
    return initWithRawData(bytes, length, width, height, true, false);
  }
  // Only an unknown kind is detected; a kind named by the caller goes straight to its decoder.
  if (format == kFmtUnKnown) format = detectFormat(bytes, length);
  bool ok = false;
  switch (format) {
    case kFmtPng:
      ok = decodePng(bytes, length);
      break;
    case kFmtJpg:
      ok = decodeJpeg(bytes, length);
      break;
    case kFmtWebp:
      ok = decodeWebp(bytes, length);
      break;
    case kFmtTiff:
      ok = decodeTiff(bytes, length);
      break;
    default:
      renderLog(" ... Image: unknown picture data (%d bytes)", length);
      break;
  }
  // A decoder can fail after allocate() has set the size, so the half-filled buffer is dropped
  // here.
  if (!ok) clear();
  return ok;
}

// The data must not point into this image's own buffer, because allocate() frees that before the
// copy.
bool Image::initWithRawData(const unsigned char* data, int length, int width, int height,
                            bool hasAlpha, bool flipRows) {
  if (!data || !allocate(width, height, hasAlpha)) return false;
  int rowBytes = width * (hasAlpha ? 4 : 3);
  if (length < rowBytes * height) {
    clear();
    return false;
  }
  for (int y = 0; y < height; ++y) {
    // With 3 rows, flipping fills row 0 from row 2, row 1 from row 1 and row 2 from row 0.
    int from = flipRows ? height - 1 - y : y;
    std::memcpy(m_pData + static_cast<size_t>(y) * rowBytes,
                data + static_cast<size_t>(from) * rowBytes, rowBytes);
  }
  return true;
}

// Encoders live in ImageCodecs.cpp.
bool savePngFile(const char* path, const unsigned char* pixels, int width, int height, bool alpha,
                 bool dropAlpha);
bool saveJpegFile(const char* path, const unsigned char* pixels, int width, int height, bool alpha);

bool Image::saveToFile(const char* path, bool toRGB) const {
  if (!path || !m_pData) return false;
  std::string name(path);
  size_t dot = name.find_last_of('.');
  std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".png") return saveToFileWithFormat(path, kFmtPng, toRGB);
  if (ext == ".jpg" || ext == ".jpeg") return saveToFileWithFormat(path, kFmtJpg, toRGB);
  renderLog(" ... Image: cannot save %s: only .png and .jpg", path);
  return false;
}

bool Image::saveToFileWithFormat(const char* path, Format format, bool toRGB) const {
  if (!path || !m_pData) return false;
  // Only the PNG encoder is told about toRGB; the JPEG encoder drops alpha by itself.
  if (format == kFmtPng) return savePngFile(path, m_pData, m_nWidth, m_nHeight, m_bHasAlpha, toRGB);
  if (format == kFmtJpg) return saveJpegFile(path, m_pData, m_nWidth, m_nHeight, m_bHasAlpha);
  renderLog(" ... Image: cannot save %s in format %d", path, static_cast<int>(format));
  return false;
}

}  // namespace engine
