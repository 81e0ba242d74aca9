// Brings the asset store up to date with the manifest the server publishes:
// downloads and compares the manifest, deletes assets it no longer names,
// and downloads new and changed assets (the preload folders first).
// Progress reaches the scripts as the core events 6 and 7.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/base/QZMutex.h"
#include "common/storage/DBRecords.h"
#include "platform/engine/Object.h"

class ITaskContext;

class QZUpdateManager : public engine::Object {
 public:
  enum State {
    STATE_NEW = 0,
    STATE_MANIFEST_RECEIVED = 1,
    STATE_PRELOADING = 2,
    STATE_PRELOAD_DONE = 3,
    STATE_UP_TO_DATE = 4
  };
  // Pending assets together at most this many bytes are all fetched at once.
  static const uint32_t kEagerLimit = 4 * 1024 * 1024;
  static const int kStepSize = 5;
  // The resource base URL until `initial` gives the scripts' setting.
  static const char kDefaultBaseUrl[];

  static QZUpdateManager* sharedInstance();
  ~QZUpdateManager() override;

  // Nothing happens without a base URL and a manifest name. The preload
  // text is a ";"-separated list of top folders.
  void initial(const char* baseUrl, const char* manifestName, const char* preloadFolders);
  void loadRemoteManifest();
  int updatePreloadFiles();
  int redoPreloadFiles();
  void performUpdateStep();
  bool isUpdateTarget(const char* path);
  bool notifyUpdateComplete(const char* path, const unsigned char* bytes, uint32_t length);
  void clear();

  // Completions, called by the HTTP loader (normally on its worker thread).
  void onManifestLoadComplete(engine::Object* task);
  void onHttpLoadComplete(engine::Object* task);
  void parseManifestFile(const unsigned char* bytes, uint32_t length);

  int getState() const;
  std::string getManifestVersion() const;

  // Test seam: the millisecond tick behind the download speed (null: the
  // system tick).
  typedef uint32_t (*TickFunction)();
  static void setTickFunction(TickFunction tick);

 private:
  QZUpdateManager();

  struct InFlight {
    PathHash key;  // kept beside the task: the path field may be cut
    bool counted;  // one of the outstanding downloads
  };

  void request(const DBFileInfo& info, bool counted);
  bool saveAsset(const std::string& path, const DBFileInfo& info, const DBMetaData* content);
  bool writeStorageVersion();
  void postManifestState(int state);
  void postPreloadState(const std::vector<std::string>& args);
  std::vector<std::string> failureArgs() const;  // call under the mutex

  std::vector<std::string> m_vecPreloadFolders;
  std::string m_strBaseUrl;
  std::string m_strManifestName;
  std::map<PathHash, DBFileInfo*> m_mapPending;
  std::map<PathHash, DBFileInfo*> m_mapPreload;  // refers to records of m_mapPending
  int m_nState;

  // Progress of the update, guarded by the mutex.
  uint64_t m_uTotalPendingBytes;
  int m_nOutstanding;
  int m_nPreloadCount;
  uint64_t m_uPreloadBytes;
  uint64_t m_uPreloadBytesDone;
  int m_nPreloadDone;
  uint32_t m_uLastTick;
  bool m_bFailureReported;  // the failure form of event 7 went out this round
  std::string m_strManifestVersion;
  std::map<ITaskContext*, InFlight> m_mapInFlight;
  mutable QZMutex m_mutex;
};
