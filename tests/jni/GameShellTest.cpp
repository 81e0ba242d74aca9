// libqzgame.so driven by a real Java machine through the stand-in shell:
// the load hook, the renderer's surface made twice, the start it leads to
// (design resolution, frame interval, events and handlers, text format,
// search paths, script modules, the start script from the package), and
// the background and foreground.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/AudioEngine.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/PackageReader.h"
#include "platform/jni/JavaBridge.h"
#include "platform/render/GLView.h"
#include "qzcore/core/qzEventDispatcher.h"
#include "qzgame/app/QZGameApp.h"
#include "qzgui/base/QZTextFormat.h"
#include "qzgui/base/QZTextManager.h"
#include "tests/app/AppPackage.h"
#include "tests/jni/GameShellEnv.h"
#include "tests/jni/JvmEnvironment.h"

// Declared so that a test can call the hook directly, in the same copy of the library that
// System.load initialised.
extern "C" jint JNI_OnLoad(JavaVM* pVM, void* pReserved);

namespace {

class GameShell : public jvmtest::JvmTest {};

// Frames through the shell until the scripts' record is not empty.
std::vector<std::string> seenAfterFrames() {
  // Queued events reach the scripts in a later frame, so this runs one frame at a time and stops
  // at the first record. After 20 quiet frames it returns an empty list, and the caller's
  // comparison fails instead of hanging.
  std::vector<std::string> vSeen;
  for (int i = 0; i < 20 && vSeen.empty(); ++i) {
    EXPECT_TRUE(gameshell::shell("frames", "(I)V", jint(1)));
    vSeen = apptest::takeSeen();
  }
  return vSeen;
}

}  // namespace

TEST_F(GameShell, TheLoadHookHandsTheMachineOver) {
  EXPECT_EQ(engine::JavaBridge::getJavaVM(), jvmtest::vm());
  // 0x10004 is JNI_VERSION_1_4. The hook gets the same machine again, so the bridge is left
  // pointing where it was.
  EXPECT_EQ(JNI_OnLoad(jvmtest::vm(), nullptr), 0x10004);
}

TEST_F(GameShell, TheSurfaceMadeTwiceStartsOneGame) {
  ASSERT_NE(gameshell::start().pDelegate, nullptr);
  ASSERT_NE(gameshell::start().pApp, nullptr);
  EXPECT_EQ(QZGameApp::sharedInstance(), gameshell::start().pApp);
  EXPECT_FALSE(gameshell::start().bSecondApplicationLogged);
  // Counted by the start script itself, so it shows that the script ran once although the surface
  // came twice.
  EXPECT_TRUE(apptest::lua("assert(startCount == 1)"));
}

// The running game's file object and package path are noted first and compared after each refusal.
// A refused call must not leave the engine with only half of the new settings.
TEST_F(GameShell, UnusableApplicationFilesAreRefusedAndChangeNothing) {
  engine::FileUtils* pFiles = engine::FileUtils::sharedFileUtils();
  const std::string sPackage = engine::PackageReader::getApplicationPackagePath();
  const std::string sWritable = gameshell::writable();
  const struct {
    std::string sPackage, sWritable;
  } aCases[] = {
      {sWritable + "no-such.apk", sWritable},  // no package file
      {sPackage, sPackage + "/writable/"},     // a folder inside a file
      {"", sWritable},
      {sPackage, ""},
  };
  for (const auto& c : aCases) {
    EXPECT_FALSE(gameshell::files(c.sPackage, c.sWritable)) << c.sPackage << " " << c.sWritable;
    EXPECT_EQ(engine::FileUtils::sharedFileUtils(), pFiles);
    EXPECT_EQ(engine::PackageReader::getApplicationPackagePath(), sPackage);
  }
  EXPECT_EQ(pFiles->getWritablePath(), sWritable);
}

// The expected sizes keep the 5:3 shape of 800 x 480 and cover a frame scaled so that at least 800
// x 480 shows. For 1280 x 720 the scale is the smaller of 1.6 and 1.5, so 853.33 x 480 is visible,
// and covering that width at 5:3 gives a height of 512. For 1024 x 768 the scale is 1.28, which
// shows 800 x 600 and needs 1000 x 600.
TEST_F(GameShell, DesignResolutionCoversTheFrame) {
  struct Case {
    float w, h, designW, designH;
  };
  const Case aCases[] = {{1280, 720, 853.333f, 512},
                         {800, 480, 800, 480},
                         {1024, 768, 1000, 600},
                         {480, 800, 2222.22f, 1333.33f}};
  engine::GLView* pView = engine::GLView::sharedOpenGLView();
  // The surface came at 1280 x 720.
  EXPECT_NEAR(pView->getDesignResolutionSize().width, 853.333f, 0.01f);
  for (const Case& c : aCases) {
    ASSERT_TRUE(pView->setFrameSize(c.w, c.h));
    QZGameApp::sharedInstance()->InitEGLView();
    EXPECT_NEAR(pView->getDesignResolutionSize().width, c.designW, 0.01f) << c.w << "x" << c.h;
    EXPECT_NEAR(pView->getDesignResolutionSize().height, c.designH, 0.01f) << c.w << "x" << c.h;
    EXPECT_EQ(pView->getResolutionPolicy(), engine::kResolutionNoBorder);
  }
  // The view is shared by the whole process, so the size is put back for the tests that follow.
  ASSERT_TRUE(pView->setFrameSize(1280, 720));
  QZGameApp::sharedInstance()->InitEGLView();
}

TEST_F(GameShell, TheStartSetsUpTheGame) {
  engine::Director* pDirector = engine::Director::sharedDirector();
  // 0.025 seconds is 40 frames a second.
  EXPECT_DOUBLE_EQ(pDirector->getAnimationInterval(), 0.025);
  EXPECT_FALSE(pDirector->isDisplayStats());
  const QZGUI::QZTextFormat* pFormat = QZGUI::QZTextManager::GetDefaultTextFormat();
  ASSERT_NE(pFormat, nullptr);
  EXPECT_STREQ(pFormat->getFontNameText(), "SimSun");
  EXPECT_EQ(pFormat->m_nFontSize, 18);
  EXPECT_EQ(engine::FileUtils::sharedFileUtils()->getSearchPaths(),
            std::vector<std::string>{gameshell::writable()});
  // The modules in the order widgets, core, game, before the start script.
  EXPECT_TRUE(apptest::lua("assert(type(QZTextFormat) == 'table')"));
  EXPECT_TRUE(apptest::lua("assert(type(QZCBPReader) == 'table')"));
  EXPECT_TRUE(apptest::lua("assert(type(QZGameWorld) == 'table')"));
  EXPECT_TRUE(apptest::lua("assert(Lang.gold == 'Gold')"));

  // The game's events and the five handlers.
  QZEventDispatcher* pBus = QZSingleton<QZEventDispatcher>::get_instance_ptr();
  // Throws away what earlier tests left in the record, so the first comparison sees this test's
  // events only.
  apptest::takeSeen();
  // Compared as a difference, because the queue may already hold other events.
  const size_t nQueued = pBus->getQueuedCount();
  pBus->pushEvent(std::string("QZ_VOICE_LOAD_COMPLETE"), "7", "1500");
  EXPECT_EQ(pBus->getQueuedCount(), nQueued + 1);
  pBus->pushEvent(std::string("QZ_STORAGE_COPIED_STATE"), 0);
  // Two events were queued but the record has one entry, so the voice event leaves no trace in it.
  EXPECT_EQ(seenAfterFrames(), std::vector<std::string>{"showUpdate(65520)"});
  pBus->pushEvent(QZ_SOCKET_STATE_CHANGE, "4");
  EXPECT_EQ(seenAfterFrames(), std::vector<std::string>{"data(6,4)"});
  pBus->pushEvent(QZ_PARSE_MANIFEST_STATE, "2");
  EXPECT_EQ(seenAfterFrames(), std::vector<std::string>{"showUpdate(65532)"});
}

TEST_F(GameShell, BackgroundAndForegroundPauseAndResume) {
  engine::Director* pDirector = engine::Director::sharedDirector();
  engine::AudioEngine* pAudio = engine::AudioEngine::sharedEngine();
  pAudio->playBackgroundMusic("sound/town.mp3", true);
  ASSERT_TRUE(gameshell::shell("frames", "(I)V", jint(2)));
  // Taken after two frames have run, as the base for both the paused count and the resumed one.
  const unsigned nFrames = pDirector->getTotalFrames();

  ASSERT_TRUE(gameshell::shell("pause", "()V"));
  EXPECT_FALSE(pDirector->isAnimating());
  EXPECT_TRUE(pAudio->isBackgroundMusicPaused());
  // The shell goes on asking for frames during the pause, and the director must not count them.
  ASSERT_TRUE(gameshell::shell("frames", "(I)V", jint(3)));
  EXPECT_EQ(pDirector->getTotalFrames(), nFrames);

  ASSERT_TRUE(gameshell::shell("resume", "()V"));
  EXPECT_TRUE(pDirector->isAnimating());
  EXPECT_TRUE(pAudio->isBackgroundMusicPlaying());
  // The music goes on with the same file and still looping, so it was paused and not stopped.
  EXPECT_EQ(pAudio->getBackgroundMusicPath(), "sound/town.mp3");
  EXPECT_TRUE(pAudio->isBackgroundMusicLooping());
  ASSERT_TRUE(gameshell::shell("frames", "(I)V", jint(3)));
  // Exactly three more than before the pause, so the frames asked for meanwhile are not made up
  // later.
  EXPECT_EQ(pDirector->getTotalFrames(), nFrames + 3);
  EXPECT_EQ(engine::Application::sharedApplication(), gameshell::start().pDelegate);
}
