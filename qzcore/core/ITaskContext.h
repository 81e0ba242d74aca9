#ifndef QZCORE_CORE_ITASKCONTEXT_H
#define QZCORE_CORE_ITASKCONTEXT_H

// The record of one asynchronous file or download task. The creator fills it
// and submits it to the HTTP loader or the background file worker, then drops
// its own reference (autorelease); the receiving service keeps references to
// the record, m_pTarget and m_pUserObject until the answer has been delivered.
//
// Completion: the service sets m_pData, m_nDataLen and m_btSucceed, then calls
// the script handler (when set) and m_pfnCallback on m_pTarget (when both are
// set) with the record as argument.

#include <cstdint>

#include "platform/engine/Object.h"

class ITaskContext : public engine::Object {
 public:
  static constexpr int kUrlSize = 260;   // 259 characters and the terminator
  static constexpr int kPathSize = 128;  // 127 characters and the terminator

  // Request methods of m_wRequestType.
  enum { REQUEST_GET = 0, REQUEST_POST = 1, REQUEST_PUT = 2, REQUEST_DELETE = 4 };
  // Source or target kinds of m_wLoadType.
  enum { LOAD_FILE = 0, LOAD_PACKAGE = 1, LOAD_SAVE_FILE = 2 };

  ITaskContext();
  ~ITaskContext() override;

  // A new autoreleased record with the URL (empty for null) and the script
  // handler set.
  static ITaskContext* create(const char* szUrl, int nScriptHandler);
  // A new autoreleased record with URL, path (each empty for null), load
  // type, script handler, target and user object set. Neither object is
  // retained here (submission does); m_pfnCallback is left for native users.
  static ITaskContext* create(const char* szUrl, const char* szPath, int nLoadType,
                              int nScriptHandler, engine::Object* pTarget,
                              engine::Object* pUserObject);

  // Copy a text into the fixed fields, cut to fit; null gives the empty text.
  void setUrl(const char* szUrl);
  void setPath(const char* szPath);

  // Who delivers a task's answer.
  enum Deliverer { ON_MAIN_THREAD, ON_WORKER_THREAD };

  // The end of a delivery: calls m_pfnCallback on m_pTarget (when both are
  // set) with the record, then gives up the references to m_pTarget and
  // m_pUserObject taken at submission. A worker thread hands them to the
  // main thread (releaseOnMainThread): the owner may have let go of a target
  // or user object meanwhile, and its last release frees frame caches and GL
  // textures, which only the main thread may touch.
  void finishDelivery(Deliverer eDeliverer);

  // Gives up one reference on the main thread: the autorelease pool, which
  // any thread may fill, drops it when the main thread drains it at the end
  // of the frame. Null is ignored.
  static void releaseOnMainThread(engine::Object* pObject);

  engine::Object* m_pTarget;
  engine::Object* m_pUserObject;
  engine::SEL_CallFuncO m_pfnCallback;  // called on m_pTarget with the record
  void* m_pData;
  int32_t m_nDataLen;
  int32_t m_nScriptHandler;  // 0: none
  uint16_t m_wRequestType;   // REQUEST_*
  int16_t m_wLoadType;       // LOAD_*
  uint8_t m_btSucceed;
  uint8_t m_btWorkerCallback;  // HTTP: deliver on the HTTP worker thread
  char m_szUrl[kUrlSize];
  char m_szPath[kPathSize];
  // HTTP, answer in memory: the most bytes expected (the length the asset
  // is announced with); 0: the HTTP client's bound alone.
  uint64_t m_nMaxDataLen;
};

#endif
