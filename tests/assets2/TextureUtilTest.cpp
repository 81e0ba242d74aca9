// Pixel repacking into each texture format, the format choice, the size
// refusal, and the upload queue that creates one texture per frame.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../render/RenderTestSupport.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scheduler.h"
#include "platform/render/Image.h"
#include "platform/render/Texture2D.h"
#include "qzcore/loader/TextureDescription.h"
#include "qzcore/loader/qzTextureUtil.h"

using engine::Image;

namespace {

// The caller owns the returned image and must release it or hand it on. Some callers pass a
// temporary vector, so the tests rely on the image not reading px after this call.
Image* rawImage(int w, int h, bool alpha, const std::vector<uint8_t>& px) {
  Image* img = new Image();
  EXPECT_TRUE(img->initWithRawData(px.data(), int(px.size()), w, h, alpha, false));
  return img;
}

// Converts one pixel; returns the bytes of the description's pixel data.
std::vector<uint8_t> convertPixel(bool alpha, int forced, int* chosen, bool* copied) {
  std::vector<uint8_t> px =
      alpha ? std::vector<uint8_t>{0xFF, 0x80, 0x40, 0xFF} : std::vector<uint8_t>{0xFF, 0x80, 0x40};
  Image* img = rawImage(1, 1, alpha, px);
  // The description is made with new because it is reference counted and is given up through
  // release() below.
  TextureDescription* d = new TextureDescription();
  // On success the description takes charge of the image, so img has no release of its own here.
  EXPECT_TRUE(QZTextureUtil::genTextureDescription(img, *d, forced));
  *chosen = d->m_nPixelFormat;
  *copied = d->m_pPixelData != img->getData();
  // The image is a single pixel, so the bits per pixel divided by 8 is the whole data size: 16
  // bits give 2 bytes.
  size_t bytes =
      engine::Texture2D::bitsPerPixelForFormat(engine::Texture2DPixelFormat(*chosen)) / 8;
  // The bytes must be copied out before the release, which frees the memory m_pPixelData points
  // to.
  std::vector<uint8_t> out(static_cast<uint8_t*>(d->m_pPixelData),
                           static_cast<uint8_t*>(d->m_pPixelData) + bytes);
  d->release();  // frees a converted buffer and the image
  return out;
}

// The packed formats are compared as bytes in memory, low byte first: 0xF84F becomes 4F F8.
std::vector<uint8_t> le16(uint16_t v) {
  return {uint8_t(v & 0xFF), uint8_t(v >> 8)};
}

}  // namespace

TEST(TextureUtil, RepacksEachFormatAndChoosesItByAlpha) {
  // For FF 80 40 FF, four bits per channel give F, 8, 4, F, so 0xF84F. The 5-6-5 packing gives 31,
  // 32 and 8: 0xF800 + 0x0400 + 0x0008 = 0xFC08. A forced format that does not suit the alpha
  // state falls back to 0 with alpha and 1 without.
  struct Case {
    bool alpha;
    int forced;
    int chosen;
    bool copied;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {true, 0, 0, false, {0xFF, 0x80, 0x40, 0xFF}},  // RGBA8888: the image's own buffer
      {true, 6, 6, true, le16(0xF84F)},               // RGBA4444
      {true, 3, 3, true, {0xFF}},                     // A8
      {true, 2, 0, false, {0xFF, 0x80, 0x40, 0xFF}},  // RGB565 not honoured with alpha
      {false, 2, 2, true, le16(0xFC08)},              // RGB565 from three bytes
      {false, 6, 1, false, {0xFF, 0x80, 0x40}},       // RGBA4444 ignored: RGB888, no copy
      {false, 1, 1, false, {0xFF, 0x80, 0x40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.forced);
    int chosen = -1;
    bool copied = false;
    std::vector<uint8_t> out = convertPixel(c.alpha, c.forced, &chosen, &copied);
    EXPECT_EQ(chosen, c.chosen);
    EXPECT_EQ(copied, c.copied);
    EXPECT_EQ(out, c.bytes);
  }
  // The default alpha format picks the 16-bit packings with alpha.
  struct Def {
    // Format 7 packs 5-5-5-1: 31, 16, 8 and alpha 1 give 0xF800 + 0x0400 + 0x0010 + 1 = 0xFC11.
    // Format 1 just drops the alpha byte.
    int format;
    std::vector<uint8_t> bytes;
  } defs[] = {{2, le16(0xFC08)}, {7, le16(0xFC11)}, {6, le16(0xF84F)}, {1, {0xFF, 0x80, 0x40}}};
  for (const Def& d : defs) {
    QZTextureUtil::setDefaultAlphaPixelFormat(d.format);
    int chosen = -1;
    bool copied = false;
    // Forcing 2 on an image with alpha is not honoured, so the default set above decides the
    // result.
    EXPECT_EQ(convertPixel(true, 2, &chosen, &copied), d.bytes) << d.format;
    EXPECT_EQ(chosen, d.format);
  }
  // The default is static state shared by all conversions, so it goes back to 0 for the tests that
  // follow.
  QZTextureUtil::setDefaultAlphaPixelFormat(0);
}

TEST(TextureUtil, RefusesImagesAboveTheLargestTexture) {
  QZTextureUtil::setMaxTextureSize(16);
  // One pixel over the limit in width is enough for a refusal, although the height is far below
  // it.
  Image* wide = rawImage(17, 2, true, std::vector<uint8_t>(17 * 2 * 4, 7));
  Image* fits = rawImage(16, 16, true, std::vector<uint8_t>(16 * 16 * 4, 7));
  TextureDescription d;
  EXPECT_FALSE(QZTextureUtil::isValied(nullptr));
  EXPECT_FALSE(QZTextureUtil::isValied(wide));
  EXPECT_FALSE(QZTextureUtil::genTextureDescription(wide, d, 0));
  // A refused image is not attached to the description, so the caller still owns it and releases
  // it below.
  EXPECT_EQ(d.m_pImage, nullptr);
  EXPECT_TRUE(QZTextureUtil::isValied(fits));
  // An image that was never given pixels is refused as well.
  Image empty;
  EXPECT_FALSE(QZTextureUtil::genTextureDescription(&empty, d, 0));
  wide->release();
  fits->release();
  QZTextureUtil::setMaxTextureSize(0);
}

namespace {

class UploadTarget : public engine::Object {
 public:
  // Both vectors grow by one entry per callback, so index i describes the same upload in each.
  std::vector<std::string> order;
  std::vector<unsigned> names;
  void onUploaded(engine::Object* o) {
    TextureDescription* d = static_cast<TextureDescription*>(o);
    order.push_back(d->m_szPath);
    // The name is read inside the callback, which proves that the texture exists by the time the
    // target is told.
    names.push_back(d->m_pTexture->getName());
  }
};

}  // namespace

TEST(TextureManager, UploadsOneQueuedImagePerFrameInQueueOrder) {
  rendertest::useView(32, 32);
  QZTextureManager::sharedInstance();
  UploadTarget* target = new UploadTarget();
  engine::Object* user = new engine::Object();
  for (int i = 0; i < 10; ++i) {
    // A 4 by 4 image with four bytes per pixel needs 64 bytes.
    Image* img = rawImage(4, 4, true, std::vector<uint8_t>(64, uint8_t(i)));
    TextureDescription* d = new TextureDescription();
    d->setTexture(new engine::Texture2D());
    d->setUserObject(user);
    d->setPath(("tex" + std::to_string(i)).c_str());
    // The pixels are converted before queueing, so what waits in the queue is the finished
    // description.
    ASSERT_TRUE(QZTextureUtil::genTextureDescription(img, *d, 6));
    // The queue takes over the creation reference of d: the test never releases it, yet the holds
    // on user are gone at the end.
    ASSERT_TRUE(
        QZTextureManager::addTextureAsync(d, target, callfuncO_selector(UploadTarget::onUploaded)));
  }
  EXPECT_FALSE(QZTextureManager::addTextureAsync(nullptr, target,
                                                 callfuncO_selector(UploadTarget::onUploaded)));
  EXPECT_EQ(QZTextureManager::getQueuedCount(), 10);
  // The test's own reference plus one per queued description makes at least 11.
  EXPECT_GT(user->retainCount(), 10u);
  engine::Scheduler* scheduler = engine::Director::sharedDirector()->getScheduler();
  // Frames 1 to 10 upload one texture each. Frames 11 and 12 run on an empty queue and must not
  // call the target again.
  for (int frame = 1; frame <= 12; ++frame) {
    scheduler->update(0.025f);
    EXPECT_EQ(target->order.size(), size_t(frame < 10 ? frame : 10));
  }
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(target->order[i], "tex" + std::to_string(i));
    EXPECT_NE(target->names[i], 0u);
  }
  EXPECT_EQ(user->retainCount(), 1u);  // every hold of the queue is gone
  EXPECT_EQ(target->retainCount(), 1u);
  user->release();
  target->release();
  QZTextureManager::purgeSharedTextureCache();
}

TEST(TextureManager, NamedTexturesAndTheUnusedPass) {
  QZTextureManager* m = QZTextureManager::sharedInstance();
  engine::Texture2D* kept = new engine::Texture2D();
  engine::Texture2D* loose = new engine::Texture2D();
  // The cache takes over the creation reference rather than adding one. That leaves loose with a
  // count of 1, which the unused pass reads as held by nobody else.
  EXPECT_TRUE(m->addTexture(kept, "a"));
  EXPECT_TRUE(m->addTexture(loose, "b"));
  EXPECT_FALSE(m->addTexture(loose, nullptr));
  kept->retain();  // a sprite still shows it
  m->removeUnusedTextures();
  EXPECT_EQ(m->textureForKey("a"), kept);
  EXPECT_EQ(m->textureForKey("b"), nullptr);
  // This drops the cache's reference, and the release below gives back the one taken for the
  // sprite.
  m->removeTexture(kept);
  EXPECT_EQ(m->textureForKey("a"), nullptr);
  kept->release();
  QZTextureManager::purgeSharedTextureCache();
}
