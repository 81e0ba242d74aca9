/*
 * Makes a new asset store and fills its preload folders, reporting through the caller's callbacks.
 * The start function keeps the callbacks in one shared state, registers two event handlers,
 * recreates the store file and asks for the manifest; the handlers do the rest. The manifest
 * handler starts the download, the progress handler follows it, and both can end in becomeReady().
 */
#include "DemoAssetUpdate.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "CoreDemoApplication.h"
#include "common/storage/AssetStorage.h"
#include "common/storage/Sqlite3Storage.h"
#include "qzcore/core/qzEventDispatcher.h"
#include "qzcore/core/qzResourceManager.h"
#include "qzcore/core/qzUpdateManager.h"

namespace qzhost {

namespace {

struct UpdateState {
  std::function<void(const char*)> say;
  std::function<void()> ready;
  std::string preload;  // the preload folders, "ui;anim;map"
  bool done = false;
  int lastDone = 0;
};
UpdateState g_update;

// Reached when there is nothing to download, when the store is up to date, or when the download
// ends. The flag is set before the callback, so an event arriving during or after it cannot run it
// again.
void becomeReady() {
  if (g_update.done) return;
  g_update.done = true;
  if (g_update.ready) g_update.ready();
}

// State 1 means a manifest has arrived and 2 that nothing changed. Any other value, including the
// 0 used for an event without arguments, is logged as a failure and ready is not called.
void onManifestState(const EVENT* event, void*) {
  int state = event->m_vArgs.empty() ? 0 : atoi(event->m_vArgs[0].c_str());
  if (state == 1) {
    g_update.say(
        ("manifest received: downloading the preload folders " + g_update.preload).c_str());
    // With 0 returned no progress event is waited for, so the end is signalled here.
    if (QZUpdateManager::sharedInstance()->updatePreloadFiles() == 0) becomeReady();
  } else if (state == 2) {
    g_update.say("store up to date");
    becomeReady();
  } else {
    g_update.say("manifest failure");
  }
}

// The arguments are the files done and the total, as text; -1 for done means failure. With 23
// files, lines appear at 10, 20 and 23.
void onPreloadState(const EVENT* event, void*) {
  const std::vector<std::string>& a = event->m_vArgs;
  if (a.size() < 2) return;
  int done = atoi(a[0].c_str()), total = atoi(a[1].c_str());
  // Every tenth file and the last: the files of the preload folders, not
  // the whole manifest (the other assets are fetched when first asked for).
  if (done == g_update.lastDone) return;
  // Kept for the failure message, because lastDone is about to become -1.
  const int before = g_update.lastDone;
  g_update.lastDone = done;
  char text[160];
  if (done == -1)
    snprintf(text, sizeof(text), "update failed after %d of %d files", before, total);
  else if (done == total)
    snprintf(text, sizeof(text), "updated: %d %s of the preload folders %s in the store", total,
             total == 1 ? "file" : "files", g_update.preload.c_str());
  else if (done % 10 == 0)
    snprintf(text, sizeof(text), "update: %d of %d files", done, total);
  else
    text[0] = 0;
  if (text[0] != 0) g_update.say(text);
  // A failed update ends the wait too, so the scene is then built from whatever the store holds.
  if (total != 0 && (done == total || done == -1)) becomeReady();
}

}  // namespace

bool startDemoAssetUpdate(const CoreDemoSettings& s, const std::vector<std::string>& schemes,
                          const std::function<void(const char*)>& say,
                          const std::function<void()>& ready) {
  g_update.say = say;
  g_update.ready = ready;
  g_update.done = false;
  g_update.lastDone = 0;
  g_update.preload = s.preload;
  // For the log only: "ui;anim;map" becomes "ui, anim, map", while the update manager gets the
  // original string. The inserted text has no ';', so searching on from the same place ends.
  for (size_t at = g_update.preload.find(';'); at != std::string::npos;
       at = g_update.preload.find(';', at))
    g_update.preload.replace(at, 1, ", ");
  QZEventDispatcher& bus = QZSingleton<QZEventDispatcher>::get_instance();
  bus.registerEventHandler(uint32_t(QZ_PARSE_MANIFEST_STATE), &onManifestState, nullptr);
  bus.registerEventHandler(uint32_t(QZ_ASSET_PRELOAD_STATE), &onPreloadState, nullptr);
  QZSingleton<QZResourceManager>::get_instance().initial(s.resourceUrl.c_str());

  remove(s.storePath.c_str());
  Sqlite3Storage* store = Sqlite3Storage::shareInstance();
  store->setDefaultStorage(s.storePath.c_str());
  store->saveFileSchemes(nullptr, schemes);
  store->setStorageVersionMD5(nullptr, "00000000000000000000000000000000");
  // Written out before AssetStorage opens the same file by its path.
  store->flush();
  if (!AssetStorage::shareInstance()->initial(s.storePath.c_str())) {
    say("asset store failure");
    return false;
  }
  say(("fresh asset store " + s.storePath).c_str());
  QZUpdateManager* update = QZUpdateManager::sharedInstance();
  update->initial(s.resourceUrl.c_str(), "manifest.bin", s.preload.c_str());
  update->loadRemoteManifest();
  return true;
}

}  // namespace qzhost
