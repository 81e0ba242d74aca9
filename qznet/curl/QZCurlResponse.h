// The outcome of one HTTP transfer: the request it answers, whether it
// succeeded, the HTTP status, the error text and the received body. Pooled
// like the requests; the consumer gives a finished pair back with
// QZCurlClient::cleanResult.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/base/QZQueuedBlocks.h"

class QZCurlRequest;

class QZCurlResponse {
 public:
  QZCurlResponse();
  virtual ~QZCurlResponse();
  QZCurlResponse(const QZCurlResponse&) = delete;
  QZCurlResponse& operator=(const QZCurlResponse&) = delete;

  static QZCurlResponse* allocObject();
  void release();
  void clear();

  // The received body (memory transfers); the transfer appends to it.
  std::vector<unsigned char>& getResponseData() { return m_vecResponseData; }
  // The most body bytes the transfer may append (set by the transfer's
  // set-up); an answer that would grow beyond it stops the transfer and
  // marks the response.
  void setBodyLimit(uint64_t nBytes) { m_nBodyLimit = nBytes; }
  uint64_t getBodyLimit() const { return m_nBodyLimit; }
  void setBodyOverLimit(bool bOver) { m_bBodyOverLimit = bOver; }
  bool isBodyOverLimit() const { return m_bBodyOverLimit; }

  void setErrorBuffer(const char* szText) { m_strErrorBuffer = szText ? szText : ""; }
  const std::string& getErrorBuffer() const { return m_strErrorBuffer; }
  void setCurlRequest(QZCurlRequest* pRequest) { m_pRequest = pRequest; }
  QZCurlRequest* getCurlRequest() const { return m_pRequest; }
  void setResponseCode(int nCode) { m_nResponseCode = nCode; }
  int getResponseCode() const { return m_nResponseCode; }
  void setSucceed(bool bSucceed) { m_bSucceed = bSucceed; }
  bool isSucceed() const { return m_bSucceed; }

  static QZQueuedBlocks<QZCurlResponse> m_BuffPool;

 private:
  std::vector<unsigned char> m_vecResponseData;
  std::string m_strErrorBuffer;
  QZCurlRequest* m_pRequest;
  int m_nResponseCode;
  uint64_t m_nBodyLimit;
  bool m_bBodyOverLimit;
  bool m_bSucceed;
};
