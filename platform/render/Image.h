// A decoded picture in memory: tightly packed rows, top row first, RGBA8888
// when it has alpha, RGB888 otherwise. Decodes PNG, JPEG, WebP and TIFF, and
// saves PNG and JPEG files. Uses no GL and no autorelease pool, so it can be
// made, filled and released on any thread.
#pragma once

#include "platform/render/RenderDeps.h"

namespace engine {

class Image : public Object {
 public:
  // The kinds of picture data. The numbers are the engine's image format codes.
  enum Format {
    kFmtJpg = 0,
    kFmtPng = 1,
    kFmtTiff = 2,
    kFmtWebp = 3,
    kFmtRawData = 4,
    kFmtUnKnown = 5,
  };

  // Largest side and pixel count a decoder accepts.
  static const int kMaxSide = 16384;
  static const long kMaxPixels = 1L << 25;

  Image();
  ~Image() override;

  // Reads the whole file and decodes it; the kind comes from the data.
  bool initWithImageFile(const char* path, Format format = kFmtUnKnown);
  // Decodes `length` bytes of the given kind, or of the kind the data shows
  // when the kind is unknown. Raw data is width x height RGBA8888 pixels
  // (bitsPerComponent 8 only).
  bool initWithImageData(const void* data, int length, Format format = kFmtUnKnown, int width = 0,
                         int height = 0, int bitsPerComponent = 8);
  // Takes a copy of packed pixels (RGBA8888 with alpha, else RGB888),
  // optionally turning the rows upside down (GL reads bottom row first).
  bool initWithRawData(const unsigned char* data, int length, int width, int height, bool hasAlpha,
                       bool flipRows);

  unsigned char* getData() const { return m_pData; }
  int getDataLen() const { return m_nDataLen; }
  unsigned short getWidth() const { return m_nWidth; }
  unsigned short getHeight() const { return m_nHeight; }
  bool hasAlpha() const { return m_bHasAlpha; }
  bool isPremultipliedAlpha() const { return false; }
  int getBitsPerComponent() const { return m_nBitsPerComponent; }

  // Saves as PNG (".png") or JPEG (".jpg", ".jpeg"); JPEG and `toRGB` drop alpha.
  bool saveToFile(const char* path, bool toRGB = true) const;
  // Saves as kFmtPng or kFmtJpg whatever the extension.
  bool saveToFileWithFormat(const char* path, Format format, bool toRGB = true) const;

  // The kind the first bytes show, kFmtUnKnown when none.
  static Format detectFormat(const unsigned char* data, int length);

 private:
  bool decodePng(const unsigned char* data, int length);
  bool decodeJpeg(const unsigned char* data, int length);
  bool decodeWebp(const unsigned char* data, int length);
  bool decodeTiff(const unsigned char* data, int length);
  bool allocate(int width, int height, bool hasAlpha);
  void clear();

  unsigned char* m_pData;
  int m_nDataLen;
  unsigned short m_nWidth;
  unsigned short m_nHeight;
  bool m_bHasAlpha;
  int m_nBitsPerComponent;
};

}  // namespace engine
