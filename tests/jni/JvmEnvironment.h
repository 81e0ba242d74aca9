#pragma once
// The Java machine of a JNI test executable: made once before the first test
// (a second JNI_CreateJavaVM in a process fails, so it is never destroyed)
// with the stand-in jar on its class path and CheckJNI on. Everything the
// machine prints goes through a vfprintf hook into a buffer: any CheckJNI
// warning or error in it fails the test of the fixture JvmTest it appeared in.
//
//   JNIEnv* env = jvmtest::env();        // the main thread's environment
//   jvmtest::takeOutput();               // what the machine printed, emptied
//
// Link with this file: libjvm and the code under test (a test of the shared
// library links only that, so there is one copy of every singleton).
#include <gtest/gtest.h>
#include <jni.h>

#include <string>

namespace jvmtest {

// Makes the machine unless it exists; false when it cannot be made.
// Environments that need it before their own set-up call it first.
bool start();
JavaVM* vm();
JNIEnv* env();
// What the machine printed since the last call; the buffer is emptied.
std::string takeOutput();
// True when the text holds a CheckJNI warning or error.
bool hasJniComplaint(const std::string& sText);

// A test that fails when the machine complained while it ran.
class JvmTest : public ::testing::Test {
 protected:
  void TearDown() override;
};

}  // namespace jvmtest
