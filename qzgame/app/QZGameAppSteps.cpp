// The steps the scripts walk through before the game runs: the asset store
// (found, or copied out of the application package on the file worker),
// the manifest update, and the login message; and the screen capture and
// the end of the game.
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include "common/base/QZStreamBuffer.h"
#include "common/encrypt/md5.h"
#include "common/log/QZLog.h"
#include "common/storage/AssetStorage.h"
#include "common/utils/file_help.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scene.h"
#include "platform/render/Image.h"
#include "platform/render/RenderTexture.h"
#include "qzcore/core/ITaskContext.h"
#include "qzcore/core/qzLuaFunction.h"
#include "qzcore/core/qzUpdateManager.h"
#include "qzcore/loader/qzAsyncWorker.h"
#include "qzgame/app/QZEventArgs.h"
#include "qzgame/app/QZGameApp.h"
#include "qzgame/app/QZScriptGlobals.h"
#include "qznet/QZNetParser.h"

namespace {

// One relative path serves three lookups: it is appended to the writable folder and to the
// external folder, and it is the name looked for in the package.
const char* const kStorageFile = "platform/master.spk";
// The copy is written here beside the store and renamed once complete.
const char* const kCopySuffix = ".copying";

// Guards the three settings below it. The store's path is not under this lock; it relies on the
// copying flag instead.
std::mutex s_tSettingsLock;
// Must end with a slash, because kStorageFile is appended to it directly.
std::string s_sExternalFolder = "/mnt/sdcard/dovrant_kelm/";
std::string s_sExternalRoot = "/mnt/sdcard";
QZGameApp::DiskSpaceFn s_pfnDiskSpace = nullptr;

// Set by the storage step on the main thread; read by the copy on the
// worker, which the step refuses to overlap.
std::string s_sStoragePath;
// Raised by initStorageContext and lowered by onStorageCopiedState, not by the worker. It
// therefore stays true until the result has been handled, not merely until the file is written.
std::atomic<bool> s_bCopying{false};
// Set at the first failed preload, and reset only by resetStepsForTest, so the process gets one
// retry in all and not one for each update.
bool s_bPreloadRetried = false;

QZLog& gameLog() {
  return QZSingleton<QZLog>::get_instance();
}

std::string externalFolder() {
  // The text is returned as a copy made under the lock, so a setter on another thread cannot
  // change it while the caller uses it.
  std::lock_guard<std::mutex> guard(s_tSettingsLock);
  return s_sExternalFolder;
}

std::string externalRoot() {
  std::lock_guard<std::mutex> guard(s_tSettingsLock);
  return s_sExternalRoot;
}

bool spaceOf(const char* szPath, uint64_t* pTotal, uint64_t* pAvail, uint64_t* pFree) {
  QZGameApp::DiskSpaceFn pfn = nullptr;
  {
    std::lock_guard<std::mutex> guard(s_tSettingsLock);
    // The pointer is copied out and called after the lock is released. A query that called one of
    // the setters would otherwise block on a mutex its own thread already holds.
    pfn = s_pfnDiskSpace;
  }
  return (pfn != nullptr ? pfn : &disk_space_info)(szPath, pTotal, pAvail, pFree);
}

// Sends the form with a single status code. The same script function also gets two integers from
// doUpdate and five values from onAssetPreloadState, so the script has to tell the forms apart by
// their arguments.
void showUpdate(int nCode) {
  callGlobalLuaFunction("showUpdate", "i>", nCode);
}

void showCheckUpdate() {
  callGlobalLuaFunction("showCheckUpdate", ">");
}

// Called on the file worker. It only pushes the event, so the script functions are called later
// from the handler on the main thread.
void postCopied(int nResult) {
  QZSingleton<QZEventDispatcher>::get_instance_ptr()->pushEvent(QZ_STORAGE_COPIED_STATE, nResult);
}

// A store file copied in where none is must not meet the journals of the
// one that was there before (a run that ended with the store open leaves
// them): SQLite would replay them into the fresh copy. False (logged) when
// one cannot be removed.
bool removeStaleJournals(const std::string& sTarget) {
  for (const char* szSuffix : {"-wal", "-shm", "-journal"}) {
    const std::string sJournal = sTarget + szSuffix;
    // A journal that does not exist is the normal case and is skipped. For a store named
    // master.spk the names tried are master.spk-wal, master.spk-shm and master.spk-journal.
    if (!check_file(sJournal.c_str())) continue;
    if (std::remove(sJournal.c_str()) != 0) {
      gameLog().error(" ... cannot remove %s of an earlier storage file", sJournal.c_str());
      return false;
    }
    gameLog().info(" ... removed %s of an earlier storage file", sJournal.c_str());
  }
  return true;
}

// The storage copy's work on the worker: the packaged store into a
// temporary file beside the target (the entry's CRC checked by the export),
// renamed only when complete. False (logged) when any of it failed; nothing
// is left behind then.
bool copyStorage(const char* szPackaged, const std::string& sTarget) {
  if (!check_path(sTarget.c_str())) {
    gameLog().error(" ... Can't open file: %s .", sTarget.c_str());
    return false;
  }
  const std::string sPartial = sTarget + kCopySuffix;
  if (!engine::FileUtils::sharedFileUtils()->fileExport(szPackaged, sPartial.c_str())) {
    // A failed export may already have written part of the file, so the partial is removed here as
    // on the other failure paths.
    std::remove(sPartial.c_str());
    gameLog().error(" ... QZGameApp::fileExport failure");
    return false;
  }
  // The old journals go after the export has succeeded but before the rename, so the new store
  // never stands under its final name next to them.
  if (!removeStaleJournals(sTarget)) {
    std::remove(sPartial.c_str());
    return false;
  }
  // initStorageContext takes the mere existence of the target as proof that the store is ready, so
  // an incomplete file must never carry that name. Both names lie in the same folder, which lets
  // the rename put the finished file in place without another copy.
  if (std::rename(sPartial.c_str(), sTarget.c_str()) != 0) {
    std::remove(sPartial.c_str());
    gameLog().error(" ... QZGameApp::fileExport failure: %s not renamed", sTarget.c_str());
    return false;
  }
  return true;
}

// Removes the partial file a copy cut short (the process ended midway)
// left beside the store; no copy runs when this is called.
void removePartialCopy(const std::string& sTarget) {
  const std::string sPartial = sTarget + kCopySuffix;
  if (!check_file(sPartial.c_str())) return;
  if (std::remove(sPartial.c_str()) == 0)
    gameLog().info(" ... removed %s left by an unfinished copy", sPartial.c_str());
  else
    gameLog().error(" ... cannot remove %s left by an unfinished copy", sPartial.c_str());
}

}  // namespace

void QZGameApp::setExternalStorageFolder(const std::string& sFolder) {
  std::lock_guard<std::mutex> guard(s_tSettingsLock);
  s_sExternalFolder = sFolder;
}

void QZGameApp::setExternalStorageRoot(const std::string& sRoot) {
  std::lock_guard<std::mutex> guard(s_tSettingsLock);
  s_sExternalRoot = sRoot;
}

void QZGameApp::setDiskSpaceFn(DiskSpaceFn pfnSpace) {
  std::lock_guard<std::mutex> guard(s_tSettingsLock);
  s_pfnDiskSpace = pfnSpace;
}

std::string QZGameApp::getStoragePath() {
  return s_sStoragePath;
}

bool QZGameApp::isCopyingStorage() {
  return s_bCopying.load();
}

void QZGameApp::resetStepsForTest() {
  s_bPreloadRetried = false;
  // The path is kept while a copy runs, because the worker reads it without a lock.
  if (!s_bCopying.load()) s_sStoragePath.clear();
}

// ---- storage ----

void QZGameApp::initStorageContext() {
  // Going on during a copy would change the path the worker reads and delete the partial file it
  // is writing. The refused call reports to no script function; the copy already running brings
  // the answer.
  if (s_bCopying.load()) {
    gameLog().error(" ... initStorageContext: the storage file is being copied, call refused");
    return;
  }
  engine::FileUtils* pFiles = engine::FileUtils::sharedFileUtils();
  s_sStoragePath = pFiles->getWritablePath() + kStorageFile;
  const std::string sExternal = externalFolder() + kStorageFile;
  // Both places are cleaned, since an earlier run may have been copying into either one, depending
  // on the free space it found.
  removePartialCopy(s_sStoragePath);
  removePartialCopy(sExternal);
  // The writable folder wins when both places hold a store. The external one is used only when
  // this file is absent, and then s_sStoragePath is switched to it so that doUpdate opens the
  // right file.
  if (check_file(s_sStoragePath.c_str())) {
    gameLog().debug(" ... storage file: %s in the ready state.", s_sStoragePath.c_str());
    showCheckUpdate();
    return;
  }
  if (check_file(sExternal.c_str())) {
    s_sStoragePath = sExternal;
    gameLog().debug(" ... storage file: %s in the ready state.", s_sStoragePath.c_str());
    showCheckUpdate();
    return;
  }
  const std::string sPackaged = pFiles->fullPathForFilename(kStorageFile);
  if (!pFiles->isFileExist(sPackaged)) {
    gameLog().error(" ... can't find storage file: %s", sPackaged.c_str());
    showUpdate(kStorageMissing);
    return;
  }
  // A path of exactly kPathSize bytes is refused as well, because the terminating zero needs a
  // byte of its own.
  if (sPackaged.size() >= size_t(ITaskContext::kPathSize)) {
    gameLog().error(" ... can't copy storage file: path of %u bytes", unsigned(sPackaged.size()));
    showUpdate(kStorageFailed);
    return;
  }

  uint64_t nTotal = 0, nAvail = 0, nFree = 0;
  const std::string sWritable = pFiles->getWritablePath();
  // The limit of 122880 KiB is 120 MiB, and having exactly that much counts as too little. With
  // 100000 free here and 500000 on the external root, the copy goes to the external folder; with
  // 100000 on both, kStorageNoSpace is reported. A query that fails never blocks the copy: failing
  // here keeps the writable folder, and failing on the external root still selects the external
  // folder.
  if (spaceOf(sWritable.c_str(), &nTotal, &nAvail, &nFree) && nAvail <= kMinFreeKiB) {
    const std::string sRoot = externalRoot();
    nTotal = nAvail = nFree = 0;
    const bool bKnown = spaceOf(sRoot.c_str(), &nTotal, &nAvail, &nFree);
    if (bKnown && nAvail <= kMinFreeKiB) {
      showUpdate(kStorageNoSpace);
      gameLog().error(" ... disk_space_info: total %lld, avail %lld, free %lld",
                      static_cast<long long>(nTotal), static_cast<long long>(nAvail),
                      static_cast<long long>(nFree));
      return;
    }
    s_sStoragePath = sExternal;
  }

  ITaskContext* pTask = new ITaskContext();
  pTask->m_wLoadType = ITaskContext::LOAD_PACKAGE;
  pTask->setUrl(nullptr);
  pTask->setPath(sPackaged.c_str());
  // The cast moves the pointer to the second base, so it matches the class that the callback below
  // belongs to.
  pTask->m_pTarget = static_cast<QZGameAppObject*>(this);
  pTask->m_pfnCallback = callfuncO_selector(QZGameAppObject::onAsyncCopyStorage);
  pTask->m_btWorkerCallback = 1;
  gameLog().debug(" ... start copy storage file: %s", sPackaged.c_str());
  // Raised before the task is submitted, so the flag is already true whenever the worker runs. By
  // now s_sStoragePath is final too, and it must not change until the result event has been
  // handled.
  s_bCopying.store(true);
  QZAsyncWorker::shareInstance()->submit(pTask);
  // Gives up the reference from new, but only after the worker has been handed the task.
  pTask->autorelease();
}

// Runs on the file worker, and each path through it posts exactly one result. Without that event
// s_bCopying would stay true, and later calls of initStorageContext would all be refused.
void QZGameAppObject::onAsyncCopyStorage(engine::Object* pObject) {
  ITaskContext* pTask = dynamic_cast<ITaskContext*>(pObject);
  if (pTask == nullptr || pTask->m_btSucceed == 0) {
    gameLog().error(" ... QZGameApp::onAsyncCopyStorage failure");
    postCopied(0);
    return;
  }
  // The task carries only the source, the packaged path given to setPath. The destination comes
  // from s_sStoragePath, as initStorageContext left it.
  postCopied(copyStorage(pTask->m_szPath, s_sStoragePath) ? 1 : 0);
}

void QZGameApp::onStorageCopiedState(const EVENT* pEvent, void*) {
  // Lowered before any script function is called, so a script that answers the result by starting
  // initStorageContext again is not refused.
  s_bCopying.store(false);
  if (qzapp::eventInt(pEvent, 0) == 1) {
    gameLog().debug(" ... QZGameApp::onStorageCopiedState:success");
    showCheckUpdate();
  } else {
    gameLog().debug(" ... QZGameApp::onStorageCopiedState:failure");
    showUpdate(kStorageFailed);
  }
}

std::string QZGameApp::getStorageVersionMD5() {
  // Emptied first, so the text of an earlier call cannot be returned if the store leaves the
  // string untouched.
  m_szStorageVersion.clear();
  AssetStorage::shareInstance()->getStorageVersionMD5(m_szStorageVersion);
  return m_szStorageVersion;
}

// ---- update ----

void QZGameApp::doUpdate() {
  gameLog().debug(" ... QZGameApp::doUpdate()");
  // Opens the path chosen by initStorageContext, so that step, and any copy it started, has to be
  // finished first. The scripts get kUpdateBegins only once the store is open.
  if (!AssetStorage::shareInstance()->initial(s_sStoragePath.c_str())) {
    showUpdate(kStorageFailed);
    return;
  }
  showUpdate(kUpdateBegins);
  std::string sBase, sManifest, sPreload;
  // The results of these three reads are not looked at: the strings start empty, and the test for
  // empty ones below decides whether an update can run.
  qzapp::globalText("QZGlobal_HttpRes", sBase);
  qzapp::globalText("manifest_path", sManifest);
  qzapp::globalText("preload_schemes", sPreload);
  const bool bUpdate = qzapp::globalBool("UPDATE_SQLITE_FS");
  QZUpdateManager* pUpdate = QZUpdateManager::sharedInstance();
  pUpdate->initial(sBase.c_str(), sManifest.c_str(), sPreload.c_str());
  if (!bUpdate) {
    // The two integers stand where onAssetPreloadState puts the done and total counts, so with
    // updating switched off the scripts see 100 of 100. The manager has been initialised by then
    // in either case.
    callGlobalLuaFunction("showUpdate", "ii>", 100, 100);
    return;
  }
  if (sBase.empty() || sManifest.empty()) {
    // The manager does nothing without both: the scripts would wait forever.
    gameLog().error(" ... QZGameApp::doUpdate: no QZGlobal_HttpRes or manifest_path text");
    showUpdate(kUpdateFailed);
    return;
  }
  pUpdate->loadRemoteManifest();
}

// State 1 means the manifest differs, 2 that it is up to date, and any other value counts as a
// failure.
void QZGameApp::onParseManifestState(const EVENT* pEvent, void*) {
  switch (qzapp::eventInt(pEvent, 0)) {
    case 1:
      showUpdate(kUpdateDownloading);
      // When no file needs fetching, the scripts receive kUpdateDownloading and then
      // kUpdateNothing straight after it.
      if (QZUpdateManager::sharedInstance()->updatePreloadFiles() == 0) showUpdate(kUpdateNothing);
      break;
    case 2:
      showUpdate(kUpdateNothing);
      break;
    default:
      showUpdate(kUpdateFailed);
      break;
  }
}

// Progress such as 3 of 10 goes straight to the scripts, and 10 of 10 is logged and then passed on
// too. With -1 of 10 the first call starts the failed files again and tells the scripts nothing,
// while a second one reports kUpdateFailed. A total of 0 takes neither branch and is passed on as
// it is.
void QZGameApp::onAssetPreloadState(const EVENT* pEvent, void*) {
  const int nDone = qzapp::eventInt(pEvent, 0);
  const int nTotal = qzapp::eventInt(pEvent, 1);
  if (nTotal != 0 && nDone == nTotal) {
    gameLog().info(" ... preload  resources complete update.");
  } else if (nDone == -1 && nTotal != 0) {
    if (s_bPreloadRetried) {
      showUpdate(kUpdateFailed);
    } else {
      const int nRequests = QZUpdateManager::sharedInstance()->redoPreloadFiles();
      gameLog().info(" ... need reload file for failure, request count:%d ", nRequests);
      s_bPreloadRetried = true;
    }
    return;
  }
  // The format has to match the arguments in order: four integers, then one floating-point number,
  // which is why the last is read with eventNumber.
  callGlobalLuaFunction("showUpdate", "iiiid>", nDone, nTotal, qzapp::eventInt(pEvent, 2),
                        qzapp::eventInt(pEvent, 3), qzapp::eventNumber(pEvent, 4));
}

// ---- login ----

int QZGameApp::sendLoginInfoMsg(const char* szName, const char* szPassword) {
  const char* szLocalIP = m_pNetParser != nullptr ? m_pNetParser->getLocalIP() : nullptr;
  const std::string sLocalIP = szLocalIP != nullptr ? szLocalIP : "";
  const std::string sName = szName != nullptr ? szName : "";
  const std::string sPassword = szPassword != nullptr ? szPassword : "";
  if (m_pNetParser == nullptr) {
    gameLog().error(" ... login message not sent: no connection");
    return 0;
  }
  // Room for 32 hexadecimal digits and the closing zero. An empty password skips the hashing, so
  // an empty text is written in place of a digest.
  char aDigest[33] = {0};
  if (!sPassword.empty()) {
    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, sPassword.data(), static_cast<unsigned int>(sPassword.size()));
    MD5Final(aDigest, &context);
  }
  // Both start at 0 and the read results are not checked, so a missing global is sent as 0.
  int32_t nSpanId = 0, nServerId = 0;
  qzapp::globalInt32("QZGlobalData_ServerSpanID", nSpanId);
  qzapp::globalInt32("QZGlobalData_ServerSid", nServerId);

  QZStreamBuffer* pBody = QZStreamBuffer::alloc_buffer(0);
  if (pBody == nullptr) {
    gameLog().error(" ... login message not sent: no message buffer");
    return 0;
  }
  *pBody << static_cast<unsigned char>(255) << static_cast<unsigned char>(1);
  // writeString: the 16-bit length, the bytes and a zero byte.
  bool bWritten =
      sName.size() <= 0xFFFF && pBody->writeString(sName.c_str()) && pBody->writeString(aDigest);
  if (bWritten) {
    // The two integers are checked by size: together they must add 8 bytes. Any smaller growth
    // means they did not fit, and the message is dropped rather than sent short.
    const int nBefore = pBody->get_data_size();
    *pBody << static_cast<int>(nSpanId) << static_cast<int>(nServerId);
    bWritten = pBody->get_data_size() == nBefore + 8;
  }
  if (!bWritten) {
    pBody->release();
    gameLog().error(" ... login message not sent: the user name does not fit the message");
    return 0;
  }
  const bool bQueued = m_pNetParser->pushMsg(pBody);
  // This function's reference is given up whether or not the message was queued; the failure path
  // above releases the buffer as well.
  pBody->release();
  gameLog().info(" ... client:%s send login message.", sLocalIP.c_str());
  return bQueued ? 1 : 0;
}

// ---- screen and end ----

void QZGameApp::captureScreen(const char* szPath) {
  engine::Director* pDirector = engine::Director::sharedDirector();
  engine::Scene* pScene = pDirector->getRunningScene();
  if (szPath == nullptr || pScene == nullptr) {
    gameLog().error(" ... captureScreen: no path or no running scene");
    return;
  }
  const engine::Size visible = pDirector->getVisibleSize();
  // Half the visible size, rounded down: 1067 x 480 gives 533 x 240. A side that rounds to 0 makes
  // no texture and ends in the error below.
  const int nWidth = static_cast<int>(visible.width * 0.5f);
  const int nHeight = static_cast<int>(visible.height * 0.5f);
  engine::RenderTexture* pTexture =
      nWidth > 0 && nHeight > 0
          ? engine::RenderTexture::create(nWidth, nHeight, engine::kTexture2DPixelFormat_RGBA8888)
          : nullptr;
  if (pTexture == nullptr) {
    gameLog().error(" ... captureScreen: no render texture of %d x %d", nWidth, nHeight);
    return;
  }
  // Saved because the scene being drawn is the live one. It has to get its anchor back even when
  // the file cannot be written, so nothing between here and the end may return early.
  const engine::Point anchor = pScene->getAnchorPoint();
  pTexture->begin();
  pScene->setScale(0.5f);
  // With the anchor at the lower left corner the scene shrinks towards the origin and fills the
  // half-size texture; a centred anchor would shift the picture.
  pScene->setAnchorPoint(engine::Point(0, 0));
  pScene->visit();
  pTexture->end();
  if (!pTexture->saveToFile(szPath, engine::Image::kFmtJpg))
    gameLog().error(" ... captureScreen: %s not written", szPath);
  // The scene is taken to run at scale 1: that value is set here, not one read beforehand.
  pScene->setScale(1.0f);
  pScene->setAnchorPoint(anchor);
}

void QZGameApp::exitGame() {
  engine::Director::sharedDirector()->end();
}
