/*
 * Carries the engine from start to running frames: useApplicationFiles installs the file access,
 * surfaceReady sizes the view and launches the delegate, and stepFrame then advances the director.
 * The file access must be in place first, because launching the game reads its assets and start
 * script through it.
 */
#include "qzgame/app/QZEngineEntry.h"

#include <vector>

#include "common/log/QZLog.h"
#include "common/utils/file_help.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/render/GLView.h"
#include "qzgame/app/QZGameDelegate.h"

namespace qzgame {

bool useApplicationFiles(const std::string& sPackage, const std::string& sWritable,
                         std::string& sError) {
  std::string sFolder = sWritable;
  if (sFolder.empty() || sFolder.back() != '/') sFolder += '/';
  // Tests the folder as given, since an empty one has already become "/" in sFolder.
  if (sWritable.empty() || !check_path(sFolder.c_str())) {
    sError = "cannot make the writable folder " + sWritable;
    return false;
  }
  engine::PackageFileUtils* pFiles = new engine::PackageFileUtils();
  if (sPackage.empty() || !pFiles->openApplicationPackage(sPackage)) {
    delete pFiles;
    sError = "cannot open the application package " + sPackage;
    return false;
  }
  pFiles->setWritablePath(sFolder);
  // The search paths come from the current shared object, so they are copied before it is
  // replaced. Replacing it is the last step, so a failure above leaves the old one in use.
  pFiles->setSearchPaths(engine::FileUtils::sharedFileUtils()->getSearchPaths());
  engine::FileUtils::setSharedFileUtils(pFiles);
  return true;
}

void surfaceReady(int nWidth, int nHeight) {
  engine::Director* pDirector = engine::Director::sharedDirector();
  // A view that exists means the game was launched before; going on would create a second
  // delegate.
  if (pDirector->getOpenGLView() != nullptr) return;
  if (!engine::GLView::sharedOpenGLView()->setFrameSize(static_cast<float>(nWidth),
                                                        static_cast<float>(nHeight))) {
    QZSingleton<QZLog>::get_instance().error(" ... surfaceReady: no GL view of %d x %d", nWidth,
                                             nHeight);
    return;
  }
  // The delegate lives as long as the process (the engine's one application).
  QZGameDelegate* pDelegate = new QZGameDelegate();
  pDelegate->run();
}

void stepFrame() {
  engine::Director* pDirector = engine::Director::sharedDirector();
  pDirector->mainLoop(static_cast<float>(pDirector->getAnimationInterval()));
}

void enterBackground() {
  if (engine::Application* pApp = engine::Application::sharedApplication())
    pApp->applicationDidEnterBackground();
}

void enterForeground() {
  if (engine::Application* pApp = engine::Application::sharedApplication())
    pApp->applicationWillEnterForeground();
}

}  // namespace qzgame
