// MPK parsing of a 500-frame file (records alone, records and sort, the
// whole parse with the image decode) and the pixel repacking of a 2048 x
// 2048 image into each texture format.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/render/GLView.h"
#include "platform/render/Image.h"
#include "qzcore/loader/MDPPacket.h"
#include "qzcore/loader/QZPackageFormat.h"
#include "qzcore/loader/TextureDescription.h"
#include "qzcore/loader/qzTextureUtil.h"
#include "tests/support/PackageWriter.h"

namespace {

// Builds one synthetic package in memory and times its parsing at three depths, then times pixel
// conversion of a large image. The record benchmarks reuse one buffer for all iterations, while
// the whole parse gets a fresh buffer, cache and description each time with the timer paused. The
// conversion benchmarks share one source image across iterations and free only the buffers a
// conversion allocated. The last one works through a global default format, which it sets first
// and puts back to 0 at the end.
std::string bigMpk(bool scrambled) {
  QZMpkSpec s;
  s.scrambleType = scrambled ? 0 : 100;
  for (int i = 0; i < 500; ++i) {
    char name[32];
    // 7919 shares no factor with 500, so the names are all distinct but out of order: 0, 419, 338
    // and so on. This gives the sort real work.
    snprintf(name, sizeof(name), "frame_%d", (i * 7919) % 500);
    // Cells of 16 pixels, 16 to a row. The last frame, 499, lands at x 48, y 496, and so ends
    // exactly at the 512 height of the image.
    s.frames.push_back({name, 1, 2, int16_t((i % 16) * 16), int16_t((i / 16) * 16), 16, 16, 0});
  }
  std::vector<uint8_t> px = QZPackageWriter::pattern(256, 512, true, 1);
  s.image = QZPackageWriter::png(256, 512, px, true);
  return QZPackageWriter::mpk(s);
}

void BM_MpkRecords(benchmark::State& state) {
  const std::string file = bigMpk(true);
  std::vector<unsigned char> copy(file.begin(), file.end());
  for (auto _ : state) {
    MPKContents out;
    bool ok = QZPackageFormat::readMPK(copy.data(), uint32_t(copy.size()), out, false);
    benchmark::DoNotOptimize(ok);
  }
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_MpkRecords);

void BM_MpkRecordsAndSort(benchmark::State& state) {
  const std::string file = bigMpk(true);
  std::vector<unsigned char> copy(file.begin(), file.end());
  for (auto _ : state) {
    MPKContents out;
    QZPackageFormat::readMPK(copy.data(), uint32_t(copy.size()), out, false);
    // The order is by bytes, not by number: frame_10 comes before frame_2.
    std::sort(
        out.m_vFrames.begin(), out.m_vFrames.end(),
        [](const FrameInfo& a, const FrameInfo& b) { return strcmp(a.m_szName, b.m_szName) < 0; });
    benchmark::DoNotOptimize(out.m_vFrames.data());
  }
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_MpkRecordsAndSort);

void BM_MpkWholeParse(benchmark::State& state) {
  engine::GLView::sharedOpenGLView()->setFrameSize(64, 64);
  MDPPacket* packet = MDPPacket::create("bench", MDPPacket::PACKET_MPK, emLoadSync);
  packet->retain();
  const std::string file = bigMpk(true);
  for (auto _ : state) {
    state.PauseTiming();
    // Copying the file and creating the objects stay outside the measured time, as do the releases
    // after the parse.
    std::vector<unsigned char> copy(file.begin(), file.end());
    MDPFrameCache* cache = new MDPFrameCache();
    TextureDescription* d = new TextureDescription();
    state.ResumeTiming();
    bool ok = packet->_parseMPKPacket(copy.data(), int(copy.size()), cache, d);
    benchmark::DoNotOptimize(ok);
    state.PauseTiming();
    d->release();
    cache->release();
    state.ResumeTiming();
  }
  packet->release();
}
BENCHMARK(BM_MpkWholeParse)->Unit(benchmark::kMillisecond);

void BM_GenTextureDescription(benchmark::State& state) {
  const int format = int(state.range(0));
  const bool alpha = state.range(1) != 0;
  const int side = 2048;
  // Set above the 2048 side of the test image.
  QZTextureUtil::setMaxTextureSize(4096);
  std::vector<uint8_t> px = QZPackageWriter::pattern(side, side, alpha, 3);
  engine::Image* image = new engine::Image();
  image->initWithRawData(px.data(), int(px.size()), side, side, alpha, false);
  for (auto _ : state) {
    TextureDescription d;
    QZTextureUtil::genTextureDescription(image, d, format);
    benchmark::DoNotOptimize(d.m_pPixelData);
    // Formats that need no conversion point straight at the image's own pixels. Freeing those
    // would break the next iteration, so only a separate buffer is freed.
    if (d.m_pPixelData != image->getData()) free(d.m_pPixelData);
    // Cleared so that the description does not leave scope holding a pointer to freed pixels or to
    // pixels the image owns.
    d.m_pPixelData = nullptr;
    d.m_pImage = nullptr;  // the benchmark keeps the image
  }
  // Items are pixels here, 2048 * 2048 = 4,194,304 per iteration.
  state.SetItemsProcessed(state.iterations() * side * side);
  image->release();
}
// (format, alpha): RGBA8888 no copy, RGBA4444, A8, RGB888 from RGBA, RGB565
// from RGB, RGB888 without alpha (no copy), RGB5A1 and RGB565 via the default.
BENCHMARK(BM_GenTextureDescription)
    ->Args({0, 1})
    ->Args({6, 1})
    ->Args({3, 1})
    ->Args({2, 0})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond);

void BM_GenTextureDescriptionDefault(benchmark::State& state) {
  QZTextureUtil::setDefaultAlphaPixelFormat(int(state.range(0)));
  const int side = 2048;
  std::vector<uint8_t> px = QZPackageWriter::pattern(side, side, true, 3);
  engine::Image* image = new engine::Image();
  image->initWithRawData(px.data(), int(px.size()), side, side, true, false);
  for (auto _ : state) {
    TextureDescription d;
    // With -1 the format comes from the default set at the top of this function, not from the
    // call.
    QZTextureUtil::genTextureDescription(image, d, -1);
    benchmark::DoNotOptimize(d.m_pPixelData);
    if (d.m_pPixelData != image->getData()) free(d.m_pPixelData);
    d.m_pPixelData = nullptr;
    d.m_pImage = nullptr;
  }
  state.SetItemsProcessed(state.iterations() * side * side);
  image->release();
  // The default outlives this function, so it is reset to keep later conversions from picking up
  // the benchmark's choice.
  QZTextureUtil::setDefaultAlphaPixelFormat(0);
}
// RGB565, RGB5A1 and RGB888 chosen for images with alpha.
BENCHMARK(BM_GenTextureDescriptionDefault)->Arg(2)->Arg(7)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
