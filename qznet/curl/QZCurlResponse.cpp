#include "qznet/curl/QZCurlResponse.h"

// The pool is built with the client's other process-wide state, in
// QZCurlClient.cpp.

QZCurlResponse::QZCurlResponse() {
  clear();
}

QZCurlResponse::~QZCurlResponse() = default;

QZCurlResponse* QZCurlResponse::allocObject() {
  return m_BuffPool.get();
}

void QZCurlResponse::release() {
  m_BuffPool.release(this);
}

void QZCurlResponse::clear() {
  m_bSucceed = false;
  // A pooled record keeps a small body's memory; a large one is given back.
  if (m_vecResponseData.capacity() > (1u << 20))
    std::vector<unsigned char>().swap(m_vecResponseData);
  m_vecResponseData.clear();
  m_strErrorBuffer.clear();
  m_pRequest = nullptr;
  m_nResponseCode = 0;
  m_nBodyLimit = UINT64_MAX;
  m_bBodyOverLimit = false;
}
