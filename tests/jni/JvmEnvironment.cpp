/*
 * Runs one Java machine for the whole test process and collects what it prints. A static
 * initialiser registers a googletest environment, whose SetUp calls start() before the first test.
 * The hook recordOutput appends to a buffer shared under a lock, and TearDown of JvmTest empties
 * that buffer and searches it for complaints.
 */
#include "tests/jni/JvmEnvironment.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

namespace jvmtest {

namespace {

JavaVM* s_pVM = nullptr;
JNIEnv* s_pEnv = nullptr;
std::mutex s_tLock;
std::string s_sOutput;

jint JNICALL recordOutput(FILE* pStream, const char* szFormat, va_list args) {
  char aLine[4096];
  va_list copy;
  va_copy(copy, args);
  // Output beyond 4,095 characters is cut, but n is still the full length.
  const int n = vsnprintf(aLine, sizeof(aLine), szFormat, copy);
  va_end(copy);
  {
    std::lock_guard<std::mutex> guard(s_tLock);
    s_sOutput.append(aLine);
  }
  fputs(aLine, pStream != nullptr ? pStream : stderr);
  return n;
}

bool createMachine() {
  // Static, because the option only points into this string.
  static std::string sClassPath = std::string("-Djava.class.path=") + QZ_STANDIN_JAR;
  JavaVMOption aOptions[3];
  aOptions[0].optionString = const_cast<char*>(sClassPath.c_str());
  aOptions[1].optionString = const_cast<char*>("-Xcheck:jni");
  aOptions[2].optionString = const_cast<char*>("vfprintf");
  aOptions[2].extraInfo = reinterpret_cast<void*>(&recordOutput);
  JavaVMInitArgs args;
  args.version = JNI_VERSION_1_8;
  args.nOptions = 3;
  args.options = aOptions;
  // An option the machine does not know makes its creation fail instead of being dropped silently.
  args.ignoreUnrecognized = JNI_FALSE;
  return JNI_CreateJavaVM(&s_pVM, reinterpret_cast<void**>(&s_pEnv), static_cast<void*>(&args)) ==
         JNI_OK;
}

class JvmEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(start()) << "JNI_CreateJavaVM"; }
};

const bool s_bRegistered = [] {
  ::testing::AddGlobalTestEnvironment(new JvmEnvironment);
  return true;
}();

}  // namespace

bool start() {
  // A local static is initialised once, so later calls get the first result, a failure included,
  // and never try again.
  static const bool s_bMade = createMachine();
  return s_bMade;
}

JavaVM* vm() {
  return s_pVM;
}

JNIEnv* env() {
  return s_pEnv;
}

std::string takeOutput() {
  std::lock_guard<std::mutex> guard(s_tLock);
  std::string sOut;
  sOut.swap(s_sOutput);
  return sOut;
}

void JvmTest::TearDown() {
  const std::string sOutput = takeOutput();
  EXPECT_FALSE(hasJniComplaint(sOutput)) << "CheckJNI complained:\n" << sOutput;
}

bool hasJniComplaint(const std::string& sText) {
  return sText.find("WARNING") != std::string::npos || sText.find("FATAL") != std::string::npos ||
         sText.find("JNI call made") != std::string::npos;
}

}  // namespace jvmtest
