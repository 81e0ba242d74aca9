/*
 * Keeps a pooled request's state: clear returns it to its defaults, and the setters here copy the
 * body and bound the numbers that the transfer later uses.
 */
#include "qznet/curl/QZCurlRequest.h"

#include <climits>

// The pool itself is built with the client's other process-wide state, in
// QZCurlClient.cpp.

QZCurlRequest::QZCurlRequest() : m_pFile(nullptr) {
  // m_pFile must already be null here, because clear closes a file that is not.
  clear();
}

QZCurlRequest::~QZCurlRequest() {
  if (m_pFile) {
    fclose(m_pFile);
    m_pFile = nullptr;
  }
}

QZCurlRequest* QZCurlRequest::allocObject() {
  return m_BuffPool.get();
}

void QZCurlRequest::release() {
  m_BuffPool.release(this);
}

void QZCurlRequest::clear() {
  if (m_pFile) {
    fclose(m_pFile);
    m_pFile = nullptr;
  }
  m_vecHeaders.clear();
  m_vecRequestData.clear();
  m_strUrl.clear();
  m_strTag.clear();
  m_strLocalPath.clear();
  m_pProxyInfo = nullptr;
  m_pAccountInfo = nullptr;
  m_pfnProgress = nullptr;
  m_pfnResult = nullptr;
  m_nRangeFrom = 0;
  m_nRangeTo = -1;
  m_nMaxBodySize = 0;
  m_eRequestType = HTTP_NONE;
  m_eStreamType = STREAM_MEMORY;
  m_nTimeoutConnect = 3;
  m_nTimeoutRead = 300;
  // Milliseconds, as setTimeoutForPerform stores them: 600 seconds.
  m_nTimeoutPerform = 600000;
  m_nRetryCount = 0;
  m_bResume = false;
  m_bVerbose = false;
  m_upload = UploadCursor();
}

void QZCurlRequest::setRequestData(const void* pData, size_t nLen) {
  // The old body goes first, so pData must not point into it.
  m_vecRequestData.clear();
  if (pData && nLen > 0) {
    const unsigned char* p = static_cast<const unsigned char*>(pData);
    m_vecRequestData.assign(p, p + nLen);
  }
}

const unsigned char* QZCurlRequest::getRequestData() const {
  return m_vecRequestData.empty() ? nullptr : m_vecRequestData.data();
}

void QZCurlRequest::setRangeFromValue(int64_t nFrom) {
  if (nFrom >= 0) m_nRangeFrom = nFrom;
}

void QZCurlRequest::setTimeoutForPerform(int nSeconds) {
  if (nSeconds < 0) nSeconds = 1;
  // Capped to avoid overflow: 2147483 seconds become 2147483000, while 2147484 would exceed an int
  // and give INT_MAX.
  m_nTimeoutPerform = nSeconds > INT_MAX / 1000 ? INT_MAX : nSeconds * 1000;
}
