/*
 * Starts the one application that the tests in an executable share, and gives them the means to
 * connect it and to step its frames. A global test environment makes the temporary folder, the
 * packages and the script helpers before surfaceReady, because that call already runs the start
 * script. The paths all come from that folder, so they hold only between SetUp and TearDown.
 * Waiting is done by stepping frames on the calling thread.
 */
#include "tests/app/GameAppEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/engine/FileUtils.h"
#include "qzgame/app/QZEngineEntry.h"
#include "qzgame/app/QZGameApp.h"
#include "qznet/QZNetParser.h"
#include "tests/support/TempDir.h"

namespace apptest {

namespace {

QZTempDir* s_pFolder = nullptr;

class GameAppEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    s_pFolder = new QZTempDir("qzapp");
    ASSERT_TRUE(writePackages(folder()));
    ASSERT_TRUE(usePackage(goodPackage()));
    engine::FileUtils::sharedFileUtils()->setWritablePath(writable());
    registerScriptHelpers();
    qzgame::surfaceReady(800, 480);
    ASSERT_NE(app(), nullptr);
    takeSeen();
  }
  // The application lives on to the end of the process; what it still has
  // open in the folder is written into removed files.
  void TearDown() override {
    delete s_pFolder;
    s_pFolder = nullptr;
  }
};

// The initializer runs during static initialization, so the environment is registered before the
// tests start. GoogleTest takes ownership of the object.
const bool s_bRegistered = [] {
  ::testing::AddGlobalTestEnvironment(new GameAppEnvironment);
  return true;
}();

}  // namespace

QZGameApp* app() {
  return QZGameApp::sharedInstance();
}

std::string folder() {
  return s_pFolder->path() + "/";
}

std::string writable() {
  return folder() + "writable/";
}

std::string goodPackage() {
  return folder() + "game.apk";
}

std::string packageWithoutStore() {
  return folder() + "nostore.apk";
}

std::string packageWithBadStore() {
  return folder() + "bad.apk";
}

bool connect(int nPort) {
  QZTcpClient::emitReconnect();
  QZNetParser::shareInstance()->enablePulse(false);
  // The null host and port 0 carry no address; the globals set just before do.
  if (!lua("QZGlobalData_ServerIp = '127.0.0.1'; QZGlobalData_ServerPort = " +
           std::to_string(nPort)) ||
      !app()->initial(nullptr, 0))
    return false;
  const bool bUp = framesUntil(
      [] { return QZNetParser::shareInstance()->getCurNetworkState() == NET_STATE_VERIFIED; });
  takeSeen();
  return bUp;
}

void disconnect() {
  QZNetParser::shareInstance()->enablePulse(true);
  QZNetParser::shareInstance()->cleanup();
  // These frames let the effects of the cleanup reach the scripts now, so takeSeen drops them
  // before the next test.
  for (int i = 0; i < 3; ++i) frame();
  takeSeen();
}

void frame() {
  qzgame::stepFrame();
}

bool framesUntil(const std::function<bool()>& done) {
  // A condition that already holds returns without a frame.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace apptest
