// Rich text on llvmpipe with real fonts:
// - a chat log: 2,000 lines of about 80 bytes with two tags each appended to
//   a 300-wide field kept at its line limit (100): mean and p99 time per
//   append, the render pool size, heap growth after the warm-up;
// - hostile markup: time per call and the PCRE2 limits reached;
// - the pruned attribute and last-element searches beside a plain PCRE2
//   search of the same pattern over the same hostile text (8 KiB: the plain
//   search costs the square of the length).
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/Director.h"
#include "platform/render/FontRenderer.h"
#include "platform/render/GLView.h"
#include "qzgui/base/QZWidgetLibrary.h"
#include "qzgui/richtext/QZCustomRichTextField.h"
#include "qzgui/richtext/QZRichPatterns.h"
#include "qzgui/richtext/QZRichRegex.h"

namespace {

using QZGUI::QZCustomRichTextField;
using QZGUI::QZRichMatch;
using QZGUI::QZRichRegex;
namespace P = QZGUI::QZRichPatterns;

void startView() {
  engine::GLView* view = engine::GLView::sharedOpenGLView();
  if (!view->isOpenGLReady()) view->setFrameSize(480, 320);
  engine::Director::sharedDirector()->setOpenGLView(view);
  QZGUI::initWidgetLibrary();
  engine::FontRenderer::setFixedMetrics(false);
}

void drain() {
  engine::AutoreleasePool::sharedPool()->clear();
}

std::string chatLine(int i) {
  // 80 to 90 bytes: a coloured channel, a linked name and the message.
  return "<font color='ffcc00'>[World]</font> <a href='player:" + std::to_string(1000 + i % 97) +
         "'>Traveller" + std::to_string(i % 13) + "</a>: anyone up for the crypt run at " +
         std::to_string(i % 24) + "?";
}

size_t liveHeap() {
  return mallinfo2().uordblks;
}

void BM_ChatLogAtLimit(benchmark::State& state) {
  startView();
  std::vector<std::string> lines;
  for (int i = 0; i < 2000; ++i) lines.push_back(chatLine(i));
  std::vector<double> micros;
  unsigned pool = 0;
  long growth = 0;
  for (auto _ : state) {
    QZCustomRichTextField* field = QZCustomRichTextField::create();
    field->retain();
    field->setContentSize(engine::Size(300, 200));
    for (int i = 0; i < 200; ++i) field->appendRichText(lines[i].c_str());  // warm-up: at the limit
    drain();
    size_t before = liveHeap();
    micros.clear();
    for (const std::string& line : lines) {
      auto t0 = std::chrono::steady_clock::now();
      field->appendRichText(line.c_str());
      auto t1 = std::chrono::steady_clock::now();
      micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
      drain();
    }
    growth = static_cast<long>(liveHeap()) - static_cast<long>(before);
    pool = field->getRenderPoolSize();
    field->release();
    drain();
  }
  std::sort(micros.begin(), micros.end());
  double sum = 0;
  for (double m : micros) sum += m;
  state.counters["mean_us"] = sum / static_cast<double>(micros.size());
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  state.counters["render_pool"] = pool;
  state.counters["heap_growth_bytes"] = static_cast<double>(growth);
}
BENCHMARK(BM_ChatLogAtLimit)->Unit(benchmark::kMillisecond)->Iterations(3);

std::string repeat(const std::string& piece, size_t bytes) {
  std::string out;
  while (out.size() < bytes) out += piece;
  return out;
}

// One hostile call (state.range(0) picks the input), markup in a 300-wide field.
void BM_HostileAppend(benchmark::State& state) {
  startView();
  const int which = static_cast<int>(state.range(0));
  std::string markup;
  switch (which) {
    case 0:
      markup = repeat("<a", 16 * 1024);
      break;
    case 1:
      markup = "<font size='2000'>" + repeat("\xe4\xb8\xad", 300) + "</font>";
      break;
    case 2:
      markup = "<font size='0'>" + repeat("ab", 500) + "</font>";
      break;
    case 3:
      markup = repeat("<b><font size='20'>", 4000);
      break;
    case 4:
      markup = repeat("ok ", 300) + "\xe4\xb8";
      break;
    case 5:
      markup = repeat("<font aaaa", 4096) + ">x";
      break;
  }
  static const char* const names[] = {"16KiB_of_<a",    "size_2000",     "size_0",
                                      "4000_open_tags", "cut_utf8_tail", "long_attribute_names"};
  state.SetLabel(names[which]);
  unsigned long limits = QZRichRegex::limitsReached();
  for (auto _ : state) {
    QZCustomRichTextField* field = QZCustomRichTextField::create();
    field->setContentSize(engine::Size(which == 4 ? 3 : 300, 200));  // narrower than a character
    field->appendRichText(markup.c_str());
    benchmark::DoNotOptimize(field->getLineCount());
    drain();
  }
  state.counters["limits_reached"] = static_cast<double>(QZRichRegex::limitsReached() - limits);
}
BENCHMARK(BM_HostileAppend)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// deleteLastTag in input mode on a long text ending in an unclosed element
// (0), and on an element whose long name the backreference tries at every
// length over a long body (1: the match limit ends it).
void BM_HostileDeleteLastTag(benchmark::State& state) {
  startView();
  const std::string content = state.range(0) == 0 ? repeat("<b>x", 8 * 1024) + "<a href='u'>y"
                                                  : "<" + std::string(16 * 1024, 'a') + ">" +
                                                        std::string(16 * 1024, 'x') + "</a>";
  unsigned long limits = QZRichRegex::limitsReached();
  for (auto _ : state) {
    state.PauseTiming();
    QZCustomRichTextField* field = QZCustomRichTextField::create();
    field->retain();
    field->setNoSize(true);
    field->setIsInputText(true);
    field->richText(content.c_str());
    drain();
    state.ResumeTiming();
    field->deleteLastTag();
    drain();
    state.PauseTiming();
    field->release();
    drain();
    state.ResumeTiming();
  }
  state.counters["limits_reached"] = static_cast<double>(QZRichRegex::limitsReached() - limits);
}
BENCHMARK(BM_HostileDeleteLastTag)->Arg(0)->Arg(1)->Iterations(20)->Unit(benchmark::kMillisecond);

// The searches alone, pruned (ours) beside plain (range 1), over 8 KiB.
const std::string& attributeText() {
  static const std::string text(8 * 1024, 'a');
  return text;
}
const std::string& lastElementText() {
  static const std::string text = repeat("<b>", 8 * 1024) + "</a>";
  return text;
}

void BM_AttributeSearch(benchmark::State& state) {
  const std::string& text = attributeText();
  QZRichMatch m;
  for (auto _ : state) {
    bool found = state.range(0) ? P::attributePattern().search(text.data(), text.size(), 0, &m)
                                : P::searchAttribute(text.data(), text.size(), 0, &m);
    benchmark::DoNotOptimize(found);
  }
  state.SetLabel(state.range(0) ? "plain PCRE2" : "pruned");
}
BENCHMARK(BM_AttributeSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_LastElementSearch(benchmark::State& state) {
  const std::string& text = lastElementText();
  QZRichMatch m;
  for (auto _ : state) {
    bool found = state.range(0) ? P::lastElementPattern().search(text.data(), text.size(), 0, &m)
                                : P::searchLastElement(text.data(), text.size(), &m);
    benchmark::DoNotOptimize(found);
  }
  state.SetLabel(state.range(0) ? "plain PCRE2" : "pruned");
}
BENCHMARK(BM_LastElementSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
