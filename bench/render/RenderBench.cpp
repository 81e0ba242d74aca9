// Costs of the drawing half: decoding pictures, uploading textures,
// rendering text, and drawing a batch of sprites on llvmpipe.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/Node.h"
#include "platform/render/GLHeaders.h"
#include "platform/render/GLView.h"
#include "platform/render/Image.h"
#include "platform/render/LabelTTF.h"
#include "platform/render/Mat4.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteBatchNode.h"
#include "platform/render/Texture2D.h"

namespace {

// Four bytes a pixel in a repeatable pattern. The shifted term changes every 512 bytes, half a row
// at width 256, so the rows are not all alike: byte 0 is 0 and byte 512 is 1.
std::vector<unsigned char> picture(int w, int h) {
  std::vector<unsigned char> p(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<unsigned char>((i * 7) ^ (i >> 9));
  return p;
}

// Gets encoded bytes by saving the picture to a temporary file and reading it back. The result is
// empty if the file cannot be opened.
std::vector<unsigned char> encoded(const char* ext) {
  std::vector<unsigned char> p = picture(256, 256);
  engine::Image* image = new engine::Image();
  image->initWithRawData(p.data(), static_cast<int>(p.size()), 256, 256, true, false);
  std::string path = std::string("/tmp/qz_bench_render") + ext;
  image->saveToFile(path.c_str(), false);
  image->release();
  std::vector<unsigned char> bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  // An int, so that EOF stays distinct from a byte of 0xFF.
  int c;
  while (f && (c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<unsigned char>(c));
  if (f) std::fclose(f);
  std::remove(path.c_str());
  return bytes;
}

// Sets the frame size only while GL is not ready, but resets the matrices on each call, so one
// benchmark's transforms do not reach the next. The projection maps one unit to one pixel of a 512
// x 512 frame.
void useView() {
  engine::GLView* view = engine::GLView::sharedOpenGLView();
  if (!view->isOpenGLReady()) view->setFrameSize(512, 512);
  engine::MatrixStack::reset();
  engine::MatrixStack::loadProjection(engine::Mat4::ortho(0, 512, 0, 512, -1024, 1024));
}

void BM_DecodePng256(benchmark::State& state) {
  std::vector<unsigned char> png = encoded(".png");
  for (auto _ : state) {
    engine::Image* image = new engine::Image();
    benchmark::DoNotOptimize(image->initWithImageData(png.data(), static_cast<int>(png.size())));
    image->release();
  }
  // Throughput is counted in decoded pixels, 262144 bytes a picture, not in the size of the file.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 256 * 256 * 4);
}
BENCHMARK(BM_DecodePng256);

void BM_DecodeJpeg256(benchmark::State& state) {
  std::vector<unsigned char> jpeg = encoded(".jpg");
  for (auto _ : state) {
    engine::Image* image = new engine::Image();
    benchmark::DoNotOptimize(image->initWithImageData(jpeg.data(), static_cast<int>(jpeg.size())));
    image->release();
  }
  // Three bytes a pixel here, 196608 a picture, so compare times with the PNG case rather than
  // bytes per second alone.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 256 * 256 * 3);
}
BENCHMARK(BM_DecodeJpeg256);

void BM_UploadTexture256(benchmark::State& state) {
  useView();
  std::vector<unsigned char> p = picture(256, 256);
  for (auto _ : state) {
    engine::Texture2D* texture = new engine::Texture2D();
    texture->initWithData(p.data(), engine::kTexture2DPixelFormat_RGBA8888, 256, 256,
                          engine::Size(256, 256));
    // GL may queue the upload; waiting for it keeps its cost inside the iteration.
    glFinish();
    texture->release();
  }
}
BENCHMARK(BM_UploadTexture256);

void BM_LabelTTFRender(benchmark::State& state) {
  useView();
  // The first label is made before the loop, which leaves one-time setup out of the time.
  engine::LabelTTF* label = engine::LabelTTF::create("warm up", "Arial", 24);
  label->retain();
  int i = 0;
  for (auto _ : state) {
    char text[64];
    // The number makes each string new, so no iteration sets the text already shown.
    std::snprintf(text, sizeof text, "Player name %d", i++);
    label->setString(text);
  }
  label->release();
  engine::AutoreleasePool::sharedPool()->clear();
}
BENCHMARK(BM_LabelTTFRender);

void BM_BatchOf1000SpritesFrame(benchmark::State& state) {
  useView();
  std::vector<unsigned char> p = picture(64, 64);
  engine::Texture2D* texture = new engine::Texture2D();
  texture->initWithData(p.data(), engine::kTexture2DPixelFormat_RGBA8888, 64, 64,
                        engine::Size(64, 64));
  engine::SpriteBatchNode* batch = engine::SpriteBatchNode::createWithTexture(texture, 1000);
  batch->retain();
  std::vector<engine::Sprite*> sprites;
  for (int i = 0; i < 1000; ++i) {
    engine::Sprite* sprite = engine::Sprite::createWithTexture(texture, engine::Rect(0, 0, 16, 16));
    // Cells of 16 in rows of 32: sprite 33 stands at (16, 16). The 1000 sprites fill 31 rows and 8
    // places of the next, all within the 512 x 512 view.
    sprite->setPosition(
        engine::Point(static_cast<float>(i % 32) * 16, static_cast<float>(i / 32) * 16));
    batch->addChild(sprite);
    sprites.push_back(sprite);
  }
  int frame = 0;
  for (auto _ : state) {
    // Every sprite moves, as actors and effects do.
    ++frame;
    // Each frame shifts the columns by one and wraps: in frame 1 sprite 31 goes to x 0.
    for (size_t i = 0; i < sprites.size(); ++i)
      sprites[i]->setPosition(engine::Point(static_cast<float>((i + frame) % 32) * 16,
                                            static_cast<float>(i / 32) * 16));
    glClear(GL_COLOR_BUFFER_BIT);
    // The batch is visited without a parent, so the base transform is pushed here; the pop after
    // the visit keeps the stack level between frames.
    engine::Node::pushVisitTransform(engine::AffineTransform::identity());
    batch->visit();
    engine::Node::popVisitTransform();
    glFinish();
  }
  // Gives back the references held here before the pool is cleared.
  batch->release();
  texture->release();
  engine::AutoreleasePool::sharedPool()->clear();
}
BENCHMARK(BM_BatchOf1000SpritesFrame);

}  // namespace
