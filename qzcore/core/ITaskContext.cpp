/*
 * Builds task records and ends their delivery. The create functions return an autoreleased record
 * that merely borrows its target and user object; finishDelivery later runs the native callback
 * and gives up the references that submission took on both objects.
 */
#include "qzcore/core/ITaskContext.h"

#include <cstring>
#include <initializer_list>

namespace {

void copyCut(char* pDst, size_t nSize, const char* szSrc) {
  if (szSrc == nullptr) {
    pDst[0] = '\0';
    return;
  }
  // Reads at most nSize - 1 characters, leaving room for the terminator: a 300-character URL is
  // cut to 259.
  size_t n = strnlen(szSrc, nSize - 1);
  memcpy(pDst, szSrc, n);
  pDst[n] = '\0';
}

}  // namespace

void ITaskContext::finishDelivery(Deliverer eDeliverer) {
  // The members are copied first because the callback receives the record and may change or
  // release it; nothing after the call touches this. Both objects are released only after the
  // callback, so the target outlives its own call.
  engine::Object* pTarget = m_pTarget;
  engine::Object* pUser = m_pUserObject;
  const engine::SEL_CallFuncO pfnCallback = m_pfnCallback;
  if (pTarget && pfnCallback) (pTarget->*pfnCallback)(this);
  for (engine::Object* pObject : {pTarget, pUser}) {
    if (!pObject) continue;
    if (eDeliverer == ON_WORKER_THREAD)
      releaseOnMainThread(pObject);
    else
      pObject->release();
  }
}

void ITaskContext::releaseOnMainThread(engine::Object* pObject) {
  if (pObject) pObject->autorelease();
}

// The zeroed fields mean REQUEST_GET, LOAD_FILE and no script handler.
ITaskContext::ITaskContext()
    : m_pTarget(nullptr),
      m_pUserObject(nullptr),
      m_pfnCallback(nullptr),
      m_pData(nullptr),
      m_nDataLen(0),
      m_nScriptHandler(0),
      m_wRequestType(0),
      m_wLoadType(0),
      m_btSucceed(0),
      m_btWorkerCallback(0),
      m_nMaxDataLen(0) {
  memset(m_szUrl, 0, sizeof(m_szUrl));
  memset(m_szPath, 0, sizeof(m_szPath));
}

// Releases neither object, since finishDelivery gives up those references.
ITaskContext::~ITaskContext() {}

void ITaskContext::setUrl(const char* szUrl) {
  copyCut(m_szUrl, sizeof(m_szUrl), szUrl);
}

void ITaskContext::setPath(const char* szPath) {
  copyCut(m_szPath, sizeof(m_szPath), szPath);
}

ITaskContext* ITaskContext::create(const char* szUrl, int nScriptHandler) {
  ITaskContext* pTask = new ITaskContext();
  pTask->setUrl(szUrl);
  pTask->m_nScriptHandler = nScriptHandler;
  pTask->autorelease();
  return pTask;
}

ITaskContext* ITaskContext::create(const char* szUrl, const char* szPath, int nLoadType,
                                   int nScriptHandler, engine::Object* pTarget,
                                   engine::Object* pUserObject) {
  ITaskContext* pTask = new ITaskContext();
  pTask->setUrl(szUrl);
  pTask->setPath(szPath);
  pTask->m_wLoadType = static_cast<int16_t>(nLoadType);
  pTask->m_nScriptHandler = nScriptHandler;
  pTask->m_pTarget = pTarget;
  pTask->m_pUserObject = pUserObject;
  pTask->autorelease();
  return pTask;
}
