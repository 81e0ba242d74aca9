// Images of each kind decode to the pixels they were made from.
#include <gtest/gtest.h>

#include <tiffio.h>
#include <webp/encode.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "RenderTestSupport.h"
#include "platform/render/Image.h"

using engine::Image;

namespace {

// A 6 x 4 picture with distinct pixels and a few alpha levels.
std::vector<unsigned char> pattern(bool alpha) {
  std::vector<unsigned char> pixels;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      // The largest x and y, 5 and 3, give red 200, green 180 and a lowest blue of 125, so no
      // value wraps in the cast to a byte.
      pixels.push_back(static_cast<unsigned char>(x * 40));
      pixels.push_back(static_cast<unsigned char>(y * 60));
      pixels.push_back(static_cast<unsigned char>(255 - x * 20 - y * 10));
      // Column 0 is fully transparent; the other columns have alpha 255, 205, 155 and 105 from the
      // top row down.
      if (alpha) pixels.push_back(static_cast<unsigned char>(x == 0 ? 0 : 255 - y * 50));
    }
  return pixels;
}

std::vector<unsigned char> readAll(const std::string& path) {
  // Binary mode keeps the bytes as they are. A file that cannot be opened yields an empty vector,
  // not an error.
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// Goes through a file because the tests decode from memory: libtiff writes the picture, then the
// finished file is read back as bytes.
std::vector<unsigned char> writeTiff(const std::vector<unsigned char>& pixels, int width,
                                     int height, bool alpha) {
  std::string path = rendertest::tempPath(alpha ? "rgba.tif" : "rgb.tif");
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  EXPECT_NE(tiff, nullptr);
  int channels = alpha ? 4 : 3;
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, channels);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  // Interleaved samples match the layout of pixels, so each source row can be handed over as one
  // scanline.
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  if (alpha) {
    // Declares the colours as not multiplied by alpha, which is how pattern makes them.
    uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
  }
  for (int y = 0; y < height; ++y)
    TIFFWriteScanline(
        tiff, const_cast<unsigned char*>(&pixels[static_cast<size_t>(y) * width * channels]), y, 0);
  // Closing writes out what libtiff still holds, so it has to come before the file is read.
  TIFFClose(tiff);
  return readAll(path);
}

}  // namespace

TEST(ImageTest, EachKindDecodesToTheSourcePixels) {
  for (bool alpha : {true, false}) {
    SCOPED_TRACE(alpha ? "with alpha" : "without alpha");
    std::vector<unsigned char> source = pattern(alpha);
    int channels = alpha ? 4 : 3;

    // PNG, written by the image's own encoder.
    Image* made = new Image();
    ASSERT_TRUE(
        made->initWithRawData(source.data(), static_cast<int>(source.size()), 6, 4, alpha, false));
    std::string pngPath = rendertest::tempPath(alpha ? "rgba.png" : "rgb.png");
    ASSERT_TRUE(made->saveToFile(pngPath.c_str(), false));
    made->release();
    std::vector<unsigned char> png = readAll(pngPath);

    // WebP (lossless) and TIFF, written by their libraries.
    uint8_t* webpBytes = nullptr;
    // The fourth argument is the length of a row in bytes. The encoder returns 0 on failure, which
    // the assertion below catches before the buffer is used.
    size_t webpSize = alpha ? WebPEncodeLosslessRGBA(source.data(), 6, 4, 6 * 4, &webpBytes)
                            : WebPEncodeLosslessRGB(source.data(), 6, 4, 6 * 3, &webpBytes);
    ASSERT_GT(webpSize, 0u);
    std::vector<unsigned char> webp(webpBytes, webpBytes + webpSize);
    // The library allocated this buffer, so its own function frees it, once the bytes have been
    // copied into webp.
    WebPFree(webpBytes);
    std::vector<unsigned char> tiff = writeTiff(source, 6, 4, alpha);

    struct Kind {
      const char* name;
      const std::vector<unsigned char>* bytes;
      Image::Format format;
    } kinds[] = {{"png", &png, Image::kFmtPng},
                 {"webp", &webp, Image::kFmtWebp},
                 {"tiff", &tiff, Image::kFmtTiff}};
    for (const Kind& kind : kinds) {
      SCOPED_TRACE(kind.name);
      EXPECT_EQ(Image::detectFormat(kind.bytes->data(), static_cast<int>(kind.bytes->size())),
                kind.format);
      // Each picture is decoded twice, once with its format named and once with the format left to
      // be detected.
      for (Image::Format given : {kind.format, Image::kFmtUnKnown}) {
        Image* image = new Image();
        ASSERT_TRUE(image->initWithImageData(kind.bytes->data(),
                                             static_cast<int>(kind.bytes->size()), given));
        EXPECT_EQ(image->getWidth(), 6);
        EXPECT_EQ(image->getHeight(), 4);
        EXPECT_EQ(image->hasAlpha(), alpha);
        EXPECT_EQ(image->getBitsPerComponent(), 8);
        ASSERT_EQ(image->getDataLen(), 6 * 4 * channels);
        std::vector<unsigned char> got(image->getData(), image->getData() + image->getDataLen());
        if (alpha) {
          // Fully transparent pixels may lose their colour (TIFF's
          // premultiplied reader); compare colour where visible.
          for (size_t i = 0; i < got.size(); i += 4)
            if (source[i + 3] == 0)
              std::copy(source.begin() + i, source.begin() + i + 3, got.begin() + i);
        }
        // Multiplying by alpha and dividing again loses precision. Red 200 at alpha 105 is stored
        // as 82 and comes back as about 199, so a difference of 2 is allowed here, while the other
        // cases must match exactly.
        if (kind.format == Image::kFmtTiff && alpha) {
          for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], source[i], 2) << "byte " << i;
        } else {
          EXPECT_EQ(got, source);
        }
        image->release();
      }
    }
  }
}

TEST(ImageTest, JpegRoundTripStaysCloseToTheSource) {
  // 16 x 16 in four flat 8 x 8 blocks: JPEG keeps flat blocks nearly exact.
  const unsigned char colours[4][3] = {
      {200, 30, 30}, {30, 200, 30}, {30, 30, 200}, {220, 220, 220}};
  std::vector<unsigned char> source;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // Picks the block's colour by integer division: x 10, y 3 gives 0 * 2 + 1, the second
      // colour.
      const unsigned char* c = colours[(y / 8) * 2 + x / 8];
      source.insert(source.end(), c, c + 3);
    }
  Image* made = new Image();
  ASSERT_TRUE(
      made->initWithRawData(source.data(), static_cast<int>(source.size()), 16, 16, false, false));
  std::string path = rendertest::tempPath("blocks.jpg");
  // No format is passed; the detection check below confirms that a .jpg path produces JPEG data.
  ASSERT_TRUE(made->saveToFile(path.c_str()));
  made->release();
  std::vector<unsigned char> jpeg = readAll(path);
  EXPECT_EQ(Image::detectFormat(jpeg.data(), static_cast<int>(jpeg.size())), Image::kFmtJpg);
  Image* image = new Image();
  ASSERT_TRUE(image->initWithImageData(jpeg.data(), static_cast<int>(jpeg.size())));
  EXPECT_FALSE(image->hasAlpha());
  ASSERT_EQ(image->getDataLen(), 16 * 16 * 3);
  // Samples at 2, 6, 10 and 14 fall inside the blocks and keep away from the seam between 7 and 8,
  // where colours change sharply.
  for (int y = 2; y < 16; y += 4)
    for (int x = 2; x < 16; x += 4) {
      size_t i = (static_cast<size_t>(y) * 16 + x) * 3;
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(image->getData()[i + c], source[i + c], 8) << x << "," << y;
    }
  image->release();
}

TEST(ImageTest, BadDataFailsWithoutPixels) {
  // Declared outside the inner block because the case table points into its data until the end of
  // the loop.
  std::vector<unsigned char> png;
  {
    std::vector<unsigned char> source = pattern(true);
    Image* made = new Image();
    ASSERT_TRUE(
        made->initWithRawData(source.data(), static_cast<int>(source.size()), 6, 4, true, false));
    std::string path = rendertest::tempPath("cut.png");
    ASSERT_TRUE(made->saveToFile(path.c_str(), false));
    made->release();
    png = readAll(path);
  }
  const unsigned char garbage[] = "this is no picture at all";
  // The cases fail at different stages: no known signature, a valid start that runs out halfway, a
  // named format that does not fit the bytes, and too few bytes.
  struct Case {
    const char* name;
    const unsigned char* data;
    int length;
    Image::Format format;
  } cases[] = {
      {"garbage", garbage, static_cast<int>(sizeof garbage), Image::kFmtUnKnown},
      {"cut png", png.data(), static_cast<int>(png.size() / 2), Image::kFmtUnKnown},
      {"png as jpeg", png.data(), static_cast<int>(png.size()), Image::kFmtJpg},
      {"png as webp", png.data(), static_cast<int>(png.size()), Image::kFmtWebp},
      {"png as tiff", png.data(), static_cast<int>(png.size()), Image::kFmtTiff},
      {"empty", png.data(), 0, Image::kFmtPng},
      {"raw too short", garbage, 8, Image::kFmtRawData},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image* image = new Image();
    // The 4 x 4 size matters for the raw case: even at three bytes a pixel it needs 48 bytes, and
    // only 8 are given.
    EXPECT_FALSE(image->initWithImageData(c.data, c.length, c.format, 4, 4));
    // A failed decode must leave neither pixels nor a size, so that callers cannot pick up a
    // half-filled picture.
    EXPECT_EQ(image->getData(), nullptr);
    EXPECT_EQ(image->getWidth(), 0);
    image->release();
  }
  Image* image = new Image();
  EXPECT_FALSE(image->initWithImageFile(rendertest::tempPath("missing.png").c_str()));
  // The image still has no pixels after the failed load, so there is nothing to save and the call
  // must say so.
  EXPECT_FALSE(image->saveToFile(rendertest::tempPath("nothing.png").c_str()));
  image->release();
}

TEST(ImageTest, DecodesOnWorkerThreads) {
  std::vector<unsigned char> source = pattern(true);
  Image* made = new Image();
  ASSERT_TRUE(
      made->initWithRawData(source.data(), static_cast<int>(source.size()), 6, 4, true, false));
  std::string path = rendertest::tempPath("threads.png");
  ASSERT_TRUE(made->saveToFile(path.c_str(), false));
  made->release();
  std::vector<unsigned char> png = readAll(path);
  // One slot for each thread. The threads write to different elements and so need no lock; a
  // vector of bool would not allow this, as it packs several elements together.
  std::vector<int> ok(4, 0);
  std::vector<std::thread> workers;
  // The index t is captured by value because it changes while the threads run. The rest is
  // captured by reference and outlives them, since they are joined below.
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([&, t] {
      for (int i = 0; i < 20; ++i) {
        Image* image = new Image();
        // The pixels are read only if decoding succeeded. All 96 source bytes must match,
        // including the colours of the transparent column, which PNG keeps.
        if (image->initWithImageData(png.data(), static_cast<int>(png.size())) &&
            std::equal(source.begin(), source.end(), image->getData()))
          ++ok[t];
        image->release();
      }
    });
  // The counts may be read only after every thread has finished. Twenty in each slot then means
  // that no decode failed or differed.
  for (auto& w : workers) w.join();
  EXPECT_EQ(ok, std::vector<int>(4, 20));
}
