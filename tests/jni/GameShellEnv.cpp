#include "tests/jni/GameShellEnv.h"

#include <gtest/gtest.h>

#include <cstdarg>

#include "platform/engine/Application.h"
#include "platform/engine/FileUtils.h"
#include "platform/jni/JavaBridge.h"
#include "qzcore/core/qzCoreApp.h"
#include "tests/app/AppPackage.h"
#include "tests/jni/JvmEnvironment.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace gameshell {

namespace {

constexpr const char* kShell = "com/dovrant/kelmcommon/Shell";

// Owned by the environment, created in its SetUp and deleted in its TearDown. writable() reads it
// without a check, so it may be called only between the two.
QZTempDir* s_pFolder = nullptr;
Start s_start;

class GameShellEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_TRUE(jvmtest::start());
    s_pFolder = new QZTempDir("qzshell");
    const std::string sFolder = s_pFolder->path() + "/";
    ASSERT_TRUE(apptest::writePackages(sFolder));
    apptest::registerScriptHelpers();

    // Before the library is loaded nothing can be called through the bridge.
    JNIEnv* pEnv = jvmtest::env();
    jclass jShell = pEnv->FindClass(kShell);
    ASSERT_NE(jShell, nullptr);
    jmethodID jLoad = pEnv->GetStaticMethodID(jShell, "load", "(Ljava/lang/String;)V");
    ASSERT_NE(jLoad, nullptr);
    jstring jPath = pEnv->NewStringUTF(QZ_GAME_LIBRARY);
    pEnv->CallStaticVoidMethod(jShell, jLoad, jPath);
    const bool bThrew = pEnv->ExceptionCheck();
    // Printing the exception also clears it, which is why the result was saved in bThrew first.
    if (bThrew) pEnv->ExceptionDescribe();
    pEnv->DeleteLocalRef(jPath);
    pEnv->DeleteLocalRef(jShell);
    ASSERT_FALSE(bThrew) << "System.load " << QZ_GAME_LIBRARY;

    // The package and the writable folder, as the activity hands them over.
    ASSERT_TRUE(files(sFolder + "game.apk", writable()));

    ASSERT_TRUE(shell("surfaceCreated", "(II)V", jint(1280), jint(720)));
    s_start.pDelegate = engine::Application::sharedApplication();
    s_start.pApp = g_pCoreApp;
    // Capturing begins after the first surface, so only messages caused by the second are
    // searched.
    QZLogCapture capture;
    ASSERT_TRUE(shell("surfaceCreated", "(II)V", jint(1280), jint(720)));
    // Set by any of three signs: the log line, another delegate or another application object.
    s_start.bSecondApplicationLogged =
        capture.contains("", "second application") ||
        engine::Application::sharedApplication() != s_start.pDelegate || g_pCoreApp != s_start.pApp;
  }
  // The game lives on to the end of the process; what it still has open
  // in the folder is written into removed files.
  void TearDown() override {
    delete s_pFolder;
    s_pFolder = nullptr;
  }
};

// Runs during static initialisation, before main starts the tests. GoogleTest takes ownership of
// the environment and deletes it.
const bool s_bRegistered = [] {
  ::testing::AddGlobalTestEnvironment(new GameShellEnvironment);
  return true;
}();

}  // namespace

// The variable arguments go to JNI unchecked, so each must have the exact type named in the
// signature, such as jint(3) for "(I)V".
bool shell(const char* szMethod, const char* szSignature, ...) {
  engine::JavaMethodInfo info;
  if (!engine::JavaBridge::getStaticMethodInfo(info, kShell, szMethod, szSignature)) return false;
  va_list args;
  va_start(args, szSignature);
  info.env->CallStaticVoidMethodV(info.classID, info.methodID, args);
  va_end(args);
  // The check comes before the method's references are released, and the release happens whether
  // or not the call threw.
  const bool bThrew = engine::JavaBridge::checkException(info.env, szMethod);
  engine::JavaBridge::releaseMethod(info);
  return !bThrew;
}

bool files(const std::string& sPackage, const std::string& sWritable) {
  JNIEnv* pEnv = jvmtest::env();
  jstring jPackage = pEnv->NewStringUTF(sPackage.c_str());
  jstring jWritable = pEnv->NewStringUTF(sWritable.c_str());
  const bool bDone = shell("files", "(Ljava/lang/String;Ljava/lang/String;)V", jPackage, jWritable);
  pEnv->DeleteLocalRef(jPackage);
  pEnv->DeleteLocalRef(jWritable);
  return bDone;
}

const Start& start() {
  return s_start;
}

std::string writable() {
  return s_pFolder->path() + "/writable/";
}

}  // namespace gameshell
