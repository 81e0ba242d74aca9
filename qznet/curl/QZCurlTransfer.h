// What is configured on a libcurl easy handle for one HTTP transfer: the
// defaults of a handle, the reset between two transfers, the limits, the
// set-up of a handle for a request by its method, the optional proxy,
// credential, range, progress and trace steps, and the callbacks that move
// body bytes between libcurl and memory or files.
//
// Every handle made here carries its own error buffer; it is emptied before
// each transfer and read back with curl_error_text.
//
// A GET into a file writes to a temporary sibling (partPath) and only a
// finished, successful download replaces the target (finishBodyFile).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <curl/curl.h>

#include "qznet/curl/QZCurlAuth.h"

class QZCurlRequest;
class QZCurlResponse;

class QZCurlTransfer {
 public:
  // A new handle with the defaults; null when libcurl cannot make one.
  static CURL* curl_easy_init_configure();
  // Returns every option of the handle to the defaults (it keeps its
  // connections and its error buffer). A null handle is ignored.
  static void curl_easy_reset_configure(CURL* pHandle);
  // Cleans the handle up together with its error buffer.
  static void curl_easy_cleanup_configure(CURL* pHandle);
  // The handle's error text ("" when none or not made here).
  static const char* curl_error_text(CURL* pHandle);

  static bool curl_easy_timeout_configure(CURL* pHandle, uint32_t nRead, uint32_t nConnect,
                                          uint32_t nPerform);

  // Sets the handle up for the request; the header list built (or null) is
  // stored in *ppHeaders also when the set-up fails, and belongs to the caller.
  // The answer's body goes into the response (appendBodyBytes), bound by
  // memoryBodyLimit, unless a GET writes it to a file.
  static bool curl_set_task(CURL* pHandle, QZCurlRequest* pRequest, QZCurlResponse* pResponse,
                            curl_slist** ppHeaders);

  static bool curl_set_get_task(CURL* pHandle, QZCurlRequest* pRequest, void* pWriteTarget,
                                std::vector<unsigned char>* pHeaderTarget, curl_slist** ppHeaders);
  static bool curl_set_post_task(CURL* pHandle, QZCurlRequest* pRequest, void* pWriteTarget,
                                 std::vector<unsigned char>* pHeaderTarget, curl_slist** ppHeaders);
  static bool curl_set_put_task(CURL* pHandle, QZCurlRequest* pRequest, void* pWriteTarget,
                                std::vector<unsigned char>* pHeaderTarget, curl_slist** ppHeaders);
  static bool curl_set_delete_task(CURL* pHandle, QZCurlRequest* pRequest, void* pWriteTarget,
                                   std::vector<unsigned char>* pHeaderTarget,
                                   curl_slist** ppHeaders);

  static bool applyProgress(CURL* pHandle, curl_xferinfo_callback pfnProgress);
  static bool applyProxyInfo(CURL* pHandle, const ProxyInfo* pProxy);
  static bool applyAccountInfo(CURL* pHandle, const AccountInfo* pAccount);
  static bool applyRange(CURL* pHandle, int64_t nFrom, int64_t nTo);
  static bool applyVerbose(CURL* pHandle);
  // Proxy, account, range and verbose output of a get or put, as the request
  // asks for them; the first that fails ends the steps.
  static void applyOptionalSteps(CURL* pHandle, QZCurlRequest* pRequest);

  static size_t appendBytes(char* pBytes, size_t nSize, size_t nCount, void* pVector);
  // Appends to a QZCurlResponse's body within the response's body limit;
  // bytes beyond it stop the transfer (a write error) and mark the response.
  static size_t appendBodyBytes(char* pBytes, size_t nSize, size_t nCount, void* pResponse);
  static size_t writeFileBytes(char* pBytes, size_t nSize, size_t nCount, void* pFile);
  static size_t readFileBytes(char* pBuffer, size_t nSize, size_t nCount, void* pFile);
  // Reads from a QZCurlRequest::UploadCursor; the body itself is left whole.
  static size_t readBodyBytes(char* pBuffer, size_t nSize, size_t nCount, void* pCursor);
  static int logCurlDebug(CURL* pHandle, curl_infotype eKind, char* pText, size_t nLength,
                          void* pUser);

  // The bound of the request's answer body in memory: its own bound when it
  // has one, never above the client's.
  static uint64_t memoryBodyLimit(const QZCurlRequest* pRequest);
  // After a failed transfer: whether its answer went beyond the body limit
  // (announced by its length or found while it arrived). Such a response
  // gets the error text and a log line, and its partial body is dropped.
  static bool endedOverBodyLimit(QZCurlResponse* pResponse, CURLcode eResult);

  // The temporary file a GET writes before it replaces the local path.
  static std::string partPath(const std::string& strLocalPath);
  // Closes the request's body file, when open. For a GET into a file, a
  // successful transfer renames the temporary file over the target and a
  // failed one removes it; answers whether the transfer still counts as
  // succeeded (false when the file could not be completed).
  static bool finishBodyFile(QZCurlRequest* pRequest, bool bSucceeded);
};
