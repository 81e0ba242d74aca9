#pragma once
// Where the package loaders find their files: the engine's file utilities
// (search paths, the application package), with the asset store asked first
// while it is active ("self://" followed by the relative name), so a stored
// asset shadows the file of the same name.
#include <string>
#include <vector>

#include "platform/engine/Object.h"

class ITaskContext;

namespace QZPackageFiles {

// The engine's full path for a relative name.
std::string fullPathForFilename(const char* relative);
bool isFileExist(const std::string& fullPath);
// The whole content: the asset store's record of `relative` while the store
// is active, else the file at `fullPath` through the file utilities. False
// when neither has it.
bool getFileData(const char* relative, const std::string& fullPath,
                 std::vector<unsigned char>& out);

// True while the asset store exists and is active.
bool storeActive();
// False while the store is active and the update manager still has a newer
// version of `relative` to fetch; true otherwise.
bool isCurrentVersion(const char* relative);
// Where `relative` can be read from: fills `fullPath` and `onDisk` (a file
// there); false when there is no file and no active store holding it.
bool locate(const char* relative, std::string& fullPath, bool& onDisk);
// Hands the reading of the file at `fullPath` to the file worker, which
// calls `callback` on `target` on its thread with the task (user object
// `user`, path `relative`).
void submitFileRead(engine::Object* target, engine::Object* user, const std::string& fullPath,
                    const char* relative, engine::SEL_CallFuncO callback);
// The task a loader's callback got, when it succeeded; null, after logging
// `failure`, when it did not.
ITaskContext* downloadedTask(engine::Object* object, const char* failure);
// The same for a file read by the file worker (the failure names the file).
ITaskContext* readTask(engine::Object* object);
// Queues the download of `url` on the HTTP loader; `callback` on `target`
// gets the task, on the HTTP worker thread when `onWorker`.
void submitDownload(engine::Object* target, engine::Object* user, const char* url,
                    const char* relative, bool onWorker, engine::SEL_CallFuncO callback);

}  // namespace QZPackageFiles
