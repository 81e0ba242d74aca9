// Textures: each pixel format uploads and reads back by pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "RenderTestSupport.h"
#include "platform/render/Image.h"
#include "platform/render/ShaderCache.h"
#include "platform/render/Texture2D.h"

using engine::Texture2D;
using rendertest::RGBA;

// Each format makes the same round trip: one colour is written as raw texels, uploaded, drawn over
// the whole 16 x 16 frame and read back as 8-bit RGBA from its middle.
TEST(TextureTest, EachPixelFormatUploadsAndReadsBack) {
  rendertest::useView(16, 16);
  // One texel (R 0xFF, G 0x80, B 0x40, A 0xFF) repacked into each format, as
  // the texture converter does; the readback expands it back to 8 bits.
  const uint8_t rgba[4] = {0xFF, 0x80, 0x40, 0xFF};
  const uint8_t rgb[3] = {0xFF, 0x80, 0x40};
  // The packed words hold red in the top bits. 0xFC08 splits into 31, 32 and 8: 32 of 63 widens to
  // 130 and 8 of 31 to 66. 0xF84F has the nibbles 15, 8, 4 and 15, each times 17, so green is 136.
  // 0xFC11 gives 31, 16, 8 and an alpha bit of 1, so green is 132.
  const uint16_t rgb565 = 0xFC08, rgba4444 = 0xF84F, rgb5a1 = 0xFC11;
  // An alpha-only texel samples with its colour as 0, so just the 0x99 comes back.
  const uint8_t a8 = 0x99;
  struct Case {
    const char* name;
    engine::Texture2DPixelFormat format;
    const void* texel;
    unsigned bits;
    RGBA want;
  } cases[] = {
      {"RGBA8888", engine::kTexture2DPixelFormat_RGBA8888, rgba, 32, {255, 128, 64, 255}},
      {"RGB888", engine::kTexture2DPixelFormat_RGB888, rgb, 24, {255, 128, 64, 255}},
      {"RGB565", engine::kTexture2DPixelFormat_RGB565, &rgb565, 16, {255, 130, 66, 255}},
      {"A8", engine::kTexture2DPixelFormat_A8, &a8, 8, {0, 0, 0, 0x99}},
      {"RGBA4444", engine::kTexture2DPixelFormat_RGBA4444, &rgba4444, 16, {255, 136, 68, 255}},
      {"RGB5A1", engine::kTexture2DPixelFormat_RGB5A1, &rgb5a1, 16, {255, 132, 66, 255}},
  };
  engine::ShaderProgram* program =
      engine::ShaderCache::sharedShaderCache()->programForKey(engine::kShader_PositionTexture);
  ASSERT_NE(program, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A 3 x 2 texture of the one texel: odd rows check the tight packing.
    size_t bytes = Texture2D::bitsPerPixelForFormat(c.format) / 8;
    // Six copies with no padding between the rows. An RGB888 row is 9 bytes; under GL's default
    // unpack alignment of 4 the second row would be looked for at byte 12 and run past the 18
    // bytes given.
    std::vector<uint8_t> data;
    for (int i = 0; i < 6; ++i)
      data.insert(data.end(), static_cast<const uint8_t*>(c.texel),
                  static_cast<const uint8_t*>(c.texel) + bytes);
    Texture2D* texture = new Texture2D();
    EXPECT_EQ(texture->getName(), 0u);
    ASSERT_TRUE(texture->initWithData(data.data(), c.format, 3, 2, engine::Size(3, 2)));
    EXPECT_NE(texture->getName(), 0u);
    EXPECT_EQ(texture->bitsPerPixelForFormat(), c.bits);
    EXPECT_EQ(texture->getPixelFormat(), c.format);
    EXPECT_EQ(texture->getPixelsWide(), 3u);
    EXPECT_FLOAT_EQ(texture->getContentSize().height, 2);
    // Without this a draw that puts nothing down could pass on the pixels of the case before:
    // RGBA8888 and RGB888 want the same colour.
    rendertest::clearFrame();
    rendertest::drawTexturedQuad(program, texture->getName(), 0, 0, 16, 16);
    // All six texels are equal, so filtering cannot change the result; the tolerance of 2 is for
    // rounding when the narrow channels are widened.
    EXPECT_TRUE(rendertest::near(rendertest::pixelAt(8, 8), c.want, 2));
    texture->release();
  }
}

// Each texel covers 8 rows of pixels and pixel y counts from the bottom, so y 12 shows the first
// row of the data and y 3 the second. A flipped upload would swap the two colours.
TEST(TextureTest, RowsArePlacedTopFirst) {
  rendertest::useView(16, 16);
  // 1 x 2: red on top (first row), blue below.
  const uint8_t data[] = {255, 0, 0, 0, 0, 255};
  Texture2D* texture = new Texture2D();
  ASSERT_TRUE(
      texture->initWithData(data, engine::kTexture2DPixelFormat_RGB888, 1, 2, engine::Size(1, 2)));
  texture->setAliasTexParameters();
  rendertest::drawTexturedQuad(
      engine::ShaderCache::sharedShaderCache()->programForKey(engine::kShader_PositionTexture),
      texture->getName(), 0, 0, 16, 16);
  EXPECT_TRUE(rendertest::near(rendertest::pixelAt(8, 12), RGBA{255, 0, 0, 255}, 0));
  EXPECT_TRUE(rendertest::near(rendertest::pixelAt(8, 3), RGBA{0, 0, 255, 255}, 0));
  texture->release();
}

TEST(TextureTest, RefusesWhatCannotBeUploaded) {
  rendertest::useView(16, 16);
  const uint8_t data[16] = {};
  // One object takes every refused upload in turn, so the single name check further down shows
  // that none of them left a GL texture behind.
  Texture2D* texture = new Texture2D();
  EXPECT_FALSE(texture->initWithData(nullptr, engine::kTexture2DPixelFormat_RGBA8888, 1, 1,
                                     engine::Size(1, 1)));
  EXPECT_FALSE(texture->initWithData(data, static_cast<engine::Texture2DPixelFormat>(4), 1, 1,
                                     engine::Size(1, 1)));
  EXPECT_FALSE(texture->initWithData(data, engine::kTexture2DPixelFormat_RGBA8888, 0, 1,
                                     engine::Size(0, 1)));
  int maxSize = Texture2D::getMaxTextureSize();
  EXPECT_GE(maxSize, 2048);
  // Decoding threads check sizes against it too.
  int seenByWorker = 0;
  // The new thread has no GL context current, so the number must reach it some other way than by a
  // GL query there. The join comes before the comparison, which makes the write to the captured
  // variable visible here.
  std::thread([&] { seenByWorker = Texture2D::getMaxTextureSize(); }).join();
  EXPECT_EQ(seenByWorker, maxSize);
  // One texel too wide. The size has to be refused before the data is read, as the array holds
  // only 16 bytes.
  EXPECT_FALSE(texture->initWithData(data, engine::kTexture2DPixelFormat_A8,
                                     static_cast<unsigned>(maxSize) + 1, 1, engine::Size(1, 1)));
  EXPECT_EQ(texture->getName(), 0u);
  EXPECT_FALSE(texture->initWithImage(nullptr));
  texture->release();
  EXPECT_EQ(Texture2D::bitsPerPixelForFormat(static_cast<engine::Texture2DPixelFormat>(5)), 0u);
}

// The image's alpha flag picks the format: 4 bytes with alpha become RGBA8888, 3 bytes without
// become RGB888. Only the format is checked, not the pixels.
TEST(TextureTest, ImageUploadsAsRgbaOrRgb) {
  rendertest::useView(16, 16);
  const uint8_t rgba[] = {10, 20, 30, 40};
  const uint8_t rgb[] = {10, 20, 30};
  engine::Image* withAlpha = new engine::Image();
  ASSERT_TRUE(withAlpha->initWithRawData(rgba, 4, 1, 1, true, false));
  engine::Image* without = new engine::Image();
  ASSERT_TRUE(without->initWithRawData(rgb, 3, 1, 1, false, false));
  Texture2D* a = new Texture2D();
  Texture2D* b = new Texture2D();
  ASSERT_TRUE(a->initWithImage(withAlpha));
  ASSERT_TRUE(b->initWithImage(without));
  EXPECT_EQ(a->getPixelFormat(), engine::kTexture2DPixelFormat_RGBA8888);
  EXPECT_EQ(b->getPixelFormat(), engine::kTexture2DPixelFormat_RGB888);
  a->release();
  b->release();
  withAlpha->release();
  without->release();
}
