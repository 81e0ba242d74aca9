/*
 * Drives the engine by hand so that asynchronous loads finish inside a test. A test calls setUp
 * first, starts a load, then runs frame or frameUntil; completion events are delivered during
 * those frames and counted in s_nLoadEvents. The count is shared by the whole process, so a test
 * that reads it resets it first. The remaining helpers build small packages in memory and put them
 * on disk for the loaders to find.
 */
#include "Assets2Support.h"

#include <cstdio>

#include "../render/RenderTestSupport.h"
#include "common/utils/file_help.h"
#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scheduler.h"
#include "qzcore/core/qzEventDispatcher.h"
#include "qzcore/loader/WriteAblePath.h"

namespace assets2test {

namespace {
int s_nLoadEvents = 0;
void onLoadEvent(const EVENT*, void*) {
  ++s_nLoadEvents;
}
}  // namespace

void setUp(const std::string& resources, const std::string& writable) {
  rendertest::useView(32, 32);
  static bool once = false;
  // The bus and its handler are set up on the first call only, while the paths below change with
  // each call, as each test brings its own folders.
  if (!once) {
    once = true;
    QZEventDispatcher& bus = QZSingleton<QZEventDispatcher>::get_instance();
    bus.initial();
    bus.registerEventHandler(uint32_t(QZ_MDP_LOAD_COMPLETE), &onLoadEvent, nullptr);
  }
  engine::FileUtils::sharedFileUtils()->setSearchPaths({resources});
  engine::FileUtils::sharedFileUtils()->setWritablePath(writable);
  setWriteAblePath(writable.c_str());
}

void frame() {
  engine::Director::sharedDirector()->getScheduler()->update(0.016f);
  QZSingleton<QZEventDispatcher>::get_instance().processAllEvents();
  // Cleared last, so that objects autoreleased by the updates or handlers above live until both
  // are done. A test that keeps such an object across frames has to retain it.
  engine::AutoreleasePool::sharedPool()->clear();
}

bool frameUntil(const std::function<bool()>& done, int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // The condition is tested before the clock, so a result that arrives in the last frame still
  // counts, and one already true runs no frame.
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

int loadEvents() {
  return s_nLoadEvents;
}
void resetLoadEvents() {
  s_nLoadEvents = 0;
}

QZMpkSpec walkAtlas(uint32_t version, bool webp, bool scrambled) {
  QZMpkSpec s;
  s.version = version;
  s.scale = 150;
  s.pixelFormat = 0;
  s.scrambleType = scrambled ? 0 : 100;
  s.imageKind = webp ? 1 : 0;
  s.frames = {{"walk_10", 1, 2, 0, 0, 8, 8, 0},
              {"walk_2", 3, 4, 8, 0, 8, 8, 0},
              {"walk_1", 5, 6, 0, 8, 8, 8, 0}};
  std::vector<uint8_t> px = QZPackageWriter::pattern(16, 16, true, 1);
  px[3] = 0x40;  // some translucency, so that the picture keeps its alpha
  s.image = webp ? QZPackageWriter::webp(16, 16, px) : QZPackageWriter::png(16, 16, px, true);
  return s;
}

std::string mdpFile(int frames) {
  std::vector<std::string> pngs;
  std::vector<int16_t> offsets;
  for (int k = 0; k < frames; ++k) {
    pngs.push_back(
        QZPackageWriter::png(4, 4, QZPackageWriter::pattern(4, 4, true, uint32_t(k)), true));
    // Three frames give 0, 1, 1, 2, 2, 3: one x, y pair for each frame, in frame order.
    offsets.push_back(int16_t(k));
    offsets.push_back(int16_t(k + 1));
  }
  return QZPackageWriter::mdp(pngs, offsets);
}

bool writeFile(const std::string& path, const std::string& bytes) {
  // Comes before fopen, which creates a missing file but not the folders above it.
  check_path(path.c_str());
  FILE* fp = fopen(path.c_str(), "wb");
  if (fp == nullptr) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
  // fclose stands first so that the file is closed even after a short write; its own failure
  // counts too, since buffered bytes may only reach the disk there.
  return fclose(fp) == 0 && ok;
}

}  // namespace assets2test
