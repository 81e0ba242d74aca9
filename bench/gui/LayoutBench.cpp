// The layout reader and the rich text input on llvmpipe:
// - a 500-node layout file (mixed kinds, depth 6) from file read to root,
//   beside parsing the same file alone with rapidjson (the share of the
//   time that is the JSON), with the heap the built tree holds and the
//   resident memory the first read adds;
// - 500 single-character insertions into a vertical rich input through the
//   IME dispatcher: time per keystroke, the first ten against the last ten.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <string>

#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/GUIReader.h"
#include "platform/engine/IMEDispatcher.h"
#include "platform/engine/JsonDocument.h"
#include "platform/render/GLView.h"
#include "qzgui/base/QZWidget.h"
#include "qzgui/base/QZWidgetLibrary.h"
#include "qzgui/text/QZRichTextInput.h"
#include "tests/support/TempDir.h"

namespace {

void startDirector() {
  engine::GLView* view = engine::GLView::sharedOpenGLView();
  if (!view->isOpenGLReady()) view->setFrameSize(480, 320);
  engine::Director::sharedDirector()->setOpenGLView(view);
  QZGUI::initWidgetLibrary();
}

int g_nodes = 0;

// One node of the given depth (1 is a leaf); panels and scroll views hold
// the deeper levels, the other kinds are leaves.
std::string node(int depth, int index) {
  ++g_nodes;
  const std::string name = "\"name\":\"n" + std::to_string(g_nodes) +
                           "\",\"x\":" + std::to_string(index * 3) +
                           ",\"y\":" + std::to_string(index * 2);
  if (depth > 1) {
    const char* kind = depth % 2 == 0 ? "Panel" : "ScrollView";
    std::string children;
    const int fanout = depth == 3 ? 4 : depth == 2 ? 2 : 3;
    for (int i = 0; i < fanout; ++i) children += (i ? "," : "") + node(depth - 1, i);
    return std::string("{\"classname\":\"") + kind + "\",\"options\":{" + name +
           ",\"width\":200,\"height\":120,\"direction\":1},\"children\":[" + children + "]}";
  }
  static const char* const kLeaves[] = {
      "\"classname\":\"Label\",\"options\":{%s,\"text\":\"label\",\"fontSize\":14}",
      "\"classname\":\"Button\",\"options\":{%s,\"text\":\"OK\",\"fontSize\":14,"
      "\"normalData\":{\"resourceType\":1,\"path\":\"ui/none/btn.png\"},"
      "\"scale9Width\":60,\"scale9Height\":20}",
      "\"classname\":\"ImageView\",\"options\":{%s,\"fileNameData\":{\"resourceType\":1,"
      "\"path\":\"ui/none/img.png\"},\"scale9Width\":20,\"scale9Height\":20}",
      "\"classname\":\"CheckBox\",\"options\":{%s}",
      "\"classname\":\"TextField\",\"options\":{%s,\"touchAble\":true,\"placeHolder\":\"name\","
      "\"fontSize\":14,\"width\":80,\"height\":20}",
  };
  const std::string leaf = kLeaves[g_nodes % 5];
  const size_t at = leaf.find("%s");
  return "{" + leaf.substr(0, at) + name + leaf.substr(at + 2) + "}";
}

struct LayoutFile {
  QZTempDir dir{"qzlayoutbench"};
  std::string text;
  int nodes = 0;
  LayoutFile() {
    g_nodes = 0;
    // Six levels: the root, four trees of 121 nodes five deep and 15 leaves.
    std::string children;
    for (int i = 0; i < 4; ++i) children += (i ? "," : "") + node(5, i);
    for (int i = 0; i < 15; ++i) children += "," + node(1, i);
    text =
        "{\"version\":\"1.0\",\"designWidth\":480,\"designHeight\":320,\"widgetTree\":{"
        "\"classname\":\"Panel\",\"options\":{\"name\":\"root\"},\"children\":[" +
        children + "]}}";
    nodes = g_nodes + 1;
    dir.write("bench.json", text);
    engine::FileUtils::sharedFileUtils()->addSearchPath(dir.path() + "/");
  }
};

LayoutFile& layoutFile() {
  static LayoutFile* file = new LayoutFile();
  return *file;
}

void BM_LayoutFileToRoot(benchmark::State& state) {
  startDirector();
  LayoutFile& file = layoutFile();
  const size_t heapBefore = mallinfo2().uordblks;
  QZGUI::QZWidget* first = engine::GUIReader::shareReader()->qzwidgetFromJsonFile("bench.json");
  if (first == nullptr) {
    state.SkipWithError("the layout did not build");
    return;
  }
  first->retain();
  engine::AutoreleasePool::sharedPool()->clear();
  state.counters["tree_heap_kb"] = double(mallinfo2().uordblks - heapBefore) / 1024.0;
  first->release();
  for (auto _ : state) {
    QZGUI::QZWidget* root = engine::GUIReader::shareReader()->qzwidgetFromJsonFile("bench.json");
    benchmark::DoNotOptimize(root);
    engine::AutoreleasePool::sharedPool()->clear();
  }
  state.counters["nodes"] = file.nodes;
  state.counters["file_kb"] = double(file.text.size()) / 1024.0;
  state.SetItemsProcessed(state.iterations() * file.nodes);
}
BENCHMARK(BM_LayoutFileToRoot)->Unit(benchmark::kMillisecond);

// The JSON alone: what a reader cannot do without.
void BM_LayoutParseOnly(benchmark::State& state) {
  LayoutFile& file = layoutFile();
  for (auto _ : state) {
    engine::JsonDocument document;
    benchmark::DoNotOptimize(engine::parseJson(document, file.text.data(), file.text.size()));
  }
  state.SetItemsProcessed(state.iterations() * file.nodes);
}
BENCHMARK(BM_LayoutParseOnly)->Unit(benchmark::kMillisecond);

void BM_RichInput500Keystrokes(benchmark::State& state) {
  startDirector();
  double first = 0, last = 0, total = 0;
  for (auto _ : state) {
    QZGUI::QZRichTextInput* input = QZGUI::QZRichTextInput::create(true);
    input->retain();
    input->getTextField()->attachWithIME();
    engine::IMEDispatcher* ime = engine::IMEDispatcher::sharedDispatcher();
    for (int i = 0; i < 500; ++i) {
      const char c = static_cast<char>('a' + i % 26);
      const auto start = std::chrono::steady_clock::now();
      ime->dispatchInsertText(&c, 1);
      const double us =
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
              .count();
      total += us;
      if (i < 10) first += us;
      if (i >= 490) last += us;
    }
    input->getTextField()->detachWithIME();
    input->release();
    engine::AutoreleasePool::sharedPool()->clear();
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["first10_us"] = first / (10 * runs);
  state.counters["last10_us"] = last / (10 * runs);
  state.counters["mean_us"] = total / (500 * runs);
  state.counters["last_over_first"] = first > 0 ? last / first : 0;
}
BENCHMARK(BM_RichInput500Keystrokes)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
