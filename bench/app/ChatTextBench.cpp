// Chat appends on llvmpipe with real fonts: 2,000 lines of the game's
// pictures (a star row of four, a voice bubble, a chat face, an item icon)
// to a 300-wide field kept at its line limit, beside the same markup with
// as many plain UI-frame images (the rich text benchmark's chat case).
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/render/FontRenderer.h"
#include "platform/render/GLView.h"
#include "qzcore/core/qzResourceManager.h"
#include "qzcore/loader/QZUISpriteFrameCache.h"
#include "qzgame/app/QZGameRichTextField.h"
#include "qzgui/base/QZWidgetLibrary.h"
#include "tests/support/PackageWriter.h"
#include "tests/support/TempDir.h"

namespace {

// Lays the frames in one row with a pixel between them: three names at size 20 start at x = 0, 21
// and 42 in an image 63 wide. The list must not be empty, or the image would have no width.
std::string atlas(const std::vector<std::string>& names, int size) {
  QZMpkSpec spec;
  int x = 0;
  for (const std::string& n : names) {
    spec.frames.push_back({n, 0, 0, static_cast<int16_t>(x), 0, static_cast<int16_t>(size),
                           static_cast<int16_t>(size), 0});
    x += size + 1;
  }
  spec.image = QZPackageWriter::png(x, size, QZPackageWriter::pattern(x, size, true, 5), true);
  return QZPackageWriter::mpk(spec);
}

void startView() {
  // The lambda runs on the first call only, so both benchmarks share one setup. The directory
  // object is never deleted, which keeps its files in reach of the search path until the process
  // ends.
  static QZTempDir* dir = [] {
    engine::GLView* view = engine::GLView::sharedOpenGLView();
    if (!view->isOpenGLReady()) view->setFrameSize(480, 320);
    engine::Director::sharedDirector()->setOpenGLView(view);
    QZGUI::initWidgetLibrary();
    engine::FontRenderer::setFixedMetrics(false);
    QZTempDir* d = new QZTempDir("qzbench_chat");
    d->write("ui/common_x_new.mpk", atlas({"voicebg", "voicebg1", "voicebg2"}, 20));
    d->write("ui/small_pic_x_new.mpk", atlas({"star0", "star1", "star2", "star3"}, 16));
    d->write("ui/face.mpk", atlas({"3", "43"}, 20));
    // The picture that "item#12" in the chat lines leads to, under the prefix runChat registers.
    d->write("item/item48/00012.png",
             QZPackageWriter::png(24, 24, QZPackageWriter::pattern(24, 24, true, 3), true));
    // The files are written before their directory joins the search path, and the atlases are
    // loaded by relative name only after that.
    engine::FileUtils::sharedFileUtils()->addSearchPath(d->path() + "/");
    for (const char* a : {"ui/common_x_new", "ui/small_pic_x_new", "ui/face"})
      QZUISpriteFrameCache::getInstance()->loadMPKFile(a);
    return d;
  }();
  (void)dir;
}

// The value goes in unescaped between single quotes, so it must not contain one itself.
std::string img(const std::string& value) {
  return "<IMG IMGFILE='" + value + "'/>";
}

// The remainders by 97, 13 and 9 repeat together only after 11,349 lines, so all 2,000 lines
// differ and no result can be reused for a whole line.
std::string gameLine(int i) {
  return "<a href='player:" + std::to_string(1000 + i % 97) + "'>Traveller" +
         std::to_string(i % 13) + "</a>: " + img("itemStrongStar#85") + " " +
         img("voice#" + std::to_string(i % 9) + "s") + img("chatFace#3") + img("item#12") + " ok";
}

// The same text with seven plain images (the star row's four, the bubble's
// background and two more).
std::string plainLine(int i) {
  // Four stars here and three images below match the seven pictures of the game's line, so the two
  // benchmarks differ in how pictures are made and not in how many.
  std::string stars;
  for (const char* s : {"star3", "star2", "star1", "star0"})
    stars += img(std::string("ui/small_pic_x_new/") + s + ".png");
  return "<a href='player:" + std::to_string(1000 + i % 97) + "'>Traveller" +
         std::to_string(i % 13) + "</a>: " + stars + " " + img("ui/common_x_new/voicebg.png") +
         img("ui/face/3.png") + img("ui/common_x_new/voicebg1.png") + " ok";
}

// The lines are built before the loop, so putting the strings together is not timed. Each
// iteration starts with a new, empty field, so the time includes filling it up to its limit.
void runChat(benchmark::State& state, std::string (*line)(int)) {
  startView();
  QZResourceManager& resources = QZSingleton<QZResourceManager>::get_instance();
  resources.registerTextureResource("item/item48", ".png", 0, "");
  std::vector<std::string> lines;
  for (int i = 0; i < 2000; ++i) lines.push_back(line(i));
  for (auto _ : state) {
    QZGameRichTextField* field = QZGameRichTextField::create();
    field->retain();
    field->setContentSize(engine::Size(300, 200));
    for (const std::string& l : lines) {
      field->appendRichText(l.c_str());
      // No director loop runs here to empty the pool, so it is cleared after each append;
      // otherwise the temporary objects of 2,000 lines would pile up.
      engine::AutoreleasePool::sharedPool()->clear();
    }
    field->release();
    engine::AutoreleasePool::sharedPool()->clear();
  }
  // Undoes the registration made above, as the next benchmark calls this function and registers
  // the same prefix again.
  resources.unregisterTextureResource("item/item48");
  state.counters["appends"] = benchmark::Counter(static_cast<double>(state.iterations() * 2000),
                                                 benchmark::Counter::kIsRate);
}

void BM_ChatWithGamePictures(benchmark::State& state) {
  runChat(state, gameLine);
}
BENCHMARK(BM_ChatWithGamePictures)->Unit(benchmark::kMillisecond);

void BM_ChatWithPlainImages(benchmark::State& state) {
  runChat(state, plainLine);
}
BENCHMARK(BM_ChatWithPlainImages)->Unit(benchmark::kMillisecond);

}  // namespace
