// Frame cache and record defaults, script handler replacement, the writable
// path, and the one save helper of downloads with its refusals and failures.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/engine/ScriptEngineProtocol.h"
#include "qzcore/loader/MDPFrameCache.h"
#include "qzcore/loader/QZObjectHandler.h"
#include "qzcore/loader/WriteAblePath.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

// Notes the ids of the handlers it is told to drop, in order; the other calls do nothing, as the
// test needs only that list.
class RecordingEngine : public engine::ScriptEngineProtocol {
 public:
  std::vector<int> removed;
  void removeScriptObjectByObject(engine::Object*) override {}
  void removeScriptHandler(int handler) override { removed.push_back(handler); }
  int executeSchedule(int, float) override { return 0; }
  int executeLayerTouchEvent(engine::Layer*, int, engine::Touch*) override { return 0; }
};

// Filled by record once that is installed as the invoker. It outlives the test, which is why the
// test clears it at the end.
std::vector<std::pair<int, std::string>> s_calls;
void record(int handler, engine::Object*, const char* type) {
  s_calls.push_back({handler, type});
}

// Derives from engine::Object and takes an Object pointer because callfuncO_selector needs a
// method of that shape.
class Target : public engine::Object {
 public:
  int hits = 0;
  void onLoaded(engine::Object*) { ++hits; }
};

}  // namespace

TEST(Records, FrameCacheDefaultsHandlersAndTarget) {
  RecordingEngine script;
  // The script engine is a local object, so it has to be taken out of the manager before the test
  // returns.
  engine::ScriptEngineManager::setScriptEngine(&script);
  QZObjectHandler::setInvoker(&record);
  MDPFrameCache* cache = new MDPFrameCache();
  EXPECT_FLOAT_EQ(cache->getScaleValue(), 1.0f);
  EXPECT_EQ(cache->getFrames(), nullptr);
  EXPECT_EQ(cache->getFrameCount(), 0);
  EXPECT_FALSE(cache->getLoadComplete());
  EXPECT_EQ(cache->getFrame(0), nullptr);
  cache->removeFrame(3);  // nothing to remove

  cache->registerScriptTapHandler(5);
  cache->registerScriptTapHandler(6);  // the first is removed from the script engine
  EXPECT_EQ(script.removed, std::vector<int>{5});
  Target target;
  cache->setTarget(&target, callfuncO_selector(Target::onLoaded));
  // A null argument reaches neither the target nor the script handler: after both calls there is
  // one hit and one recorded call.
  cache->invokeTarget(nullptr);
  cache->invokeTarget(cache);
  EXPECT_EQ(target.hits, 1);
  ASSERT_EQ(s_calls.size(), 1u);
  // Handler 6 is called, not the replaced 5, and the type name goes with it.
  EXPECT_EQ(s_calls[0], std::make_pair(6, std::string("MDPFrameCache")));
  // Has to happen while the script engine is still set, or the removal of handler 6 would not be
  // recorded.
  cache->release();  // destruction drops the handler
  EXPECT_EQ(script.removed, (std::vector<int>{5, 6}));
  QZObjectHandler::setInvoker(nullptr);
  engine::ScriptEngineManager::removeScriptEngine();
  s_calls.clear();
}

TEST(Records, WritablePathAndTheSaveHelper) {
  QZTempDir dir;
  std::string root = dir.path() + "/w/";
  setWriteAblePath(root.c_str());
  // Null is ignored and the path set before stays.
  setWriteAblePath(nullptr);
  EXPECT_EQ(std::string(getWriteAblePath()), root);

  const std::string bytes = "package bytes";
  // The folders a and b do not exist yet and are made by the save. It also leaves root in place,
  // which the mkdir further down needs.
  EXPECT_TRUE(saveDownloadToDisk("a/b/c.mpk", bytes.data(), int(bytes.size())));
  EXPECT_EQ(QZTempDir::read(root + "a/b/c.mpk"), bytes);
  QZLogCapture log;
  struct Case {
    const char* path;
    bool safe;
  } cases[] = {{"map/1/00001.jpg", true}, {"../x", false}, {"a/../../x", false},
               {"/etc/x", false},         {"", false},     {"a/..b/c", true},
               {"a\\..\\x", false}};
  // Only a whole segment of two dots is refused, so a/..b/c passes as an ordinary name. A
  // backslash separates segments as well, and an empty or absolute path is refused. Each unsafe
  // path is also given to the save helper, which must turn it down itself.
  for (const Case& c : cases) {
    EXPECT_EQ(isSafeRelativePath(c.path), c.safe) << c.path;
    if (!c.safe) {
      EXPECT_FALSE(saveDownloadToDisk(c.path, bytes.data(), int(bytes.size()))) << c.path;
    }
  }
  EXPECT_FALSE(saveDownloadToDisk(nullptr, bytes.data(), 1));
  EXPECT_FALSE(saveDownloadToDisk("a/x", nullptr, 1));
  // A target that cannot be opened: a folder of that name is in the way.
  mkdir((root + "taken").c_str(), 0755);
  EXPECT_FALSE(saveDownloadToDisk("taken", bytes.data(), int(bytes.size())));
  setWriteAblePath(root.c_str());
}
