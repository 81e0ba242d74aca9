// The engine's side of the Java shell: the Java machine the shell runs in,
// the calling thread's JNI environment, static-method look-ups and calls,
// and text conversion. JNI_OnLoad hands the machine over (setJavaVM); with
// none, every call fails at once and quietly gives its default.
//
//   engine::JavaBridge::callStaticVoid("com/dovrant/kelmcommon/PlatformMgr",
//                                      "vibrate", "(I)V", jint(200));
//   std::string s;
//   engine::JavaBridge::callStaticString(&s, "com/dovrant/kelmcommon/PlatformMgr",
//                                        "getDeviceId", "()Ljava/lang/String;");
//
// Every call into Java is followed by an exception check: a pending Java
// exception is logged with the call it came from, cleared, and the call
// fails. Local references the bridge makes are deleted before it returns;
// text arguments are made with LocalText, which deletes its own.
//
// Threads: getEnv attaches a thread the first time it asks and detaches it
// when the thread ends. Library only of the JNI headers: the machine itself
// is always the one the process was given.
#pragma once

#include <jni.h>

#include <cstdint>
#include <string>

namespace engine {

// A static method found by getStaticMethodInfo: the environment it was
// found for, its class (a local reference, deleted by releaseMethod) and id.
struct JavaMethodInfo {
  JNIEnv* env = nullptr;
  jclass classID = nullptr;
  jmethodID methodID = nullptr;
};

class JavaBridge {
 public:
  // The JNI version the library asks for: 1.4.
  static constexpr jint kJniVersion = JNI_VERSION_1_4;

  static void setJavaVM(JavaVM* pVM);
  static JavaVM* getJavaVM();

  // The calling thread's environment, attaching the thread when it is not
  // yet; null without a machine or when attaching fails (logged).
  static JNIEnv* getEnv();

  // Class names with '/' separators, signatures in JNI form. False with a
  // log line when the class or method is missing (its Java exception is
  // cleared). On success the caller calls releaseMethod.
  static bool getStaticMethodInfo(JavaMethodInfo& info, const char* szClass, const char* szMethod,
                                  const char* szSignature);
  static void releaseMethod(JavaMethodInfo& info);

  // True when a Java exception is pending: logged as "<what>: <exception>"
  // and cleared.
  static bool checkException(JNIEnv* pEnv, const char* szWhat);

  // Java text to UTF-8 through its UTF-16 units (null gives "").
  static std::string toUtf8(JNIEnv* pEnv, jstring jText);
  // UTF-8 to a new local Java text through UTF-16 (invalid sequences become
  // U+FFFD, four-byte sequences stay whole); null for a null text or on
  // failure (logged).
  static jstring newString(JNIEnv* pEnv, const char* szUtf8);
  static jstring newString(JNIEnv* pEnv, const std::string& sUtf8);
  static void deleteLocalRef(JNIEnv* pEnv, jobject jObject);

  // Calls of a static method; false (and the output untouched) without a
  // machine, when the method is missing or when it threw.
  static bool callStaticVoid(const char* szClass, const char* szMethod, const char* szSignature,
                             ...);
  static bool callStaticBoolean(bool* pOut, const char* szClass, const char* szMethod,
                                const char* szSignature, ...);
  static bool callStaticInt(int32_t* pOut, const char* szClass, const char* szMethod,
                            const char* szSignature, ...);
  static bool callStaticLong(int64_t* pOut, const char* szClass, const char* szMethod,
                             const char* szSignature, ...);
  static bool callStaticFloat(float* pOut, const char* szClass, const char* szMethod,
                              const char* szSignature, ...);
  // A method returning a String; a null result gives "".
  static bool callStaticString(std::string* pOut, const char* szClass, const char* szMethod,
                               const char* szSignature, ...);
};

// A text argument for a call: a local Java text deleted when it goes.
class LocalText {
 public:
  LocalText(JNIEnv* pEnv, const char* szUtf8);
  LocalText(JNIEnv* pEnv, const std::string& sUtf8);
  ~LocalText();
  LocalText(const LocalText&) = delete;
  LocalText& operator=(const LocalText&) = delete;
  jstring get() const { return m_jText; }

 private:
  JNIEnv* m_pEnv;
  jstring m_jText;
};

}  // namespace engine
