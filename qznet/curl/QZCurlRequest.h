// One HTTP transfer as the caller describes it: method, URL, where the body
// comes from or goes to, header lines, limits, retries and the resume range.
// Records are pooled: take one with allocObject, give it back with release
// (or, once sent, with QZCurlClient::cleanResult).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <curl/curl.h>

#include "common/base/QZQueuedBlocks.h"
#include "qznet/curl/QZCurlAuth.h"

class QZCurlResponse;

typedef void (*QZCurlResultCallback)(QZCurlResponse* pResponse);

class QZCurlRequest {
 public:
  enum HttpRequestType {
    HTTP_GET = 0,
    HTTP_POST = 1,
    HTTP_PUT = 2,
    HTTP_UNUSED = 3,  // never performed
    HTTP_DELETE = 4,
    HTTP_NONE = 5,  // a cleared request: never performed
  };
  enum DataStreamType {
    STREAM_MEMORY = 0,  // the body travels in memory
    STREAM_FILE = 1,    // the body travels through the file at the local path
  };

  // Where a memory upload (PUT) has got to; the body itself is never consumed,
  // so a retried upload sends it again from its first byte.
  struct UploadCursor {
    const std::vector<unsigned char>* m_pBody = nullptr;
    size_t m_nOffset = 0;
  };

  QZCurlRequest();
  virtual ~QZCurlRequest();
  QZCurlRequest(const QZCurlRequest&) = delete;
  QZCurlRequest& operator=(const QZCurlRequest&) = delete;

  static QZCurlRequest* allocObject();
  void release();
  // Closes the body file, empties every text and list, forgets pointers and
  // callbacks and restores the defaults.
  void clear();

  void setHeaders(const std::vector<std::string>& vecHeaders) { m_vecHeaders = vecHeaders; }
  const std::vector<std::string>& getHeaders() const { return m_vecHeaders; }

  void setRequestData(const void* pData, size_t nLen);
  // Address of the first body byte; null when the body is empty.
  const unsigned char* getRequestData() const;
  size_t getRequestDataSize() const { return m_vecRequestData.size(); }

  void setURL(const std::string& strUrl) { m_strUrl = strUrl; }
  const std::string& getURL() const { return m_strUrl; }
  void setTag(const std::string& strTag) { m_strTag = strTag; }
  const std::string& getTag() const { return m_strTag; }
  void setLocalPath(const std::string& strPath) { m_strLocalPath = strPath; }
  const std::string& getLocalPath() const { return m_strLocalPath; }

  ProxyInfo* getProxyInfo() const { return m_pProxyInfo; }
  AccountInfo* getAccountInfo() const { return m_pAccountInfo; }
  curl_xferinfo_callback getProgressCallback() const { return m_pfnProgress; }

  void setResultCallBack(QZCurlResultCallback pfn) { m_pfnResult = pfn; }
  QZCurlResultCallback getResultCallBack() const { return m_pfnResult; }

  // A negative start is ignored.
  void setRangeFromValue(int64_t nFrom);
  int64_t getRangeFrom() const { return m_nRangeFrom; }
  int64_t getRangeTo() const { return m_nRangeTo; }

  void setRequestType(HttpRequestType eType) { m_eRequestType = eType; }
  HttpRequestType getRequestType() const { return m_eRequestType; }
  void setDataStreamType(DataStreamType eType) { m_eStreamType = eType; }
  DataStreamType getDataStreamType() const { return m_eStreamType; }

  int getTimeoutForConnect() const { return m_nTimeoutConnect; }
  int getTimeoutForRead() const { return m_nTimeoutRead; }
  // Takes seconds (a negative value counts as 1) and keeps milliseconds.
  void setTimeoutForPerform(int nSeconds);
  int getTimeoutForPerform() const { return m_nTimeoutPerform; }

  // A negative count is stored as 0.
  void setRetryCount(int nCount) { m_nRetryCount = nCount < 0 ? 0 : nCount; }
  int getRetryCount() const { return m_nRetryCount; }
  // The most bytes of an answer body held in memory for this request (the
  // length the caller expects, when it knows it); 0: the client's bound
  // alone (QZCurlClient::setMemoryBodyLimit), which also caps this one.
  void setMaxBodySize(uint64_t nBytes) { m_nMaxBodySize = nBytes; }
  uint64_t getMaxBodySize() const { return m_nMaxBodySize; }
  void setResume(bool bResume) { m_bResume = bResume; }
  bool isResume() const { return m_bResume; }
  bool isVerbose() const { return m_bVerbose; }

  // The body file of the transfer (download target or upload source); the
  // transfer set-ups open it and the client closes it when the transfer ends.
  FILE* getBodyFile() const { return m_pFile; }
  void setBodyFile(FILE* pFile) { m_pFile = pFile; }
  // The upload cursor over the body, back at the body's first byte.
  UploadCursor* rewindUpload() {
    m_upload.m_pBody = &m_vecRequestData;
    m_upload.m_nOffset = 0;
    return &m_upload;
  }

  static QZQueuedBlocks<QZCurlRequest> m_BuffPool;

 private:
  FILE* m_pFile;
  std::vector<std::string> m_vecHeaders;
  std::vector<unsigned char> m_vecRequestData;
  std::string m_strUrl;
  std::string m_strTag;
  std::string m_strLocalPath;
  ProxyInfo* m_pProxyInfo;
  AccountInfo* m_pAccountInfo;
  curl_xferinfo_callback m_pfnProgress;
  QZCurlResultCallback m_pfnResult;
  int64_t m_nRangeFrom;
  int64_t m_nRangeTo;
  uint64_t m_nMaxBodySize;
  HttpRequestType m_eRequestType;
  DataStreamType m_eStreamType;
  int m_nTimeoutConnect;
  int m_nTimeoutRead;
  int m_nTimeoutPerform;
  int m_nRetryCount;
  bool m_bResume;
  bool m_bVerbose;
  UploadCursor m_upload;
};
