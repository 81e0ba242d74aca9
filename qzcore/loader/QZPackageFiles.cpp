/*
 * Finds and reads package files and hands slow reads and downloads to worker queues. A loader
 * typically asks locate where an entry lies, then reads it with getFileData, queues
 * submitFileRead, or falls back to submitDownload. The queued work comes back as a task object,
 * which the loader's callback passes to readTask or downloadedTask to learn whether it succeeded.
 * The functions keep no state of their own and ask the shared store, file utilities and queues on
 * each call.
 */
#include "qzcore/loader/QZPackageFiles.h"

#include "common/log/QZLog.h"
#include "common/storage/AssetPath.h"
#include "common/storage/AssetStorage.h"
#include "platform/engine/FileUtils.h"
#include "qzcore/core/ITaskContext.h"
#include "qzcore/core/qzUpdateManager.h"
#include "qzcore/loader/qzAsyncWorker.h"
#include "qzcore/loader/qzHttpLoader.h"

std::string QZPackageFiles::fullPathForFilename(const char* relative) {
  if (relative == nullptr) return std::string();
  return engine::FileUtils::sharedFileUtils()->fullPathForFilename(relative);
}

bool QZPackageFiles::isFileExist(const std::string& fullPath) {
  return !fullPath.empty() && engine::FileUtils::sharedFileUtils()->isFileExist(fullPath);
}

bool QZPackageFiles::getFileData(const char* relative, const std::string& fullPath,
                                 std::vector<unsigned char>& out) {
  out.clear();
  AssetStorage* store = AssetStorage::shareInstance();
  // A miss in the store is not a failure: control falls through to the file at fullPath, so both
  // names must mean the same asset.
  if (relative != nullptr && store != nullptr && store->isActiving()) {
    uint32_t size = 0;
    unsigned char* data = store->readThroughStore(relative, &size);
    if (data != nullptr) {
      out.assign(data, data + size);
      // Both sources return an array that this function must free with delete[] once it is copied.
      delete[] data;
      return true;
    }
  }
  unsigned long size = 0;
  unsigned char* data =
      engine::FileUtils::sharedFileUtils()->getFileData(fullPath.c_str(), "rb", &size);
  if (data == nullptr) return false;
  out.assign(data, data + size);
  delete[] data;
  return true;
}

bool QZPackageFiles::storeActive() {
  AssetStorage* store = AssetStorage::shareInstance();
  return store != nullptr && store->isActiving();
}

bool QZPackageFiles::isCurrentVersion(const char* relative) {
  // Without an active store there is nothing to compare against, so what is on disk counts as
  // current.
  if (!storeActive()) return true;
  return !QZUpdateManager::sharedInstance()->isUpdateTarget(relative);
}

// A file gives true with onDisk set, a record in the store alone gives true with onDisk false, and
// neither gives false. The file is tested first here while getFileData asks the store first, so
// onDisk doesn't tell which copy will be read.
bool QZPackageFiles::locate(const char* relative, std::string& fullPath, bool& onDisk) {
  fullPath = fullPathForFilename(relative);
  bool active = storeActive();
  onDisk = isFileExist(fullPath);
  if (onDisk) return true;
  // With the store active the entry may live there; an entry found
  // nowhere is downloaded instead of staying empty for good.
  return active &&
         AssetStorage::shareInstance()->existFile(AssetPath(std::string("self://") + relative));
}

void QZPackageFiles::submitFileRead(engine::Object* target, engine::Object* user,
                                    const std::string& fullPath, const char* relative,
                                    engine::SEL_CallFuncO callback) {
  // The fields are all set before submit, because the worker thread may pick the task up at once.
  ITaskContext* task = new ITaskContext();
  task->m_pUserObject = user;
  task->m_pTarget = target;
  task->m_wLoadType = ITaskContext::LOAD_PACKAGE;
  task->setUrl(fullPath.c_str());
  task->setPath(relative);
  task->m_btWorkerCallback = 1;
  task->m_pfnCallback = callback;
  QZAsyncWorker::shareInstance()->submit(task);
  // Gives up the reference that came from new; the task must not be touched here after this.
  task->release();
}

void QZPackageFiles::submitDownload(engine::Object* target, engine::Object* user, const char* url,
                                    const char* relative, bool onWorker,
                                    engine::SEL_CallFuncO callback) {
  ITaskContext* task = new ITaskContext();
  task->m_pUserObject = user;
  task->m_pTarget = target;
  task->setUrl(url);
  task->setPath(relative);
  task->m_btWorkerCallback = onWorker ? 1 : 0;
  task->m_pfnCallback = callback;
  QZHttpLoader::shareInstance(0, 0)->addTask(task, 0, 2);
  task->release();
}

ITaskContext* QZPackageFiles::downloadedTask(engine::Object* object, const char* failure) {
  // The cast is unchecked, so this may be given task objects only.
  ITaskContext* task = static_cast<ITaskContext*>(object);
  if (task == nullptr) return nullptr;
  if (task->m_btSucceed != 1) {
    QZSingleton<QZLog>::get_instance().error("%s", failure);
    return nullptr;
  }
  return task;
}

ITaskContext* QZPackageFiles::readTask(engine::Object* object) {
  ITaskContext* task = static_cast<ITaskContext*>(object);
  if (task == nullptr) return nullptr;
  if (task->m_btSucceed != 1) {
    QZSingleton<QZLog>::get_instance().error(" ... %s async load failure", task->m_szUrl);
    return nullptr;
  }
  return task;
}
