// Fixtures of the character tests: animation packages of solid-colour
// frames (read in place, or an MPK still decoding on the file worker when
// an actor asks for it), an "actionconfig" table of human, queen and
// monster rows, and engine frames that finish loads and run the event bus.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/base/QZSingleton.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scheduler.h"
#include "qzcore/core/qzEventDispatcher.h"
#include "qzcore/core/qzGameDataProvider.h"
#include "qzcore/core/qzResourceManager.h"
#include "tests/support/PackageWriter.h"
#include "tests/support/QZCbpWriter.h"
#include "tests/support/TempDir.h"

namespace actortest {

struct Colour {
  uint8_t r, g, b;
};

inline std::vector<uint8_t> solid(int w, int h, Colour c) {
  std::vector<uint8_t> px(size_t(w) * h * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    px[i] = c.r;
    px[i + 1] = c.g;
    px[i + 2] = c.b;
    px[i + 3] = 255;
  }
  return px;
}

// Entry `entry` of an MDP package: `count` frames of w x h in one colour,
// read in place when asked for. Registers the package.
inline void writeSolidPackage(const QZTempDir& folder, const char* package, int entry, int count,
                              Colour c, int w = 8, int h = 8) {
  std::vector<std::string> frames;
  std::vector<int16_t> offsets;
  for (int k = 0; k < count; ++k) {
    frames.push_back(QZPackageWriter::png(w, h, solid(w, h, c), true));
    offsets.insert(offsets.end(), {0, 0});
  }
  char name[96];
  snprintf(name, sizeof(name), "%s/%05d.mdp", package, entry);
  folder.write(name, QZPackageWriter::mdp(frames, offsets));
  QZSingleton<QZResourceManager>::get_instance().registerMDPResource(package, 0, 0);
}

// Entry `entry` of an MPK package decoded on the file worker: still
// loading when first asked for, loaded (and announced by core event 1)
// after some engine frames. Registers the package.
inline void writeLoadingPackage(const QZTempDir& folder, const char* package, int entry, int count,
                                Colour c, int w = 8, int h = 8) {
  QZMpkSpec spec;
  spec.imageKind = 0;
  for (int k = 0; k < count; ++k) {
    char frame[16];
    snprintf(frame, sizeof frame, "%02d", k);
    spec.frames.push_back({frame, 0, 0, int16_t(k * w), 0, int16_t(w), int16_t(h), 0});
  }
  spec.image = QZPackageWriter::png(w * count, h, solid(w * count, h, c), true);
  char name[96];
  snprintf(name, sizeof(name), "%s/%05d.mpk", package, entry);
  folder.write(name, QZPackageWriter::mpk(spec));
  QZSingleton<QZResourceManager>::get_instance().unregisterMDPResource(package);
  QZSingleton<QZResourceManager>::get_instance().registerMDPResource(package, 1, 1);
}

// One engine frame (uploads) and the event bus.
inline void engineFrame() {
  engine::Director::sharedDirector()->getScheduler()->update(0.016f);
  QZSingleton<QZEventDispatcher>::get_instance().processAllEvents();
}

// Engine frames until `done`, at most about five seconds.
inline bool framesUntil(const std::function<bool()>& done) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    engineFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// One command of a row.
struct Cmd {
  Cmd(std::string k, int s, int n, int t, bool one = false,
      std::vector<std::pair<int, int>> list = {})
      : key(std::move(k)), start(s), count(n), time(t), oneDir(one), intervals(std::move(list)) {}
  std::string key;
  int start, count, time;
  bool oneDir;
  std::vector<std::pair<int, int>> intervals;
};

inline qztest::CbpItem pairItem(double a, double b) {
  return qztest::CbpItem::box("", {qztest::CbpItem::num("", a), qztest::CbpItem::num("", b)});
}

inline qztest::CbpItem rowItem(const std::vector<Cmd>& cmds,
                               const std::vector<std::pair<int, int>>& rowIntervals = {}) {
  using qztest::CbpItem;
  std::vector<CbpItem> items;
  for (const Cmd& c : cmds) {
    std::vector<CbpItem> fields = {
        CbpItem::num("nFrameStart", c.start), CbpItem::num("nFrameCount", c.count),
        CbpItem::num("nActionTime", c.time), CbpItem::boolean("bOneDir", c.oneDir)};
    if (!c.intervals.empty()) {
      std::vector<CbpItem> list;
      for (auto& p : c.intervals) list.push_back(pairItem(p.first, p.second));
      fields.push_back(CbpItem::box("frameInterval", list));
    }
    items.push_back(CbpItem::box(c.key, fields));
  }
  if (!rowIntervals.empty()) {
    std::vector<CbpItem> list;
    for (auto& p : rowIntervals) list.push_back(pairItem(p.first, p.second));
    list.push_back(CbpItem::box("", {CbpItem::num("", 9)}));  // not a pair: skipped
    items.push_back(CbpItem::box("frameInterval", list));
  }
  return CbpItem::box("", items);
}

// Registers "actionconfig" with the rows given (a family without rows is
// left out of the data).
inline void registerActionConfig(const QZTempDir& folder, std::vector<qztest::CbpItem> human,
                                 std::vector<qztest::CbpItem> queen,
                                 std::vector<qztest::CbpItem> monster) {
  using qztest::CbpItem;
  auto family = [](const std::string& name, const std::vector<std::string>& keys) {
    std::string s = "array<table<";
    for (const std::string& k : keys)
      s += "table<double nFrameStart, double nFrameCount, double nActionTime, bool bOneDir, "
           "array<array<double>> frameInterval> " +
           k + ", ";
    return s + "array<array<double>> frameInterval>> " + name;
  };
  const std::vector<std::string> humanKeys = {
      "idle", "move", "run",  "readyAttack", "hit1",   "hit2", "hit3", "hit4",
      "hit5", "hit6", "hit7", "hit8",        "struck", "die",  "jump", "mount"};
  const std::vector<std::string> queenKeys = {"idle", "move", "hit1",        "hit2",   "hit3",
                                              "hit4", "hit5", "readyAttack", "struck", "die"};
  const std::vector<std::string> monsterKeys = {"idle", "move", "hit1",   "hit2", "hit3",
                                                "hit4", "hit5", "struck", "die",  "fall"};
  std::string schema = "table<" + family("human", humanKeys) + ", " + family("queen", queenKeys) +
                       ", " + family("monster", monsterKeys) + "> actionconfig";
  std::vector<CbpItem> families;
  if (!human.empty()) families.push_back(CbpItem::box("human", human));
  if (!queen.empty()) families.push_back(CbpItem::box("queen", queen));
  if (!monster.empty()) families.push_back(CbpItem::box("monster", monster));
  std::string body = qztest::cbpBody(CbpItem::box("actionconfig", families));
  std::string dsl = folder.write("actionconfig.dsl", schema);
  std::string cbp = folder.write("actionconfig.cbp", qztest::cbpFile(body));
  QZGameDataProvider::shareInstance()->addDataProvider(CBP_ACTIONCONFIG, dsl.c_str(), cbp.c_str());
}

}  // namespace actortest
