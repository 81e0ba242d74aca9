/*
 * Calls static Java methods from native code and carries text across as UTF-16. The public calls
 * wrap their variable arguments in a lambda; callForValue adds a place for the result, and
 * callStatic looks the method up, runs the lambda, checks for a Java exception and frees the class
 * reference. setJavaVM has to come first, as getEnv gives null until then and the calls return
 * false. Exceptions are cleared along the way, so a failed call shows only in its result and the
 * log.
 */
#include "platform/jni/JavaBridge.h"

#include <pthread.h>

#include <atomic>
#include <cstdarg>

#include "platform/engine/EngineLog.h"
#include "platform/jni/JniText.h"

namespace engine {

namespace {

// Atomic because getEnv reads it from whichever thread makes a call.
std::atomic<JavaVM*> s_pVM{nullptr};
// Set only on threads that getEnv attached. Others keep a null value, for which pthread runs no
// destructor, so a thread owned by Java is not detached here.
pthread_key_t s_tAttachedKey;
pthread_once_t s_tKeyOnce = PTHREAD_ONCE_INIT;

// Runs when a thread the bridge attached ends.
void detachThread(void* pVM) {
  // JNI requires an attached native thread to detach before it exits.
  if (pVM != nullptr) static_cast<JavaVM*>(pVM)->DetachCurrentThread();
}

void makeKey() {
  pthread_key_create(&s_tAttachedKey, &detachThread);
}

// The exception's toString, or a fixed text when even that fails.
std::string describe(JNIEnv* pEnv, jthrowable jThrown) {
  std::string sText = "(no description)";
  jclass jObject = pEnv->FindClass("java/lang/Object");
  if (jObject == nullptr) {
    pEnv->ExceptionClear();
    return sText;
  }
  jmethodID jToString = pEnv->GetMethodID(jObject, "toString", "()Ljava/lang/String;");
  if (jToString != nullptr) {
    jstring jText = static_cast<jstring>(pEnv->CallObjectMethod(jThrown, jToString));
    // toString is Java code and may throw as well; that second exception is cleared and the fixed
    // text stays.
    if (pEnv->ExceptionCheck()) {
      pEnv->ExceptionClear();
    } else if (jText != nullptr) {
      sText = JavaBridge::toUtf8(pEnv, jText);
    }
    pEnv->DeleteLocalRef(jText);
  } else {
    pEnv->ExceptionClear();
  }
  pEnv->DeleteLocalRef(jObject);
  return sText;
}

// Looks the method up and runs fnCall(env, class, method); the exception
// check follows. False when any of it failed.
template <class Call>
bool callStatic(const char* szClass, const char* szMethod, const char* szSignature, Call fnCall) {
  JavaMethodInfo info;
  if (!JavaBridge::getStaticMethodInfo(info, szClass, szMethod, szSignature)) return false;
  fnCall(info.env, info.classID, info.methodID);
  // Checked straight after the call, since few JNI functions may be used while an exception is
  // pending.
  const bool bThrew = JavaBridge::checkException(info.env, szMethod);
  JavaBridge::releaseMethod(info);
  return !bThrew;
}

}  // namespace

void JavaBridge::setJavaVM(JavaVM* pVM) {
  s_pVM.store(pVM);
}

JavaVM* JavaBridge::getJavaVM() {
  return s_pVM.load();
}

JNIEnv* JavaBridge::getEnv() {
  JavaVM* pVM = s_pVM.load();
  if (pVM == nullptr) return nullptr;
  JNIEnv* pEnv = nullptr;
  // Three outcomes: already attached, not attached yet (handled below), or a version the VM
  // doesn't support.
  const jint nState = pVM->GetEnv(reinterpret_cast<void**>(&pEnv), kJniVersion);
  if (nState == JNI_OK) return pEnv;
  if (nState != JNI_EDETACHED) {
    engineLog(kLogError, "JavaBridge: no JNI environment of version 1.4 (%d)", int(nState));
    return nullptr;
  }
  if (pVM->AttachCurrentThread(reinterpret_cast<void**>(&pEnv), nullptr) != JNI_OK) {
    engineLog(kLogError, "JavaBridge: attaching the thread failed");
    return nullptr;
  }
  // The key must exist before it is set, and pthread_once makes it a single time however many
  // threads arrive together. The thread then stays attached until it ends, so its later calls
  // return at the GetEnv check.
  pthread_once(&s_tKeyOnce, &makeKey);
  pthread_setspecific(s_tAttachedKey, pVM);
  return pEnv;
}

bool JavaBridge::getStaticMethodInfo(JavaMethodInfo& info, const char* szClass,
                                     const char* szMethod, const char* szSignature) {
  // Cleared first, so after a failure info is empty and releaseMethod does nothing with it.
  info = JavaMethodInfo();
  if (szClass == nullptr || szMethod == nullptr || szSignature == nullptr) return false;
  JNIEnv* pEnv = getEnv();
  if (pEnv == nullptr) return false;
  // The name is written with slashes, as in java/lang/Object.
  jclass jClass = pEnv->FindClass(szClass);
  if (jClass == nullptr || pEnv->ExceptionCheck()) {
    pEnv->ExceptionClear();
    engineLog(kLogError, "JavaBridge: class %s not found", szClass);
    return false;
  }
  jmethodID jMethod = pEnv->GetStaticMethodID(jClass, szMethod, szSignature);
  if (jMethod == nullptr || pEnv->ExceptionCheck()) {
    pEnv->ExceptionClear();
    pEnv->DeleteLocalRef(jClass);
    engineLog(kLogError, "JavaBridge: static method %s.%s%s not found", szClass, szMethod,
              szSignature);
    return false;
  }
  info.env = pEnv;
  info.classID = jClass;
  info.methodID = jMethod;
  return true;
}

// Local references are otherwise freed only on return to Java or on detach, so a long-running
// native thread would pile them up.
void JavaBridge::releaseMethod(JavaMethodInfo& info) {
  if (info.env != nullptr && info.classID != nullptr) info.env->DeleteLocalRef(info.classID);
  info = JavaMethodInfo();
}

bool JavaBridge::checkException(JNIEnv* pEnv, const char* szWhat) {
  if (pEnv == nullptr || !pEnv->ExceptionCheck()) return false;
  jthrowable jThrown = pEnv->ExceptionOccurred();
  // Cleared before describe, whose JNI calls are not allowed with an exception pending. The local
  // reference taken above keeps the exception object usable.
  pEnv->ExceptionClear();
  const std::string sText = jThrown != nullptr ? describe(pEnv, jThrown) : "(unknown)";
  pEnv->DeleteLocalRef(jThrown);
  engineLog(kLogError, "JavaBridge: %s threw %s", szWhat != nullptr ? szWhat : "call",
            sText.c_str());
  return true;
}

// Goes through UTF-16 because GetStringUTFChars gives modified UTF-8, where a character such as
// U+1F600 becomes two three-byte sequences instead of one of four bytes.
std::string JavaBridge::toUtf8(JNIEnv* pEnv, jstring jText) {
  if (pEnv == nullptr || jText == nullptr) return std::string();
  // Counts UTF-16 units, not characters or bytes; the array need not end in a zero, so the length
  // goes along with it.
  const jsize nLen = pEnv->GetStringLength(jText);
  const jchar* pChars = pEnv->GetStringChars(jText, nullptr);
  if (pChars == nullptr) {
    pEnv->ExceptionClear();
    engineLog(kLogError, "JavaBridge: reading a text of %d units failed", int(nLen));
    return std::string();
  }
  std::string sOut =
      jnitext::utf16ToUtf8(reinterpret_cast<const char16_t*>(pChars), static_cast<size_t>(nLen));
  pEnv->ReleaseStringChars(jText, pChars);
  return sOut;
}

jstring JavaBridge::newString(JNIEnv* pEnv, const char* szUtf8) {
  // Null stays null in Java, while "" becomes an empty String. The check also keeps null out of
  // the std::string constructor, where it is undefined.
  if (szUtf8 == nullptr) return nullptr;
  return newString(pEnv, std::string(szUtf8));
}

jstring JavaBridge::newString(JNIEnv* pEnv, const std::string& sUtf8) {
  if (pEnv == nullptr) return nullptr;
  // NewStringUTF would expect modified UTF-8, hence the same detour as in toUtf8.
  const std::u16string sUnits = jnitext::utf8ToUtf16(sUtf8.data(), sUtf8.size());
  jstring jText = pEnv->NewString(reinterpret_cast<const jchar*>(sUnits.data()),
                                  static_cast<jsize>(sUnits.size()));
  if (checkException(pEnv, "NewString") || jText == nullptr) {
    engineLog(kLogError, "JavaBridge: making a text of %u units failed", unsigned(sUnits.size()));
    return nullptr;
  }
  return jText;
}

void JavaBridge::deleteLocalRef(JNIEnv* pEnv, jobject jObject) {
  if (pEnv != nullptr && jObject != nullptr) pEnv->DeleteLocalRef(jObject);
}

namespace {

// The value of one call of a static method into *pOut (when the call
// succeeded); fnCall makes the typed call with the arguments.
template <class Out, class Call>
bool callForValue(Out* pOut, const char* szClass, const char* szMethod, const char* szSignature,
                  Call fnCall) {
  Out value{};
  const bool bOk = callStatic(szClass, szMethod, szSignature,
                              [&](JNIEnv* e, jclass c, jmethodID m) { value = fnCall(e, c, m); });
  // On failure *pOut is left as it was, so a default the caller put there survives. A null pOut
  // discards the result.
  if (bOk && pOut != nullptr) *pOut = value;
  return bOk;
}

// A String result as UTF-8; a null result is the empty text.
std::string takeString(JNIEnv* pEnv, jobject jResult) {
  std::string sValue;
  // A pending exception is left in place for the check in callStatic; the text must not be read
  // before that.
  if (!pEnv->ExceptionCheck()) sValue = JavaBridge::toUtf8(pEnv, static_cast<jstring>(jResult));
  pEnv->DeleteLocalRef(jResult);
  return sValue;
}

}  // namespace

bool JavaBridge::callStaticVoid(const char* szClass, const char* szMethod, const char* szSignature,
                                ...) {
  va_list args;
  va_start(args, szSignature);
  // The lambda holds args by reference, which works because callStatic runs it at most once and
  // before va_end. JNI reads the arguments by the signature, so their types must match it: a J
  // parameter needs a 64-bit argument, not an int.
  const bool bOk =
      callStatic(szClass, szMethod, szSignature,
                 [&](JNIEnv* e, jclass c, jmethodID m) { e->CallStaticVoidMethodV(c, m, args); });
  va_end(args);
  return bOk;
}

bool JavaBridge::callStaticBoolean(bool* pOut, const char* szClass, const char* szMethod,
                                   const char* szSignature, ...) {
  va_list args;
  va_start(args, szSignature);
  const bool bOk =
      callForValue(pOut, szClass, szMethod, szSignature, [&](JNIEnv* e, jclass c, jmethodID m) {
        return e->CallStaticBooleanMethodV(c, m, args) != JNI_FALSE;
      });
  va_end(args);
  return bOk;
}

bool JavaBridge::callStaticInt(int32_t* pOut, const char* szClass, const char* szMethod,
                               const char* szSignature, ...) {
  va_list args;
  va_start(args, szSignature);
  const bool bOk =
      callForValue(pOut, szClass, szMethod, szSignature, [&](JNIEnv* e, jclass c, jmethodID m) {
        return int32_t(e->CallStaticIntMethodV(c, m, args));
      });
  va_end(args);
  return bOk;
}

bool JavaBridge::callStaticLong(int64_t* pOut, const char* szClass, const char* szMethod,
                                const char* szSignature, ...) {
  va_list args;
  va_start(args, szSignature);
  const bool bOk =
      callForValue(pOut, szClass, szMethod, szSignature, [&](JNIEnv* e, jclass c, jmethodID m) {
        return int64_t(e->CallStaticLongMethodV(c, m, args));
      });
  va_end(args);
  return bOk;
}

// A float passed through the dots arrives as a double, and JNI reads an F parameter that way, so
// callers need no cast.
bool JavaBridge::callStaticFloat(float* pOut, const char* szClass, const char* szMethod,
                                 const char* szSignature, ...) {
  va_list args;
  va_start(args, szSignature);
  const bool bOk =
      callForValue(pOut, szClass, szMethod, szSignature, [&](JNIEnv* e, jclass c, jmethodID m) {
        return float(e->CallStaticFloatMethodV(c, m, args));
      });
  va_end(args);
  return bOk;
}

// The signature must return a String, as takeString casts the object without a check. A null
// result counts as success with an empty text.
bool JavaBridge::callStaticString(std::string* pOut, const char* szClass, const char* szMethod,
                                  const char* szSignature, ...) {
  va_list args;
  va_start(args, szSignature);
  const bool bOk =
      callForValue(pOut, szClass, szMethod, szSignature, [&](JNIEnv* e, jclass c, jmethodID m) {
        return takeString(e, e->CallStaticObjectMethodV(c, m, args));
      });
  va_end(args);
  return bOk;
}

// Owns one local reference, valid only on the thread of pEnv, so it has to be destroyed there.
LocalText::LocalText(JNIEnv* pEnv, const char* szUtf8)
    : m_pEnv(pEnv), m_jText(JavaBridge::newString(pEnv, szUtf8)) {}

LocalText::LocalText(JNIEnv* pEnv, const std::string& sUtf8)
    : m_pEnv(pEnv), m_jText(JavaBridge::newString(pEnv, sUtf8)) {}

// The text is null when making it failed or the source was null; deleteLocalRef skips it then.
LocalText::~LocalText() {
  JavaBridge::deleteLocalRef(m_pEnv, m_jText);
}

}  // namespace engine
