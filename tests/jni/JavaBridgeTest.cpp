// The engine's Java bridge in a real Java machine with CheckJNI: calls of
// every result kind, texts through UTF-16, exceptions logged and cleared,
// missing classes and methods, other threads, and no machine at all.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/jni/JavaBridge.h"
#include "tests/jni/JvmEnvironment.h"
#include "tests/support/LogCapture.h"

using engine::JavaBridge;

namespace {

constexpr const char* kProbe = "com/dovrant/kelmcommon/JavaBridgeProbe";

class JavaBridgeTest : public jvmtest::JvmTest {
 protected:
  // Points the bridge at the machine before a test starts, because one test here sets it to null.
  // When an ASSERT fails in SetUp, googletest skips the test body, so no test goes on without a
  // machine.
  void SetUp() override {
    ASSERT_NE(jvmtest::vm(), nullptr);
    JavaBridge::setJavaVM(jvmtest::vm());
  }
};

// Sends a text to Java and back. A call that fails leaves its output alone, so the start value
// "(failed)" tells a failure from an empty text that Java returned.
std::string echo(const std::string& sText) {
  JNIEnv* pEnv = JavaBridge::getEnv();
  engine::LocalText text(pEnv, sText);
  std::string sOut = "(failed)";
  JavaBridge::callStaticString(&sOut, kProbe, "echo", "(Ljava/lang/String;)Ljava/lang/String;",
                               text.get());
  return sOut;
}

// The expected values below fit UTF-16 units before the slash and code points after it: U+1F600 is
// a surrogate pair, hence "2/1". Unlike echo, this shows what Java itself received, so two
// conversion errors that cancel each other out cannot hide.
std::string measure(const std::string& sText) {
  engine::LocalText text(JavaBridge::getEnv(), sText);
  std::string sOut;
  JavaBridge::callStaticString(&sOut, kProbe, "measure", "(Ljava/lang/String;)Ljava/lang/String;",
                               text.get());
  return sOut;
}

}  // namespace

TEST_F(JavaBridgeTest, CallsOfEveryResultKind) {
  EXPECT_EQ(JavaBridge::getEnv(), jvmtest::env());
  // The count is compared with an earlier reading and not with a fixed number, since the class
  // keeps its state as long as the machine lives and another test here calls touch too.
  int32_t nTouches = -1;
  ASSERT_TRUE(JavaBridge::callStaticInt(&nTouches, kProbe, "touches", "()I"));
  EXPECT_TRUE(JavaBridge::callStaticVoid(kProbe, "touch", "()V"));
  int32_t nAfter = -1;
  EXPECT_TRUE(JavaBridge::callStaticInt(&nAfter, kProbe, "touches", "()I"));
  EXPECT_EQ(nAfter, nTouches + 1);

  int32_t nSum = 0;
  // The casts give the arguments the exact JNI types that the signature names.
  EXPECT_TRUE(JavaBridge::callStaticInt(&nSum, kProbe, "add", "(II)I", jint(-7), jint(50)));
  EXPECT_EQ(nSum, 43);
  int64_t nTwice = 0;
  // 2 to the power 40 does not fit in 32 bits: if the argument or the result were cut to an int,
  // it would come back as 0.
  EXPECT_TRUE(JavaBridge::callStaticLong(&nTwice, kProbe, "twice", "(J)J", jlong(1) << 40));
  EXPECT_EQ(nTwice, int64_t(1) << 41);
  float fHalf = 0;
  EXPECT_TRUE(JavaBridge::callStaticFloat(&fHalf, kProbe, "half", "(F)F", jfloat(3.0f)));
  EXPECT_FLOAT_EQ(fHalf, 1.5f);
  bool bEven = false;
  EXPECT_TRUE(JavaBridge::callStaticBoolean(&bEven, kProbe, "isEven", "(I)Z", jint(12)));
  EXPECT_TRUE(bEven);
  // A Java null counts as success and empties the output; the "x" put there first shows that it
  // was really overwritten.
  std::string sNull = "x";
  EXPECT_TRUE(JavaBridge::callStaticString(&sNull, kProbe, "nothing", "()Ljava/lang/String;"));
  EXPECT_EQ(sNull, "");
}

TEST_F(JavaBridgeTest, TextsCrossAsUtf16) {
  // Characters beyond U+FFFF stay one character (NewStringUTF would split
  // them); invalid UTF-8 arrives as U+FFFD.
  EXPECT_EQ(measure("\xF0\x9F\x98\x80"), "2/1");
  // Ten UTF-8 bytes make seven characters, all of them below U+10000, so both numbers are 7.
  EXPECT_EQ(measure("h\xC3\xA9llo \xE4\xB8\xAD"), "7/7");
  // The literal is split because a hex escape takes in all hex digits that follow, and b is one of
  // them.
  EXPECT_EQ(measure("a\xFF"
                    "b"),
            "3/3");
  EXPECT_EQ(echo("a\xFF"
                 "b"),
            "a\xEF\xBF\xBD"
            "b");
  // Covers the empty text, ASCII, a two-byte character and two four-byte ones, the last being
  // U+10FFFF, the highest code point.
  for (const std::string s : {"", "plain", "h\xC3\xA9llo", "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"})
    EXPECT_EQ(echo(s), s);
  // The explicit length 8 counts the NUL; built from the pointer alone, the string would end at
  // "nul".
  EXPECT_EQ(echo(std::string("nul\0kept", 8)), std::string("nul\0kept", 8));
  std::string sFromJava;
  EXPECT_TRUE(JavaBridge::callStaticString(&sFromJava, kProbe, "fromCodePoint",
                                           "(I)Ljava/lang/String;", jint(0x1F600)));
  EXPECT_EQ(sFromJava, "\xF0\x9F\x98\x80");
  EXPECT_EQ(JavaBridge::newString(JavaBridge::getEnv(), static_cast<const char*>(nullptr)),
            nullptr);
  // Null maps to null on the way in and to an empty text on the way out, so C++ cannot tell a null
  // Java string from an empty one.
  EXPECT_EQ(JavaBridge::toUtf8(JavaBridge::getEnv(), nullptr), "");
}

TEST_F(JavaBridgeTest, JavaExceptionIsLoggedClearedAndAFailure) {
  QZLogCapture capture;
  engine::LocalText text(JavaBridge::getEnv(), "boom here");
  int32_t nOut = 99;
  EXPECT_FALSE(
      JavaBridge::callStaticInt(&nOut, kProbe, "fail", "(Ljava/lang/String;)I", text.get()));
  // The output keeps its old value when Java throws, so a caller's default survives a failure.
  EXPECT_EQ(nOut, 99);
  EXPECT_FALSE(JavaBridge::getEnv()->ExceptionCheck());
  EXPECT_TRUE(capture.contains("engine", "fail threw java.lang.IllegalStateException: boom here"));
  // A pending exception would make further JNI calls illegal; a normal call right after the
  // failure shows that the bridge can still be used.
  int32_t nSum = 0;
  EXPECT_TRUE(JavaBridge::callStaticInt(&nSum, kProbe, "add", "(II)I", jint(1), jint(2)));
  EXPECT_EQ(nSum, 3);
}

TEST_F(JavaBridgeTest, MissingClassOrMethodIsALogLine) {
  QZLogCapture capture;
  EXPECT_FALSE(JavaBridge::callStaticVoid("com/dovrant/kelmcommon/NoSuchClass", "touch", "()V"));
  EXPECT_TRUE(capture.contains("engine", "class com/dovrant/kelmcommon/NoSuchClass not found"));
  // The method touch exists, but only as ()V. The lookup goes by name and signature together, so
  // the wrong signature alone makes it fail.
  EXPECT_FALSE(JavaBridge::callStaticVoid(kProbe, "touch", "(I)V", jint(1)));
  EXPECT_TRUE(capture.contains("engine", "static method " + std::string(kProbe) + ".touch(I)V"));
  EXPECT_FALSE(JavaBridge::callStaticVoid(kProbe, nullptr, "()V"));
  // Failed class and method lookups raise Java errors of their own; these must be cleared as well,
  // or the next JNI call would run with one pending.
  EXPECT_FALSE(JavaBridge::getEnv()->ExceptionCheck());
}

TEST_F(JavaBridgeTest, LocalReferencesDoNotPileUp) {
  // CheckJNI warns once a thread holds more local references than it asked
  // for; hundreds of calls leave none behind.
  for (int i = 0; i < 300; ++i) {
    ASSERT_EQ(echo("text " + std::to_string(i)), "text " + std::to_string(i));
    // The failing path is repeated too, as it must also release what it created before it gave up.
    // TearDown then finds any warning in the machine's output.
    JavaBridge::callStaticVoid("com/dovrant/kelmcommon/NoSuchClass", "touch", "()V");
  }
}

TEST_F(JavaBridgeTest, OtherThreadsAreAttachedAndDetached) {
  for (int nRound = 0; nRound < 3; ++nRound) {
    int32_t nSum = 0;
    bool bOwnEnv = false;
    // A new thread in each round makes the bridge attach and detach again. A JNIEnv belongs to one
    // thread, so the worker must get another pointer than the main thread's.
    std::thread worker([&] {
      JNIEnv* pEnv = JavaBridge::getEnv();
      bOwnEnv = pEnv != nullptr && pEnv != jvmtest::env();
      JavaBridge::callStaticInt(&nSum, kProbe, "add", "(II)I", jint(nRound), jint(10));
      EXPECT_EQ(echo("\xE4\xB8\xAD"), "\xE4\xB8\xAD");
    });
    // After the join the worker has ended, so the variables it filled by reference can be read
    // without a lock.
    worker.join();
    EXPECT_TRUE(bOwnEnv);
    EXPECT_EQ(nSum, nRound + 10);
  }
}

TEST_F(JavaBridgeTest, WithoutAMachineEveryCallFailsQuietly) {
  JavaBridge::setJavaVM(nullptr);
  QZLogCapture capture;
  EXPECT_EQ(JavaBridge::getEnv(), nullptr);
  int32_t n = 5;
  EXPECT_FALSE(JavaBridge::callStaticInt(&n, kProbe, "add", "(II)I", jint(1), jint(2)));
  EXPECT_EQ(n, 5);
  std::string s = "kept";
  EXPECT_FALSE(JavaBridge::callStaticString(&s, kProbe, "nothing", "()Ljava/lang/String;"));
  EXPECT_EQ(s, "kept");
  // Having no machine is treated as a normal state: the calls return false, outputs stay as they
  // were and nothing is logged.
  EXPECT_TRUE(capture.lines().empty());
  // The checks above are EXPECT and not ASSERT, so a failed one cannot return early and leave the
  // bridge without its machine.
  JavaBridge::setJavaVM(jvmtest::vm());
}

TEST_F(JavaBridgeTest, TheCheckCatchesAnUncheckedCall) {
  // The harness itself: a call left unchecked makes CheckJNI complain, and
  // that complaint reaches the buffer the fixture inspects.
  JNIEnv* pEnv = jvmtest::env();
  jclass jProbe = pEnv->FindClass(kProbe);
  ASSERT_NE(jProbe, nullptr);
  jmethodID jTouch = pEnv->GetStaticMethodID(jProbe, "touch", "()V");
  pEnv->CallStaticVoidMethod(jProbe, jTouch);
  jclass jAgain = pEnv->FindClass(kProbe);  // without ExceptionCheck first
  pEnv->ExceptionCheck();
  pEnv->DeleteLocalRef(jAgain);
  pEnv->DeleteLocalRef(jProbe);
  // Taking the output also empties the buffer. Without this, TearDown would find the complaint
  // provoked here and fail the test.
  const std::string sOutput = jvmtest::takeOutput();
  EXPECT_NE(sOutput.find("JNI call made without checking exceptions"), std::string::npos)
      << sOutput;
}
