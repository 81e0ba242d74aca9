// The library's entry from Java: the load hook, which hands the Java
// machine to the engine's JNI support, and the natives of the engine's
// renderer (com.dovrant.kelmcommon.EngineRenderer), each over the plain
// engine entry of QZEngineEntry.h. The renderer calls them on its GL thread,
// setApplicationFiles (the package file and the writable folder the shell
// was given) before the first surface.
#include <jni.h>

#include <string>

#include "common/log/QZLog.h"

#include "platform/jni/JavaBridge.h"
#include "qzgame/app/QZEngineEntry.h"

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* pVM, void*) {
  engine::JavaBridge::setJavaVM(pVM);
  return engine::JavaBridge::kJniVersion;
}

JNIEXPORT jboolean JNICALL Java_com_dovrant_kelmcommon_EngineRenderer_setApplicationFiles(
    JNIEnv* pEnv, jclass, jstring jPackage, jstring jWritable) {
  std::string sError;
  if (qzgame::useApplicationFiles(engine::JavaBridge::toUtf8(pEnv, jPackage),
                                  engine::JavaBridge::toUtf8(pEnv, jWritable), sError))
    return JNI_TRUE;
  QZSingleton<QZLog>::get_instance().error(" ... setApplicationFiles: %s", sError.c_str());
  return JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_dovrant_kelmcommon_EngineRenderer_surfaceReady(JNIEnv*, jclass,
                                                                               jint nWidth,
                                                                               jint nHeight) {
  qzgame::surfaceReady(nWidth, nHeight);
}

JNIEXPORT void JNICALL Java_com_dovrant_kelmcommon_EngineRenderer_stepFrame(JNIEnv*, jclass) {
  qzgame::stepFrame();
}

JNIEXPORT void JNICALL Java_com_dovrant_kelmcommon_EngineRenderer_enterBackground(JNIEnv*, jclass) {
  qzgame::enterBackground();
}

JNIEXPORT void JNICALL Java_com_dovrant_kelmcommon_EngineRenderer_enterForeground(JNIEnv*, jclass) {
  qzgame::enterForeground();
}

}  // extern "C"
