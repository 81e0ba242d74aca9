/*
 * Brings stored assets in line with a remote manifest. After initial(), loadRemoteManifest fetches
 * the list, and parseManifestFile compares it with storage, fills m_mapPending and posts event 6.
 * updatePreloadFiles, redoPreloadFiles and performUpdateStep then request pending assets;
 * onHttpLoadComplete saves each one, removes it from the maps and posts event 7. Once a save
 * leaves nothing pending, the manifest's digest becomes the storage version. m_mutex guards maps,
 * counters and state, and is released around storage calls, requests and events.
 */
#include "qzcore/core/qzUpdateManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/base/QZAutoLock.h"
#include "common/storage/AssetStorage.h"
#include "qzcore/core/ITaskContext.h"
#include "qzcore/core/qzManifest.h"
#include "qzcore/core/qzAssetDeps.h"
#include "qzcore/loader/qzHttpLoader.h"

namespace {

const int kManifestTimeout = 10;
const int kRetries = 2;

// Null selects asset_tick_count.
QZUpdateManager::TickFunction g_tick = nullptr;

uint32_t now_tick() {
  return g_tick ? g_tick() : asset_tick_count();
}

std::string number(long long v) {
  char text[16];
  snprintf(text, sizeof text, "%lld", v);
  return text;
}

}  // namespace

const char QZUpdateManager::kDefaultBaseUrl[] = "http://127.0.0.1:8080/assets/";

void QZUpdateManager::setTickFunction(TickFunction tick) {
  g_tick = tick;
}

QZUpdateManager* QZUpdateManager::sharedInstance() {
  static QZUpdateManager instance;
  return &instance;
}

QZUpdateManager::QZUpdateManager()
    : m_strBaseUrl(kDefaultBaseUrl),
      m_nState(STATE_NEW),
      m_uTotalPendingBytes(0),
      m_nOutstanding(0),
      m_nPreloadCount(0),
      m_uPreloadBytes(0),
      m_uPreloadBytesDone(0),
      m_nPreloadDone(0),
      m_uLastTick(0),
      m_bFailureReported(false) {}

QZUpdateManager::~QZUpdateManager() {
  clear();
}

// A preload entry normally points to the same record as its pending entry. The first loop frees
// just the records that have left m_mapPending, so a shared one is deleted once, by the second
// loop.
void QZUpdateManager::clear() {
  QZAutoLock lock(&m_mutex);
  for (auto& entry : m_mapPreload)
    if (!m_mapPending.count(entry.first)) delete entry.second;
  for (auto& entry : m_mapPending) delete entry.second;
  m_mapPending.clear();
  m_mapPreload.clear();
}

int QZUpdateManager::getState() const {
  QZAutoLock lock(&m_mutex);
  return m_nState;
}

std::string QZUpdateManager::getManifestVersion() const {
  QZAutoLock lock(&m_mutex);
  return m_strManifestVersion;
}

void QZUpdateManager::initial(const char* baseUrl, const char* manifestName,
                              const char* preloadFolders) {
  // Without a base URL or manifest name the whole call is ignored and earlier settings stay.
  if (!baseUrl || !manifestName) return;
  QZAutoLock lock(&m_mutex);
  // At most 259 characters of each string are kept.
  m_strBaseUrl.assign(baseUrl, std::min<size_t>(std::strlen(baseUrl), 259));
  m_strManifestName.assign(manifestName, std::min<size_t>(std::strlen(manifestName), 259));
  asset_split(m_vecPreloadFolders, preloadFolders, ';');
}

// Queues one download. With counted set, the caller must already have added it to m_nOutstanding;
// onHttpLoadComplete takes it off again. Takes m_mutex itself, so it is called with the lock
// released.
void QZUpdateManager::request(const DBFileInfo& info, bool counted) {
  ITaskContext* task = new ITaskContext;
  std::string url;
  {
    QZAutoLock lock(&m_mutex);
    url = m_strBaseUrl + info.file_name;
  }
  task->setUrl(url.c_str());
  task->setPath(info.file_name.c_str());
  task->m_pTarget = this;
  task->m_pfnCallback = callfuncO_selector(QZUpdateManager::onHttpLoadComplete);
  task->m_btWorkerCallback = 1;
  // Nothing longer than the manifest announces is kept (an empty asset has
  // no bound of its own; its length is checked on arrival).
  task->m_nMaxDataLen = info.data_len;
  {
    // Entered before addTask, so the completion finds its entry however soon the answer comes.
    QZAutoLock lock(&m_mutex);
    m_mapInFlight[task] = InFlight{info.key, counted};
  }
  QZHttpLoader::shareInstance(0, 0)->addTask(task, 0, kRetries);
  task->release();  // the loader keeps it until the answer
}

void QZUpdateManager::loadRemoteManifest() {
  std::string url, name;
  {
    QZAutoLock lock(&m_mutex);
    // Without a manifest name nothing is requested and no event is posted.
    if (m_strManifestName.empty()) return;
    url = m_strBaseUrl + m_strManifestName;
    name = m_strManifestName;
  }
  ITaskContext* task = new ITaskContext;
  task->setUrl(url.c_str());
  task->setPath(name.c_str());
  task->m_pTarget = this;
  task->m_pfnCallback = callfuncO_selector(QZUpdateManager::onManifestLoadComplete);
  task->m_btWorkerCallback = 1;
  QZHttpLoader::shareInstance(0, 0)->addTask(task, kManifestTimeout, kRetries);
  task->release();
}

// Each failure posts state 0, so whoever waits for event 6 gets an answer; a usable body goes on
// to parseManifestFile, which posts the outcome.
void QZUpdateManager::onManifestLoadComplete(engine::Object* object) {
  ITaskContext* task = dynamic_cast<ITaskContext*>(object);
  if (!task) {
    asset_log_error(" ... load assets manifest file failure.");
    postManifestState(0);
    return;
  }
  // A success without a body is a failure too: there is nothing to compare.
  if (task->m_btSucceed != 1 || !task->m_pData || task->m_nDataLen <= 0) {
    asset_log_error(" ... load assets manifest file failure.");
    postManifestState(0);
    return;
  }
  {
    QZAutoLock lock(&m_mutex);
    m_nState = STATE_MANIFEST_RECEIVED;
  }
  parseManifestFile(static_cast<const unsigned char*>(task->m_pData),
                    static_cast<uint32_t>(task->m_nDataLen));
}

// Works from cheap to costly: the header's digest alone can end the job, and the body is decoded
// just when that digest differs from the stored one.
void QZUpdateManager::parseManifestFile(const unsigned char* bytes, uint32_t length) {
  if (!bytes || length == 0) return;
  std::string digest;
  if (QZManifest::readHeader(bytes, length, digest) != QZManifest::kOk) {
    asset_log_error(" ... assets manifest parse failure.");
    postManifestState(0);
    return;
  }
  {
    QZAutoLock lock(&m_mutex);
    // Kept here because writeStorageVersion stores this digest when the last pending asset is
    // done.
    m_strManifestVersion = digest;
  }
  std::string stored;
  AssetStorage::shareInstance()->getStorageVersionMD5(stored);
  // Storage already matches this manifest, so nothing is compared or deleted; state 2 says so.
  if (stored == digest) {
    postManifestState(2);
    return;
  }
  std::vector<unsigned char> body;
  if (QZManifest::decodeBody(bytes, length, body) != QZManifest::kOk) {
    asset_log_error(" ... Can't decompress manifest file.");
    postManifestState(0);
    return;
  }
  // A count or a record that does not fit the bytes fails the whole list:
  // comparing a cut list would delete every stored asset of the lost tail.
  std::vector<DBFileInfo*> records;
  if (QZManifest::readRecords(body, records) != QZManifest::kOk) {
    asset_log_error(" ... assets manifest parse failure.");
    postManifestState(0);
    return;
  }
  body.clear();
  // clear() alone would keep the capacity; this asks for the decoded text's memory back before the
  // version list is loaded.
  body.shrink_to_fit();

  std::map<PathHash, DBFileVersion*> versions;
  AssetStorage::shareInstance()->listFileVersion(versions);
  std::vector<PathHash> remove;
  QZManifest::CompareCounts counts;
  {
    QZAutoLock lock(&m_mutex);
    // Runs under the lock because it fills m_mapPending, which completions also change. The hashes
    // to delete are collected in remove and handled after the lock is released.
    counts = QZManifest::compare(records, versions, m_mapPending, remove);
    m_uTotalPendingBytes += counts.pendingBytes;
  }
  // The listed versions belong to this function and are needed no longer than the comparison.
  for (auto& v : versions) delete v.second;
  asset_log_debug(" ... Update state: need add %d, need update %d, need delete %d", counts.added,
                  counts.updated, counts.deleted);
  if (!remove.empty()) AssetStorage::shareInstance()->deleteFileBatch(remove);
  // Posted last, so a listener that calls updatePreloadFiles in response finds the pending map
  // complete.
  postManifestState(1);
}

// Starts the downloads and returns the number of preload assets, which may be less than the number
// requested. With three assets pending, one of them in a preload folder, a total within
// kEagerLimit requests three and one above it requests one; both return 1.
int QZUpdateManager::updatePreloadFiles() {
  std::vector<DBFileInfo> wanted;
  int preloadCount;
  {
    QZAutoLock lock(&m_mutex);
    if (m_mapPending.empty()) {
      m_nState = STATE_UP_TO_DATE;
      return 0;
    }
    m_nState = STATE_PRELOADING;
    m_uLastTick = now_tick();
    m_bFailureReported = false;
    const bool eager = m_uTotalPendingBytes <= kEagerLimit;
    for (auto& entry : m_mapPending) {
      const std::string folder = asset_top_folder(entry.second->file_name);
      const bool preload = std::find(m_vecPreloadFolders.begin(), m_vecPreloadFolders.end(),
                                     folder) != m_vecPreloadFolders.end();
      if (preload) {
        // Shares the pending record rather than copying it; the code that erases entries relies on
        // this when deciding who deletes it.
        m_mapPreload[entry.first] = entry.second;
        m_uPreloadBytes += entry.second->data_len;
      }
      // Copied by value, since the record may be deleted as soon as the lock is released.
      if (preload || eager) wanted.push_back(*entry.second);
    }
    // The whole batch is counted before any request goes out. Counting one by one could let an
    // early answer bring the number to 0 and report a failure while requests were still to come.
    m_nOutstanding += static_cast<int>(wanted.size());
    m_nPreloadCount = static_cast<int>(m_mapPreload.size());
    preloadCount = m_nPreloadCount;
  }
  for (const DBFileInfo& info : wanted) request(info, true);
  return preloadCount;
}

// Asks again for the preload assets still left, usually after a failure report, and returns how
// many. Progress counters carry on from where they were.
int QZUpdateManager::redoPreloadFiles() {
  std::vector<DBFileInfo> wanted;
  {
    QZAutoLock lock(&m_mutex);
    if (m_mapPreload.empty()) return 0;
    m_nOutstanding += static_cast<int>(m_mapPreload.size());
    m_uLastTick = now_tick();
    // Rearms the report, so a second failed round is announced too.
    m_bFailureReported = false;
    for (auto& entry : m_mapPreload) wanted.push_back(*entry.second);
  }
  for (const DBFileInfo& info : wanted) request(info, true);
  return static_cast<int>(wanted.size());
}

// Requests up to kStepSize pending assets in key order. They are uncounted, so their completions
// cannot trigger the preload failure report.
void QZUpdateManager::performUpdateStep() {
  std::vector<DBFileInfo> wanted;
  {
    QZAutoLock lock(&m_mutex);
    if (m_nState == STATE_UP_TO_DATE) return;
    for (auto& entry : m_mapPending) {
      if (wanted.size() >= static_cast<size_t>(kStepSize)) break;
      wanted.push_back(*entry.second);
    }
  }
  for (const DBFileInfo& info : wanted) request(info, false);
}

bool QZUpdateManager::isUpdateTarget(const char* path) {
  if (!path) return false;
  QZAutoLock lock(&m_mutex);
  if (m_nState == STATE_UP_TO_DATE) return false;
  return m_mapPending.count(PathHash(path)) != 0;
}

// Reads the counters without locking, so the caller must hold m_mutex. The leading -1 stands where
// a progress report has its count of finished assets.
std::vector<std::string> QZUpdateManager::failureArgs() const {
  return {"-1", number(m_nPreloadCount), number(static_cast<long long>(m_uPreloadBytesDone)),
          number(static_cast<long long>(m_uPreloadBytes)), "0"};
}

bool QZUpdateManager::saveAsset(const std::string& path, const DBFileInfo& info,
                                const DBMetaData* content) {
  return AssetStorage::shareInstance()->saveFileToStorage(AssetPath("self://" + path), info,
                                                          content);
}

// Call without holding m_mutex, since getManifestVersion takes it. Storing the digest last means
// an interrupted update still has the old version on record, and the next manifest check compares
// again.
bool QZUpdateManager::writeStorageVersion() {
  const std::string version = getManifestVersion();
  const bool ok = AssetStorage::shareInstance()->setStorageVersionMD5(version);
  asset_log_info(" ... save storage version checksum: %s", version.c_str());
  QZAutoLock lock(&m_mutex);
  m_nState = STATE_UP_TO_DATE;
  return ok;
}

// Handles one answer in stages: settle the in-flight entry, copy the pending record, save outside
// the lock, update both maps, then decide on state and events. The lock is released between
// stages, so each one looks its entries up afresh.
void QZUpdateManager::onHttpLoadComplete(engine::Object* object) {
  ITaskContext* task = dynamic_cast<ITaskContext*>(object);
  if (!task) {
    asset_log_error(" ... QZUpdateManager:onHttpLoadComplete return object is null.");
    return;
  }
  PathHash key;
  bool counted = false;
  double elapsed;
  {
    QZAutoLock lock(&m_mutex);
    auto found = m_mapInFlight.find(task);
    if (found != m_mapInFlight.end()) {
      key = found->second.key;
      counted = found->second.counted;
      m_mapInFlight.erase(found);
    } else {
      // A task without an entry is identified by its path and stays uncounted.
      key = PathHash(task->m_szPath);
    }
    if (counted && m_nOutstanding > 0) --m_nOutstanding;
    const uint32_t now = now_tick();
    // Time since the previous completion or the start of the batch, not this request's own
    // duration. The unsigned subtraction stays right when the tick counter wraps.
    elapsed = static_cast<double>(static_cast<uint32_t>(now - m_uLastTick)) / 1000.0;
    // Keeps the speed calculation from dividing by zero when two answers share a tick.
    if (elapsed < 0.001) elapsed = 0.001;
    m_uLastTick = now;
  }

  std::vector<std::string> progress;
  bool saved = false;
  DBFileInfo info;
  const uint32_t length = task->m_nDataLen > 0 ? static_cast<uint32_t>(task->m_nDataLen) : 0;
  const unsigned char* bytes = static_cast<const unsigned char*>(task->m_pData);
  bool pendingFound = false;
  {
    QZAutoLock lock(&m_mutex);
    auto found = m_mapPending.find(key);
    if (found != m_mapPending.end()) {
      // A copy, because the record may be deleted by another call while the asset is being saved.
      info = *found->second;
      pendingFound = true;
    }
  }
  const std::string path = pendingFound ? info.file_name : std::string(task->m_szPath);

  // An empty body is a download only of an asset announced with 0 bytes.
  const bool arrived =
      task->m_btSucceed == 1 && (bytes ? true : length == 0 && pendingFound && info.data_len == 0);
  bool preloadTouched = false;
  if (!arrived) {
    asset_log_error(" ... %s file load failure.", path.c_str());
  } else if (!pendingFound) {
    asset_log_error(" ... %s file find failure, may have been loaded.", path.c_str());
    // A preload asset that a loader saved meanwhile counts as done now.
    QZAutoLock lock(&m_mutex);
    auto pre = m_mapPreload.find(key);
    if (pre != m_mapPreload.end()) {
      ++m_nPreloadDone;
      m_uPreloadBytesDone += pre->second->data_len;
      // The asset has left m_mapPending, so the preload map is the one left to free the record.
      delete pre->second;
      m_mapPreload.erase(pre);
      preloadTouched = true;
      progress = {number(m_nPreloadDone), number(m_nPreloadCount),
                  number(static_cast<long long>(m_uPreloadBytesDone)),
                  number(static_cast<long long>(m_uPreloadBytes)), "0.00"};
    }
  } else if (length != info.data_len) {
    // Never store bytes other than the manifest announced: the asset stays pending.
    asset_log_error(" ... %s file save to storage failure.", path.c_str());
  } else {
    // Whole KB per second: 2048000 bytes after 0.5 seconds give 2000 / 0.5 = 4000.00, while a body
    // under 1024 bytes shows 0.00.
    const double speed = static_cast<double>(length >> 10) / elapsed;
    DBMetaData content;
    content.data = const_cast<unsigned char*>(bytes);
    content.length = length;
    if (!saveAsset(path, info, &content)) {
      asset_log_error(" ... %s file save to storage failure.", path.c_str());
    } else {
      saved = true;
      QZAutoLock lock(&m_mutex);
      // Searched again because the lock was free during the save and the entry may be gone.
      auto found = m_mapPending.find(key);
      DBFileInfo* record = found != m_mapPending.end() ? found->second : nullptr;
      if (found != m_mapPending.end()) m_mapPending.erase(found);
      auto pre = m_mapPreload.find(key);
      if (pre != m_mapPreload.end()) {
        m_mapPreload.erase(pre);
        ++m_nPreloadDone;
        m_uPreloadBytesDone += length;
        char text[16];
        snprintf(text, sizeof text, "%.2lf", speed);
        progress = {number(m_nPreloadDone), number(m_nPreloadCount),
                    number(static_cast<long long>(m_uPreloadBytesDone)),
                    number(static_cast<long long>(m_uPreloadBytes)), text};
      }
      // Freed after both maps have let go of it; deleting null is harmless if the pending entry
      // had already gone.
      delete record;
    }
  }

  bool preloadEmpty, pendingEmpty;
  bool reportFailure = false;
  std::vector<std::string> failure;
  {
    QZAutoLock lock(&m_mutex);
    preloadEmpty = m_mapPreload.empty();
    pendingEmpty = m_mapPending.empty();
    // Whatever the completion, nothing outstanding with preload assets
    // left is reported once, so the scripts never wait for ever.
    if (counted && m_nOutstanding == 0 && !preloadEmpty && !m_bFailureReported) {
      m_bFailureReported = true;
      reportFailure = true;
      failure = failureArgs();
    }
  }
  if (saved || preloadTouched) {
    if (preloadEmpty) {
      // With no preload asset left, storage is flushed before the state moves on.
      AssetStorage::shareInstance()->flush();
      QZAutoLock lock(&m_mutex);
      if (m_nState != STATE_UP_TO_DATE) m_nState = STATE_PRELOAD_DONE;
    }
    // Runs after the block above has released m_mutex, which writeStorageVersion takes itself.
    if (saved && pendingEmpty) writeStorageVersion();
  }
  // Progress goes out before a failure, so a listener sees the last count first.
  if (!progress.empty()) postPreloadState(progress);
  if (reportFailure) postPreloadState(failure);
}

// Lets other code report an asset it obtained itself, so the record is stored and the asset leaves
// the pending map. False for an asset that is not pending.
bool QZUpdateManager::notifyUpdateComplete(const char* path, const unsigned char* bytes,
                                           uint32_t length) {
  if (!path) return false;
  const PathHash key(path);
  DBFileInfo info;
  {
    QZAutoLock lock(&m_mutex);
    if (m_mapPending.empty()) return false;
    auto found = m_mapPending.find(key);
    if (found == m_mapPending.end()) return false;
    info = *found->second;
  }
  const bool withContent = bytes && length;
  // Applies just when bytes are passed; their length must match the manifest's.
  if (withContent && length != info.data_len) {
    asset_log_error(" ... %s file save to storage failure.", path);
    return false;  // stays pending
  }
  DBMetaData content;
  content.data = const_cast<unsigned char*>(bytes);
  content.length = length;
  // Without bytes only the record is saved.
  bool answer = saveAsset(path, info, withContent ? &content : nullptr);
  if (!answer) asset_log_error(" ... %s file save to storage failure.", path);
  bool pendingEmpty;
  {
    QZAutoLock lock(&m_mutex);
    auto found = m_mapPending.find(key);
    if (found != m_mapPending.end()) {
      // A preload entry still points to this record, so it is left for onHttpLoadComplete or
      // clear() to free.
      if (!m_mapPreload.count(key)) delete found->second;
      m_mapPending.erase(found);
    }
    pendingEmpty = m_mapPending.empty();
  }
  if (pendingEmpty) answer = writeStorageVersion();
  return answer;
}

// State 0 is a failure, 1 a finished comparison and 2 a storage version equal to the manifest's.
void QZUpdateManager::postManifestState(int state) {
  asset_post_event(6, state);
}

// Sends five texts: assets done, assets in total, bytes done, bytes in total and speed.
void QZUpdateManager::postPreloadState(const std::vector<std::string>& args) {
  asset_post_event(7, args);
}
