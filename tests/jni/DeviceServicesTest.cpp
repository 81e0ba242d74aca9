// The device services, the message channel and the two exports against the
// stand-in shell classes in a real Java machine with CheckJNI: normal, cut,
// non-BMP, null and throwing answers, no machine at all, and the exports
// called through Java from the scripts' thread and from another Java thread.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/engine/LuaEngine.h"
#include "platform/engine/ScriptEngineProtocol.h"
#include "platform/jni/JavaBridge.h"
#include "qzgame/app/QZDeviceServices.h"
#include "tests/jni/JvmEnvironment.h"
#include "tests/support/LogCapture.h"

extern "C" {
#include <lua.h>
}

extern "C" {
// The names follow JNI's pattern for exported natives. The declarations are needed here because
// the fixture takes the functions' addresses to bind them.
JNIEXPORT jstring JNICALL Java_com_dovrant_kelmcommon_PlatformMgr_getSPID(JNIEnv*, jclass);
JNIEXPORT jstring JNICALL Java_com_dovrant_kelmcommon_PlatformMgr_callLua(JNIEnv*, jclass, jstring,
                                                                          jstring);
}

using engine::JavaBridge;

namespace {

constexpr const char* kDevices = "com/dovrant/kelmcommon/DevicesMgr";
constexpr const char* kPlatform = "com/dovrant/kelmcommon/PlatformMgr";

void answer(const char* method, const char* text) {
  JNIEnv* env = JavaBridge::getEnv();
  engine::LocalText name(env, method);
  engine::LocalText value(env, text);  // null stays null
  ASSERT_TRUE(JavaBridge::callStaticVoid(
      kDevices, "answer", "(Ljava/lang/String;Ljava/lang/String;)V", name.get(), value.get()));
}

void answerNumber(const char* method, int64_t value) {
  engine::LocalText name(JavaBridge::getEnv(), method);
  // The signature takes a Java long, and arguments passed through an ellipsis are not converted to
  // fit it, hence the cast to jlong.
  ASSERT_TRUE(JavaBridge::callStaticVoid(kDevices, "answerNumber", "(Ljava/lang/String;J)V",
                                         name.get(), static_cast<jlong>(value)));
}

void throwFrom(const char* method) {
  engine::LocalText name(JavaBridge::getEnv(), method);
  ASSERT_TRUE(JavaBridge::callStaticVoid(kDevices, "throwFrom", "(Ljava/lang/String;Z)V",
                                         name.get(), JNI_TRUE));
}

// A static String method of PlatformMgr called through Java; "(null)" for
// a null result.
std::string platform(const char* method, const char* signature, const char* a = nullptr,
                     const char* b = nullptr) {
  // The first argument selects the call: null means a method without parameters, anything else
  // passes both strings. The signature given has to agree with that.
  JNIEnv* env = JavaBridge::getEnv();
  jclass cls = env->FindClass(kPlatform);
  jmethodID id = env->GetStaticMethodID(cls, method, signature);
  engine::LocalText ja(env, a), jb(env, b);
  jstring result = static_cast<jstring>(a ? env->CallStaticObjectMethod(cls, id, ja.get(), jb.get())
                                          : env->CallStaticObjectMethod(cls, id));
  // CheckJNI would stop the process at the next ordinary call made with an exception pending, so
  // an escaped exception is reported here.
  EXPECT_FALSE(env->ExceptionCheck());
  std::string out = result ? JavaBridge::toUtf8(env, result) : "(null)";
  // The test thread does not return to Java between calls, so local references would pile up
  // unless they are deleted.
  if (result) env->DeleteLocalRef(result);
  env->DeleteLocalRef(cls);
  return out;
}

class DeviceServicesTest : public jvmtest::JvmTest {
 protected:
  void SetUp() override {
    ASSERT_NE(jvmtest::vm(), nullptr);
    // Comes before the first bridge call, as the reset and the binding below both need the
    // machine.
    JavaBridge::setJavaVM(jvmtest::vm());
    ASSERT_TRUE(JavaBridge::callStaticVoid(kDevices, "reset", "()V"));
    // The natives of the game library, as its loading would bind them.
    static bool s_bound = [] {
      JNIEnv* env = JavaBridge::getEnv();
      jclass cls = env->FindClass(kPlatform);
      JNINativeMethod methods[] = {
          {const_cast<char*>("getSPID"), const_cast<char*>("()Ljava/lang/String;"),
           reinterpret_cast<void*>(Java_com_dovrant_kelmcommon_PlatformMgr_getSPID)},
          {const_cast<char*>("callLua"),
           const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;"),
           reinterpret_cast<void*>(Java_com_dovrant_kelmcommon_PlatformMgr_callLua)}};
      const bool ok = env->RegisterNatives(cls, methods, 2) == JNI_OK;
      env->DeleteLocalRef(cls);
      return ok;
    }();
    ASSERT_TRUE(s_bound);
  }
  void TearDown() override {
    // Takes the script engine away again, so that the next test starts with no scripts running.
    engine::ScriptEngineManager::removeScriptEngine();
    // One test removes the machine on purpose. It is put back here in case that test stopped
    // early.
    JavaBridge::setJavaVM(jvmtest::vm());
    jvmtest::JvmTest::TearDown();
  }
};

// Texts longer than their buffer are cut at the last whole character that leaves room for the
// terminator. In 32 bytes, 40 letters keep 31, but two-byte accents keep 30 because a 16th would
// need 32. In 64 bytes, accents keep 62 and four-byte faces keep 60, which is 15 of them.
TEST_F(DeviceServicesTest, TextsAreCutAtACharacterWithinTheirBuffers) {
  const std::string e2(40, 'x');
  std::string accents;
  for (int i = 0; i < 40; ++i) accents += "\xC3\xA9";  // é, 2 bytes
  std::string faces;
  for (int i = 0; i < 20; ++i) faces += "\xF0\x9F\x98\x80";  // U+1F600, 4 bytes
  struct Case {
    const char* method;
    const char* (*call)();
    std::string given;
    std::string shown;
  };
  const Case cases[] = {
      {"getAppName", getAppName, "Kelm", "Kelm"},
      {"getVersionName", getVersionName, "1.2.3", "1.2.3"},
      {"getVersionName", getVersionName, e2, e2.substr(0, 31)},
      {"getVersionName", getVersionName, accents, accents.substr(0, 30)},
      {"getSystemVersion", getSystemVersion, std::string(70, 'v'), std::string(63, 'v')},
      {"getDeviceModel", getDeviceModel, accents, accents.substr(0, 62)},
      {"getDeviceImei", getDeviceImei, faces, faces.substr(0, 60)},
      {"getLocalIpAddress", getLocalIpAddress, "127.0.0.1", "127.0.0.1"},
      {"getLocalMacAddress", getLocalMacAddress, "", ""},
      {"getClipboard", getClipboard, "clip \xF0\x9F\x98\x80", "clip \xF0\x9F\x98\x80"},
      {"getRegion", getRegion, "CN", "CN"},
      {"getApkFileName", getApkFileName, "/data/app/kelm.apk", "/data/app/kelm.apk"},
  };
  for (const Case& c : cases) {
    answer(c.method, c.given.c_str());
    EXPECT_EQ(std::string(c.call()), c.shown) << c.method;
  }
  // A null answer from Java becomes an empty text, so callers need no null check.
  answer("getRegion", nullptr);
  EXPECT_STREQ(getRegion(), "");
  QZLogCapture log;
  throwFrom("getClipboard");
  // The exception is turned into an empty text and a log line. It must also be cleared, or later
  // JNI calls on this thread would fail.
  EXPECT_STREQ(getClipboard(), "");
  EXPECT_TRUE(log.contains("", "getClipboard failed"));
}

// Java answers with 64 bits and the service keeps the low 32 as a signed number. 0x123456789
// becomes 0x23456789, 0xFFFFFFFF80000000 becomes INT_MIN and 0xFFFFFFFF becomes -1. A throwing
// method gives 0 or false.
TEST_F(DeviceServicesTest, NumbersKeepTheirLow32BitsSigned) {
  answerNumber("getNetWorkState", 1);
  answerNumber("getNetType", 113);
  answerNumber("getAvailMem", 0x123456789LL);
  answerNumber("getUseMem", static_cast<int64_t>(0xFFFFFFFF80000000ULL));
  EXPECT_TRUE(getNetWorkState());
  EXPECT_EQ(getNetType(), 113);
  EXPECT_EQ(getAvailMem(), 0x23456789);
  EXPECT_EQ(getUseMem(), INT_MIN);
  answerNumber("getAvailMem", 0xFFFFFFFFLL);
  EXPECT_EQ(getAvailMem(), -1);
  throwFrom("getNetType");
  throwFrom("getNetWorkState");
  throwFrom("getUseMem");
  EXPECT_EQ(getNetType(), 0);
  EXPECT_FALSE(getNetWorkState());
  EXPECT_EQ(getUseMem(), 0);
}

TEST_F(DeviceServicesTest, WithoutTheJavaMachineTextsAreEmptyAndNumbersZero) {
  answer("getAppName", "Kelm");
  answerNumber("getNetType", 5);
  EXPECT_STREQ(getAppName(), "Kelm");
  JavaBridge::setJavaVM(nullptr);
  EXPECT_STREQ(getAppName(), "");
  EXPECT_STREQ(getVersionName(), "");
  EXPECT_EQ(getNetType(), 0);
  EXPECT_FALSE(getNetWorkState());
  EXPECT_EQ(getAvailMem(), 0);
  sendMessageToJ(1, "lost", true);  // nothing to send to
  // Restored so that the handler can be asked. Its empty record shows that the message was dropped
  // and not kept for later.
  JavaBridge::setJavaVM(jvmtest::vm());
  std::string taken;
  ASSERT_TRUE(JavaBridge::callStaticString(&taken, "com/dovrant/kelmcommon/GameHandler", "take",
                                           "()Ljava/lang/String;"));
  EXPECT_EQ(taken, "");
}

// The last pair in each record counts UTF-16 units and characters. The first text has 7
// characters, and its face takes two units, so it reads 8/7. A null text arrives as an empty
// string.
TEST_F(DeviceServicesTest, MessagesArriveAsJavaStrings) {
  sendMessageToJ(7, "h\xC3\xA9llo \xF0\x9F\x98\x80", true);
  sendMessageToJ(-3, "", false);
  sendMessageToJ(0, nullptr, false);
  std::string taken;
  ASSERT_TRUE(JavaBridge::callStaticString(&taken, "com/dovrant/kelmcommon/GameHandler", "take",
                                           "()Ljava/lang/String;"));
  EXPECT_EQ(taken,
            "7|h\xC3\xA9llo \xF0\x9F\x98\x80|true|8/7\n"
            "-3||false|0/0\n"
            "0||false|0/0");
}

TEST_F(DeviceServicesTest, TheShellReachesTheScriptsOnTheirThreadOnly) {
  QZLogCapture log;
  // The engine is not set yet, so the export has to answer null and log why.
  EXPECT_EQ(platform("getSPID", "()Ljava/lang/String;"), "(null)");  // no scripts yet
  EXPECT_TRUE(log.contains("", "the scripts are not running"));

  engine::LuaEngine* lua = engine::LuaEngine::defaultEngine();
  engine::ScriptEngineManager::setScriptEngine(lua);
  ASSERT_EQ(lua->executeString("QZGlobal_spid = 'sp-01'\n"
                               "function shout(s) return s:upper() .. '!' end\n"
                               "function count(s) return #s end\n"
                               "function nothing(s) end\n"
                               "function broken(s) error('broke on ' .. s, 0) end"),
            0);
  EXPECT_EQ(platform("getSPID", "()Ljava/lang/String;"), "sp-01");
  // A number in the global is handed over as its text, and nil as a Java null.
  lua->executeString("QZGlobal_spid = 1234");
  EXPECT_EQ(platform("getSPID", "()Ljava/lang/String;"), "1234");
  lua->executeString("QZGlobal_spid = nil");
  EXPECT_EQ(platform("getSPID", "()Ljava/lang/String;"), "(null)");

  const char* kCall = "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;";
  // Reached while a member a script called still has its frame (the shell
  // answering a call into Java): the frame stays as it was.
  lua_State* L = lua->getLuaStack()->getLuaState();
  // Leaves a value on the stack to stand for a call in progress. The exports must work above it
  // and put the top back to 1, or they would damage the caller's arguments.
  lua_pushstring(L, "a member's own");
  EXPECT_EQ(platform("getSPID", "()Ljava/lang/String;"), "(null)");
  EXPECT_EQ(platform("callLua", kCall, "count", "abc"), "3");
  ASSERT_EQ(lua_gettop(L), 1);
  EXPECT_STREQ(lua_tostring(L, 1), "a member's own");
  // Removes that value, so the final check can expect an empty stack.
  lua_settop(L, 0);
  // upper() changes ASCII letters and leaves the bytes of the accent and the face alone, so the
  // result also shows that the text made the round trip unharmed.
  EXPECT_EQ(platform("callLua", kCall, "shout", "h\xC3\xA9 \xF0\x9F\x98\x80"),
            "H\xC3\xA9 \xF0\x9F\x98\x80!");
  EXPECT_EQ(platform("callLua", kCall, "count", "abcd"), "4");
  EXPECT_EQ(platform("callLua", kCall, "nothing", "x"), "(null)");
  // A script error comes back as the result text. The script raises it with level 0, which adds no
  // file and line, so the text can be compared exactly.
  EXPECT_EQ(platform("callLua", kCall, "broken", "purpose"), "broke on purpose");
  const std::string missing = platform("callLua", kCall, "noSuchFunction", "x");
  EXPECT_NE(missing.find("attempt to call a nil value"), std::string::npos) << missing;
  // Calls that returned nothing or failed must have cleaned up after themselves too.
  EXPECT_EQ(lua_gettop(lua->getLuaStack()->getLuaState()), 0);

  log.clear();
  // The engine is still set and the same function worked above, so null can only come from the
  // thread check. The log was cleared first, so each of the two calls accounts for one line.
  EXPECT_EQ(platform("callLuaOnOtherThread", kCall, "shout", "x"), "(null)");
  EXPECT_EQ(platform("getSPIDOnOtherThread", "()Ljava/lang/String;"), "(null)");
  EXPECT_EQ(log.count("", "not called on the scripts' thread"), 2);
}

}  // namespace
