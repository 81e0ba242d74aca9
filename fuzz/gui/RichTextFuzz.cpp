// Rich-text markup from other players (chat): appended to a real field on
// the headless view with fixed font metrics, then, in input mode, deleted
// backwards element by element until nothing is left. The first byte picks
// the field's width and modes, and whether the field is the chat's own
// (with the game's picture commands such as itemStrongStar#85).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/Director.h"
#include "platform/render/FontRenderer.h"
#include "platform/render/GLView.h"
#include "qzgame/app/QZGameRichTextField.h"
#include "qzgui/richtext/QZCustomRichTextField.h"

using QZGUI::QZCustomRichTextField;

namespace {
// Every text run becomes a label with its own texture, and deleting
// backwards renders the rest again each time: bounded heads of the input
// keep a run short (the hostile lengths are in the tests and benchmarks).
constexpr size_t kAppendBytes = 192;
constexpr size_t kDeleteBytes = 16;
}  // namespace

// Every label's texture is a large block of the GL driver: a smaller
// quarantine keeps the sanitizer's lookups of large blocks short.
extern "C" const char* __asan_default_options() {
  return "quarantine_size_mb=16";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::GLView* view = engine::GLView::sharedOpenGLView();
  if (!view->setFrameSize(128, 96)) abort();
  view->setDesignResolutionSize(128, 96, engine::kResolutionExactFit);
  engine::Director::sharedDirector()->setOpenGLView(view);
  engine::FontRenderer::setFixedMetrics(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t options = data[0];
  const std::string markup(reinterpret_cast<const char*>(data) + 1,
                           size - 1 < kAppendBytes ? size - 1 : kAppendBytes);

  QZCustomRichTextField* field =
      (options & 64) ? QZGameRichTextField::create() : QZCustomRichTextField::create();
  field->retain();
  field->setContentSize(engine::Size(static_cast<float>((options & 7) * 24), 96));
  field->setNoSize((options & 8) != 0);
  field->setLineCountLimit((options & 16) ? 3 : 100);
  field->setFadeOutEnabled((options & 32) != 0);
  field->appendRichText(markup.c_str());
  field->appendRichText("x</a>y");  // tags left open carry over to the next call
  if (field->getLineCountLimit() != 0 && field->getLineCount() > field->getLineCountLimit())
    abort();

  field->setIsInputText(true);
  field->richText(markup.substr(0, kDeleteBytes).c_str());
  size_t left = field->getContent() ? field->getContent()->length() : 0;
  while (left > 0) {
    field->deleteLastTag();
    size_t now = field->getContent() ? field->getContent()->length() : 0;
    if (now >= left) abort();  // every delete removes something
    left = now;
  }
  field->clear();
  if (field->getLineCount() != 0 || field->getRichHeight() != 0) abort();
  field->release();
  engine::AutoreleasePool::sharedPool()->clear();
  return 0;
}
