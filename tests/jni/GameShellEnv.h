#pragma once
// The game as the Java shell runs it, in a real Java machine: the stand-in
// shell (tests/support/java/.../Shell.java) loads libqzgame.so from its full
// path with System.load (the very file this executable links, so JNI_OnLoad
// runs in the copy the tests inspect), then makes the surface twice at
// 1280 x 720 as the renderer would after a pause. The game starts from the
// application tests' package (tests/app/AppPackage.h) with a temporary
// writable folder.
//
//   gameshell::shell("frames", "(I)V", jint(3));   // a static Shell method
//   apptest::takeSeen();                           // the scripts' record
//
// Executables of this kind link libqzgame.so and libjvm only, never the
// static libraries; test support they need is compiled in as sources.
#include <jni.h>

#include <string>

namespace engine {
class Application;
}
class QZCoreApp;

namespace gameshell {

// Calls a static method of com.dovrant.kelmcommon.Shell (void result);
// false when it is missing or threw.
bool shell(const char* szMethod, const char* szSignature, ...);
// Shell.files: the package file and writable folder handed to the engine;
// false when the engine refused them.
bool files(const std::string& sPackage, const std::string& sWritable);
// What the two surfaces made: the delegate and the application after the
// first, and whether the second made another or logged a second one.
struct Start {
  engine::Application* pDelegate = nullptr;
  QZCoreApp* pApp = nullptr;
  bool bSecondApplicationLogged = false;
};
const Start& start();
std::string writable();

}  // namespace gameshell
