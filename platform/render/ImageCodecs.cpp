// The decoders and encoders behind Image, over libpng, libjpeg-turbo, libwebp
// and libtiff. Every decoder treats its input as untrusted.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/decode.h>

#include "platform/render/Image.h"
#include "platform/render/RenderLog.h"

namespace engine {

// ---------------------------------------------------------------- PNG

namespace {

// A read cursor over memory that the caller keeps. The offset never passes the length, which keeps
// the subtraction in pngRead from wrapping.
struct PngSource {
  const unsigned char* data;
  size_t length;
  size_t offset;
};

// Delivers exactly the requested count or raises an error: png_error does not return, it ends in
// the setjmp branch of decodePng through pngError.
void pngRead(png_structp png, png_bytep out, png_size_t count) {
  PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (source->length - source->offset < count) png_error(png, "read past the end");
  std::memcpy(out, source->data + source->offset, count);
  source->offset += count;
}

// libpng requires that an error handler does not return, so this jumps to the setjmp of whichever
// function is running, decodePng or savePngFile, which frees its structs and reports false.
void pngError(png_structp png, png_const_charp message) {
  renderLog(" ... Image: PNG error: %s", message);
  png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

}  // namespace

// Turns the colour types and depths of PNG into 8-bit RGB or RGBA by asking libpng for
// conversions, then has the rows written straight into m_pData.
bool Image::decodePng(const unsigned char* data, int length) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  PngSource source{data, static_cast<size_t>(length), 0};
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &source, pngRead);
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_read_info(png, info);
  png_uint_32 width = png_get_image_width(png, info);
  png_uint_32 height = png_get_image_height(png, info);
  int colorType = png_get_color_type(png, info);
  int depth = png_get_bit_depth(png, info);
  bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0;
  // Transparency can also come from a tRNS chunk on a picture whose colour type has no alpha; it
  // becomes a full alpha channel, so rows then take 4 bytes a pixel.
  if (png_get_valid(png, info, PNG_INFO_tRNS)) {
    png_set_tRNS_to_alpha(png);
    alpha = true;
  }
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
    if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    png_set_gray_to_rgb(png);
  }
  if (depth == 16) png_set_strip_16(png);
  if (depth < 8 && colorType != PNG_COLOR_TYPE_GRAY) png_set_packing(png);
  png_set_interlace_handling(png);
  // The conversions must be requested before this call, which applies them to the info that the
  // row size is read from.
  png_read_update_info(png, info);
  size_t rowBytes = png_get_rowbytes(png, info);
  // The row pointers below assume packed rows, so the size libpng reports must match: 10 pixels
  // with alpha must give 40 bytes, without alpha 30.
  if (rowBytes != static_cast<size_t>(width) * (alpha ? 4 : 3) ||
      !allocate(static_cast<int>(width), static_cast<int>(height), alpha)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = m_pData + static_cast<size_t>(y) * rowBytes;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

bool savePngFile(const char* path, const unsigned char* pixels, int width, int height, bool alpha,
                 bool dropAlpha) {
  FILE* file = std::fopen(path, "wb");
  if (!file) {
    renderLog(" ... Image: cannot write %s", path);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, nullptr);
    std::fclose(file);
    return false;
  }
  bool outAlpha = alpha && !dropAlpha;
  int inBpp = alpha ? 4 : 3;
  int outBpp = outAlpha ? 4 : 3;
  std::vector<unsigned char> row(static_cast<size_t>(width) * outBpp);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8,
               outAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    const unsigned char* in = pixels + static_cast<size_t>(y) * width * inBpp;
    // Copying outBpp bytes from each inBpp step leaves out the fourth byte when alpha is dropped;
    // the colours are not blended with a background.
    for (int x = 0; x < width; ++x)
      std::memcpy(&row[static_cast<size_t>(x) * outBpp], in + x * inBpp, outBpp);
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may be written only now, so a failing close counts as a failed save.
  return std::fclose(file) == 0;
}

// ---------------------------------------------------------------- JPEG

namespace {

// The base must stay the first member: libjpeg only hands back a pointer to it, and jpegErrorExit
// casts that to the whole struct to reach the jump buffer.
struct JpegError {
  jpeg_error_mgr base;
  jmp_buf jump;
};

// Replaces libjpeg's default handler, which would end the process. It must not return, so it jumps
// to the setjmp of the running decoder or encoder.
void jpegErrorExit(j_common_ptr info) {
  char message[JMSG_LENGTH_MAX];
  info->err->format_message(info, message);
  renderLog(" ... Image: JPEG error: %s", message);
  longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Drops warnings and trace messages, so data that only causes a warning still decodes.
void jpegSilence(j_common_ptr, int) {}

}  // namespace

bool Image::decodeJpeg(const unsigned char* data, int length) {
  jpeg_decompress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.base);
  error.base.error_exit = jpegErrorExit;
  error.base.emit_message = jpegSilence;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(length));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // Must come after jpeg_read_header, which sets the default, and before jpeg_start_decompress; it
  // makes greyscale pictures come out with 3 bytes a pixel too.
  info.out_color_space = JCS_RGB;
  if (info.image_width > static_cast<unsigned>(kMaxSide) ||
      info.image_height > static_cast<unsigned>(kMaxSide) ||
      !allocate(static_cast<int>(info.image_width), static_cast<int>(info.image_height), false)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_start_decompress(&info);
  // The buffer was sized from the header with 3 bytes a pixel, so output of another shape would
  // not match it.
  if (info.output_components != 3 || info.output_width != m_nWidth ||
      info.output_height != m_nHeight) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = m_pData + static_cast<size_t>(info.output_scanline) * m_nWidth * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

bool saveJpegFile(const char* path, const unsigned char* pixels, int width, int height,
                  bool alpha) {
  FILE* file = std::fopen(path, "wb");
  if (!file) {
    renderLog(" ... Image: cannot write %s", path);
    return false;
  }
  jpeg_compress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.base);
  error.base.error_exit = jpegErrorExit;
  std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&info);
    std::fclose(file);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // Needs in_color_space set already, and would overwrite a quality set before it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  int inBpp = alpha ? 4 : 3;
  while (info.next_scanline < info.image_height) {
    const unsigned char* in = pixels + static_cast<size_t>(info.next_scanline) * width * inBpp;
    for (int x = 0; x < width; ++x)
      std::memcpy(&row[static_cast<size_t>(x) * 3], in + x * inBpp, 3);
    JSAMPROW rowPointer = row.data();
    jpeg_write_scanlines(&info, &rowPointer, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return std::fclose(file) == 0;
}

// ---------------------------------------------------------------- WebP

bool Image::decodeWebp(const unsigned char* data, int length) {
  WebPBitstreamFeatures features;
  // Reads only the header, which gives the size and alpha flag that allocate() needs before
  // decoding.
  if (WebPGetFeatures(data, static_cast<size_t>(length), &features) != VP8_STATUS_OK) {
    renderLog(" ... Image: not a WebP picture");
    return false;
  }
  bool alpha = features.has_alpha != 0;
  if (!allocate(features.width, features.height, alpha)) return false;
  int stride = features.width * (alpha ? 4 : 3);
  // The same alpha flag chose the buffer and chooses the decoder, so stride and length agree: 100
  // pixels with alpha give a stride of 400.
  uint8_t* out = alpha ? WebPDecodeRGBAInto(data, static_cast<size_t>(length), m_pData,
                                            static_cast<size_t>(m_nDataLen), stride)
                       : WebPDecodeRGBInto(data, static_cast<size_t>(length), m_pData,
                                           static_cast<size_t>(m_nDataLen), stride);
  if (!out) {
    renderLog(" ... Image: WebP decoding failed");
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- TIFF

namespace {

struct TiffSource {
  const unsigned char* data;
  toff_t length;
  toff_t offset;
};

// Unlike pngRead, returns what is left when less than asked for remains: 16 wanted with 10 left
// gives 10, and the next call gives 0.
tsize_t tiffRead(thandle_t handle, tdata_t out, tsize_t count) {
  TiffSource* source = static_cast<TiffSource*>(handle);
  if (count <= 0 || source->offset >= source->length) return 0;
  toff_t left = source->length - source->offset;
  toff_t n = static_cast<toff_t>(count) < left ? static_cast<toff_t>(count) : left;
  std::memcpy(out, source->data + source->offset, static_cast<size_t>(n));
  source->offset += n;
  return static_cast<tsize_t>(n);
}

tsize_t tiffWrite(thandle_t, tdata_t, tsize_t) {
  return 0;
}

// toff_t is unsigned, so a step back arrives as a huge number and wraps to the right target, while
// a target before the start wraps past the length and is refused. Seeking exactly to the end is
// allowed; reads there give 0.
toff_t tiffSeek(thandle_t handle, toff_t offset, int whence) {
  TiffSource* source = static_cast<TiffSource*>(handle);
  toff_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? source->offset : source->length;
  toff_t target = base + offset;
  if (target > source->length) return static_cast<toff_t>(-1);
  source->offset = target;
  return target;
}

int tiffClose(thandle_t) {
  return 0;
}
toff_t tiffSize(thandle_t handle) {
  return static_cast<TiffSource*>(handle)->length;
}
// Zero means no mapping is offered, so libtiff reads through tiffRead.
int tiffMap(thandle_t, tdata_t*, toff_t*) {
  return 0;
}
void tiffUnmap(thandle_t, tdata_t, toff_t) {}

void tiffQuiet(const char*, const char*, va_list) {}

}  // namespace

bool Image::decodeTiff(const unsigned char* data, int length) {
  static std::once_flag quiet;
  // libtiff's handlers are global to the process, so they are set once even when several threads
  // decode.
  std::call_once(quiet, [] {
    TIFFSetErrorHandler(tiffQuiet);
    TIFFSetWarningHandler(tiffQuiet);
  });
  TiffSource source{data, static_cast<toff_t>(length), 0};
  TIFF* tiff = TIFFClientOpen("memory", "rm", &source, tiffRead, tiffWrite, tiffSeek, tiffClose,
                              tiffSize, tiffMap, tiffUnmap);
  if (!tiff) {
    renderLog(" ... Image: not a TIFF picture");
    return false;
  }
  uint32_t width = 0, height = 0;
  uint16_t samples = 0, extraSamples = 0;
  uint16_t* extraTypes = nullptr;
  // The variables must have the exact types of the tags, since the compiler does not check these
  // variadic arguments. A missing size tag leaves 0, which is refused below.
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraSamples, &extraTypes);
  bool alpha = extraSamples > 0;
  // Checked before the raster is allocated: at the limit of 2^25 pixels it takes 128 MiB besides
  // the image's own buffer.
  if (width == 0 || height == 0 || width > static_cast<uint32_t>(kMaxSide) ||
      height > static_cast<uint32_t>(kMaxSide) || static_cast<long>(width) * height > kMaxPixels) {
    renderLog(" ... Image: refused TIFF size %u x %u", width, height);
    TIFFClose(tiff);
    return false;
  }
  std::vector<uint32_t> raster(static_cast<size_t>(width) * height);
  // Asks for the top row first, as Image stores it; the final 0 lets libtiff go on past errors in
  // parts of the picture.
  if (!TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 0)) {
    renderLog(" ... Image: TIFF decoding failed");
    TIFFClose(tiff);
    return false;
  }
  TIFFClose(tiff);
  if (!allocate(static_cast<int>(width), static_cast<int>(height), alpha)) return false;
  // libtiff's RGBA reader hands back premultiplied colour whatever the kind
  // of alpha; undo it so every decoder gives straight alpha.
  bool associated = alpha;
  unsigned char* out = m_pData;
  for (uint32_t pixel : raster) {
    unsigned char r = static_cast<unsigned char>(TIFFGetR(pixel));
    unsigned char g = static_cast<unsigned char>(TIFFGetG(pixel));
    unsigned char b = static_cast<unsigned char>(TIFFGetB(pixel));
    unsigned char a = static_cast<unsigned char>(TIFFGetA(pixel));
    // Divides by alpha with rounding: 64 at alpha 128 gives (16320 + 64) / 128 = 128. The cap at
    // 255 is for colour above its alpha, such as 200 at 100, which would give 510. Alpha 0 is
    // skipped to avoid a division by zero, and 255 would change nothing.
    if (associated && a != 0 && a != 255) {
      r = static_cast<unsigned char>(std::min(255, (r * 255 + a / 2) / a));
      g = static_cast<unsigned char>(std::min(255, (g * 255 + a / 2) / a));
      b = static_cast<unsigned char>(std::min(255, (b * 255 + a / 2) / a));
    }
    *out++ = r;
    *out++ = g;
    *out++ = b;
    if (alpha) *out++ = a;
  }
  (void)samples;
  return true;
}

}  // namespace engine
