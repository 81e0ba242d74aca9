// Turns task records into HTTP requests, keeps each task until its answer
// arrives and delivers the answer: on the main thread by a per-frame poll
// (one response per poll), or on the HTTP worker thread when the task asks
// for it.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Object.h"

class ITaskContext;
class QZCurlResponse;

namespace engine {
class Dictionary;
}

class QZHttpLoader : public engine::Object {
 public:
  // Built on the first call with these values (seconds); later calls
  // return the same loader and ignore them.
  static QZHttpLoader* shareInstance(float interval, float delay);

  int addTask(ITaskContext* task, int timeout, int retry);
  // Returns the task key as a number (1, 2, ...), 0 for a null task.
  int submitTask(ITaskContext* task, int timeout, int retry, const std::vector<unsigned char>* body,
                 const std::vector<std::string>* headers);
  bool isIdle() const;
  // A prefix below the writable folder for answers saved to files.
  static void setHttpSavePath(const char* path);
  ITaskContext* getTaskForKey(const std::string& key);
  void skipTask(const std::string& key);

  void tickResults(float delta);
  void onLoadComplete(QZCurlResponse* response);
  // The result callback of requests whose tasks want worker-thread delivery.
  static void onWorkerLoadComplete(QZCurlResponse* response);

  ~QZHttpLoader() override;

 private:
  QZHttpLoader(float interval, float delay);
  // The file a load-type-2 answer goes to: the writable folder, the save
  // prefix and the task's relative path; empty when the path is refused.
  static std::string savePathFor(const ITaskContext* task);
  static void fill(ITaskContext* task, QZCurlResponse* response);

  int m_nTaskCounter;
  engine::Dictionary* m_taskCache;
  std::vector<QZCurlResponse*> m_vecUnsent;  // answers of tasks the client could not take
};
