// Label costs on llvmpipe: QZLabel::setString with and without an outline
// (the outline is one render texture of twelve stamps per change), and a
// six-digit number updated on the two labels cut from a picture strip
// (quads written into one batch, against one child sprite per character):
// time and heap allocations per update after warm-up.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/QZAllocCounter.h"

#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/render/FontRenderer.h"
#include "platform/render/GLView.h"
#include "platform/render/RenderTexture.h"
#include "qzcore/loader/QZUISpriteFrameCache.h"
#include "qzgui/base/QZTextFormat.h"
#include "qzgui/base/QZWidgetLibrary.h"
#include "qzgui/label/QZLabel.h"
#include "qzgui/label/QZLabelPNG.h"
#include "qzgui/label/QZLabelSprites.h"
#include "tests/support/PackageWriter.h"
#include "tests/support/TempDir.h"

namespace {

// Made up of the package path ui/bench, the frame name digits and .png, so it must change together
// with loadDigits.
const char* const kDigitsFrame = "ui/bench/digits.png";

// Each benchmark here calls this first, in any order or selection. The size is set only while
// OpenGL is not ready, so later calls keep the existing view.
void startDirector() {
  engine::GLView* view = engine::GLView::sharedOpenGLView();
  if (!view->isOpenGLReady()) view->setFrameSize(480, 320);
  engine::Director::sharedDirector()->setOpenGLView(view);
  QZGUI::initWidgetLibrary();
}

// A 10-digit strip of 8 x 12 cells, loaded once into the UI atlases.
void loadDigits() {
  // The package has to be written and its folder added to the search paths before loadMPKFile can
  // find it by its relative name, which is given without the extension.
  static QZTempDir* dir = [] {
    QZTempDir* d = new QZTempDir("qzbench");
    QZMpkSpec spec;
    // The frame is 80 wide, ten digits of 8 pixels, and 12 high; it lies inside the 128 x 16 image
    // made below.
    spec.frames = {{"digits", 0, 0, 0, 0, 80, 12, 0}};
    spec.image = QZPackageWriter::png(128, 16, QZPackageWriter::pattern(128, 16, true, 7), true);
    d->write("ui/bench.mpk", QZPackageWriter::mpk(spec));
    engine::FileUtils::sharedFileUtils()->addSearchPath(d->path() + "/");
    QZUISpriteFrameCache::getInstance()->loadMPKFile("ui/bench");
    return d;
  }();
  (void)dir;
}

// Prepares the strings ahead of the timed loops, so formatting is not measured. The format must
// take exactly one int: "%06d" turns 42 into 000042. Text beyond 31 characters would be cut.
std::vector<std::string> texts(int count, const char* format) {
  std::vector<std::string> out;
  char buffer[32];
  for (int i = 0; i < count; ++i) {
    std::snprintf(buffer, sizeof(buffer), format, i);
    out.push_back(buffer);
  }
  return out;
}

// The argument is the outline width, 0 or 2. Neighbouring names differ, also from Name 999 back to
// Name 0, so no call sets the text already shown.
void BM_LabelSetString(benchmark::State& state) {
  startDirector();
  engine::FontRenderer::setFixedMetrics(false);
  const int outline = static_cast<int>(state.range(0));
  QZGUI::QZLabel* label = QZGUI::QZLabel::create(
      "", QZGUI::QZTextFormat::create("Arial", 18, 0xFFFFFF, 0, outline, 0x000000));
  // Keeps the label alive when mainLoop drains the pool at the end of each pass.
  label->retain();
  const std::vector<std::string> names = texts(1000, "Name %d");
  uint64_t changes = 0, outlines = 0;
  for (auto _ : state) {
    for (const std::string& name : names) {
      engine::RenderTexture* before = label->getOutlineTexture();
      if (before) before->retain();  // so that a new one cannot take its address
      label->setString(name.c_str());
      // Counts a new outline only when the texture exists and is not the earlier one. A final
      // ratio of 1 means one new texture per change, and 0 means none.
      if (label->getOutlineTexture() != nullptr && label->getOutlineTexture() != before) ++outlines;
      if (before) before->release();
      ++changes;
    }
    // Stays inside the timing here, so the cost of a frame is spread over 1000 changes.
    engine::Director::sharedDirector()->mainLoop(1.0f / 60);  // the pool drains
  }
  state.counters["outlines/change"] = double(outlines) / double(changes ? changes : 1);
  state.counters["changes/s"] = benchmark::Counter(double(changes), benchmark::Counter::kIsRate);
  label->release();
}
BENCHMARK(BM_LabelSetString)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

// Runs the same updates for both digit labels, so that their figures can be compared. The texts go
// from 000000 to 009999; mostly one digit changes, but 000999 to 001000 changes four.
template <class Update>
void digitUpdates(benchmark::State& state, Update update) {
  const std::vector<std::string> numbers = texts(10000, "%06d");
  // The first 100 updates and one frame take the one-time allocations before counting begins.
  for (int i = 0; i < 100; ++i) update(numbers[static_cast<size_t>(i)]);  // warm-up
  engine::Director::sharedDirector()->mainLoop(1.0f / 60);
  uint64_t allocations = 0, updates = 0;
  for (auto _ : state) {
    // The counter is read right around the updates, which keeps allocations made by the frame
    // below out of the total.
    const uint64_t before = qzbench::allocations();
    for (const std::string& n : numbers) update(n);
    allocations += qzbench::allocations() - before;
    updates += numbers.size();
    // The frame is needed to empty the pool but is not part of an update, so its time is left out.
    state.PauseTiming();
    engine::Director::sharedDirector()->mainLoop(1.0f / 60);  // the pool drains
    state.ResumeTiming();
  }
  state.counters["allocs/update"] = double(allocations) / double(updates ? updates : 1);
  // kIsRate divides the total by the measured time.
  state.counters["updates/s"] = benchmark::Counter(double(updates), benchmark::Counter::kIsRate);
}

// The ten characters and the width of 8 describe the 80-pixel strip from loadDigits, which
// therefore must be loaded before create.
void BM_DigitsPNG(benchmark::State& state) {
  startDirector();
  loadDigits();
  QZGUI::QZLabelPNG* label = QZGUI::QZLabelPNG::create("000000", "0123456789", kDigitsFrame, 8,
                                                       QZGUI::kQZTextAlignmentCenter,
                                                       QZGUI::kQZVerticalTextAlignmentCenter);
  // digitUpdates runs frames that drain the pool, so the label needs a reference of its own until
  // the release below.
  label->retain();
  digitUpdates(state, [label](const std::string& n) { label->setString(n.c_str()); });
  label->release();
}
BENCHMARK(BM_DigitsPNG)->Unit(benchmark::kMillisecond);

// Uses the same strip, characters, cell width and updates as BM_DigitsPNG, so a difference in the
// results comes from the label class.
void BM_DigitsSprites(benchmark::State& state) {
  startDirector();
  loadDigits();
  QZGUI::QZLabelSprites* label =
      QZGUI::QZLabelSprites::create("000000", "0123456789", kDigitsFrame, 8);
  label->retain();
  digitUpdates(state, [label](const std::string& n) { label->setString(n.c_str()); });
  label->release();
}
BENCHMARK(BM_DigitsSprites)->Unit(benchmark::kMillisecond);

}  // namespace
