#pragma once
// The game application: the one QZCoreApp of the game, made by the
// application delegate at launch and kept in g_pCoreApp.
//
// - start boots the library: the design resolution, the game's event table
//   and handlers, the animation ticker, the widget library, the default
//   text format, the search paths and writable path, the script engine with
//   the library's script modules, then "platform/preMain.lua"; from there
//   the scripts lead.
// - onServerMessage routes every server message (qzworld::routeServerMessage:
//   the world's handler by category, then the script function
//   "onServerMessage" unless a handler of category 0, 4 or 5 took it).
// - onTick adds the widget library's UI clock and the layer stack's re-sort
//   to the core's frame.
// - The storage, update and login steps the scripts start answer through
//   the script functions "showCheckUpdate" and "showUpdate"
//   (QZGameAppSteps.cpp).
//
// The second base, the engine object (QZGameAppObject), makes the
// application the target of the storage copy's member callback on the file
// worker. QZCoreApp stays the first base: the script modules reach the
// application as a QZCoreApp at its start.
#include <cstdint>
#include <string>

#include "platform/engine/Object.h"
#include "qzcore/core/qzCoreApp.h"
#include "qzcore/core/qzEventDispatcher.h"

// The game's events: a voice clip written, the storage copy's result.
enum QZGameEventID : uint32_t {
  QZ_VOICE_LOAD_COMPLETE = 201,   // clip id and duration
  QZ_STORAGE_COPIED_STATE = 202,  // 1 copied, 0 failed
};
extern EVENT_DEFINE g_GameEventTable[];
extern const int g_nGameEventTableCount;

// The script table Lang's text "gold", at most 31 bytes cut at a character.
extern char LANG_GOLD[32];
// Reads Lang.gold into LANG_GOLD; without a Lang table or a text there it
// stays as it was (logged).
void initLanguageFromLua();

// The application's engine object: the target of the storage copy's member
// callback. The callback is a member of this class, whose engine object is
// at its start, so the file worker calls it on the target it was given as
// it is (a member of the application itself would need its pointer moved
// to the application's start first).
class QZGameAppObject : public engine::Object {
 public:
  // The file worker's completion of the copy (its thread).
  void onAsyncCopyStorage(engine::Object* pTask);
};

class QZGameApp : public QZCoreApp, public QZGameAppObject {
 public:
  // Status codes of "showUpdate".
  enum UpdateCode {
    kStorageFailed = 65520,     // copying or opening the store failed
    kStorageMissing = 65521,    // no store anywhere
    kStorageNoSpace = 65522,    // no room for the copy
    kUpdateFailed = 65531,      // manifest or preload failed
    kUpdateNothing = 65532,     // up to date, or nothing to download
    kUpdateBegins = 65533,      // the store is open
    kUpdateDownloading = 65534  // the manifest differs: downloads begin
  };
  // The copy needs more than this much room, in KiB.
  static constexpr uint64_t kMinFreeKiB = 122880;

  QZGameApp();
  // An application that is not the game's: it starts no service, is never
  // g_pCoreApp and registers no handler (the scripts' own objects).
  explicit QZGameApp(QZCoreApp::NoServices tag);
  // Unregisters the event handlers.
  ~QZGameApp() override;

  static QZGameApp* sharedInstance();

  void start() override;
  // The arguments are not used: the server comes from the script globals
  // QZGlobalData_ServerIp (text) and QZGlobalData_ServerPort (1 to 65535);
  // false with a log line without them.
  bool initial(const char* szHost, uint16_t wPort) override;
  void setShowName(bool bShow) override;
  void onServerMessage(QZStreamBuffer* pMsg) override;
  void onTick() override;
  void onRender() override {}
  void onExit() override {}
  uint32_t getWorldTime() override;
  QZCoreWorld* getGameWorld() override;
  engine::Scene* getScene() override { return nullptr; }

  void registerEventHandler();
  void unregisterEventHandler();
  // The design resolution 800 s x 480 s covering the frame (policy 1).
  void InitEGLView();

  // ---- steps the scripts start (QZGameAppSteps.cpp) ----
  // Finds the store (writable folder, then the external folder) or copies
  // the packaged one on the file worker; refused while a copy runs.
  void initStorageContext();
  void doUpdate();
  std::string getStorageVersionMD5();
  // 1 when the login message was queued, 0 otherwise. The name and the
  // password are never logged.
  int sendLoginInfoMsg(const char* szName, const char* szPassword);
  // A half-size JPEG of the running scene.
  void captureScreen(const char* szPath);
  void exitGame();

  // Handlers of events 6, 7 and 202 (main thread).
  static void onParseManifestState(const EVENT* pEvent, void* pUserData);
  static void onAssetPreloadState(const EVENT* pEvent, void* pUserData);
  static void onStorageCopiedState(const EVENT* pEvent, void* pUserData);

  // ---- settings and seams ----
  // The external folder (default "/mnt/sdcard/dovrant_kelm/") and the
  // external storage root whose space decides (default "/mnt/sdcard").
  static void setExternalStorageFolder(const std::string& sFolder);
  static void setExternalStorageRoot(const std::string& sRoot);
  // The free-space query (disk_space_info unless set; null restores it).
  typedef bool (*DiskSpaceFn)(const char* szPath, uint64_t* pTotal, uint64_t* pAvailable,
                              uint64_t* pFree);
  static void setDiskSpaceFn(DiskSpaceFn pfnSpace);
  // The store's path as the last storage step chose it.
  static std::string getStoragePath();
  static bool isCopyingStorage();
  // Tests: forget the one preload retry and the chosen store.
  static void resetStepsForTest();

 private:
  std::string m_szStorageVersion;
};
