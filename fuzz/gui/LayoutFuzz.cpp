// Layout files: any bytes written as a layout file into a scratch folder on
// the search path and built into widgets by the UI reader, then drawn once
// in a running scene on the headless view (fixed font metrics).
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/GUIReader.h"
#include "platform/engine/Scene.h"
#include "platform/log/SystemLog.h"
#include "platform/render/FontRenderer.h"
#include "platform/render/GLView.h"
#include "qzgui/base/QZWidget.h"
#include "qzgui/base/QZWidgetLibrary.h"

namespace {

std::string g_file;
engine::Scene* g_scene = nullptr;

bool setUp() {
  SystemLog::set_echo(false);
  // The reader prints a line for every file that is no layout.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) return false;
  char folder[] = "/tmp/qzlayoutfuzz.XXXXXX";
  if (mkdtemp(folder) == nullptr) return false;
  g_file = std::string(folder) + "/layout.json";
  engine::FileUtils::sharedFileUtils()->setSearchPaths({std::string(folder) + "/"});
  engine::GLView* view = engine::GLView::sharedOpenGLView();
  if (!view->setFrameSize(128, 96)) return false;
  view->setDesignResolutionSize(128, 96, engine::kResolutionExactFit);
  engine::Director* director = engine::Director::sharedDirector();
  director->setOpenGLView(view);
  if (!QZGUI::initWidgetLibrary()) return false;
  engine::FontRenderer::setFixedMetrics(true);
  g_scene = engine::Scene::create();
  g_scene->retain();
  director->runWithScene(g_scene);
  director->mainLoop(0);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = setUp();
  if (!ready) return 0;
  FILE* f = std::fopen(g_file.c_str(), "wb");
  if (f == nullptr) return 0;
  const bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
  std::fclose(f);
  if (!written) return 0;
  QZGUI::QZWidget* root = engine::GUIReader::shareReader()->qzwidgetFromJsonFile("layout.json");
  if (root != nullptr) {
    g_scene->addChild(root);
    engine::Director::sharedDirector()->mainLoop(0.016f);
    g_scene->removeChild(root, true);
  }
  engine::AutoreleasePool::sharedPool()->clear();
  return 0;
}
