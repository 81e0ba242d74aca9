// The client's one-off queries: each runs on the caller's thread on a handle
// of its own, with limits of its own, so a dead server cannot hold the
// caller for long.
#include <string>

#include "qznet/curl/QZCurlLog.h"
#include "qznet/curl/QZCurlClient.h"

namespace {

const long kConnectLimitSeconds = 15;
// Bounds the whole query, connecting included, so the caller is held for about 30 seconds at most.
const long kTransferLimitSeconds = 30;

// libcurl takes a returned count other than the one it passed as an error and ends the transfer,
// so the full size is returned.
size_t append_text(char* pBytes, size_t nSize, size_t nCount, void* pText) {
  const size_t n = nSize * nCount;
  static_cast<std::string*>(pText)->append(pBytes, n);
  return n;
}

void apply_query_limits(CURL* h) {
  // Keeps libcurl from using signals for its time-outs, which matters as these queries run on
  // arbitrary threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kConnectLimitSeconds);
  curl_easy_setopt(h, CURLOPT_TIMEOUT, kTransferLimitSeconds);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  // Without this a redirect could lead to another protocol than the first address may use.
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
}

}  // namespace

// Sends a HEAD request and appends the header lines to strText, which is emptied on failure.
// Redirects are not followed and the status is not checked, so a 404 answer also gives true.
bool QZCurlClient::getHeaderInfo(const char* szUrl, std::string& strText) {
  if (!isInitialised() || !szUrl) return false;
  CURL* h = curl_easy_init();
  if (!h) return false;
  curl_easy_setopt(h, CURLOPT_URL, szUrl);
  curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &append_text);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &strText);
  apply_query_limits(h);
  CURLcode r = curl_easy_perform(h);
  curl_easy_cleanup(h);
  if (r != CURLE_OK) {
    QZ_CURL_ERROR(" ... curl cannot download header of page! %s", curl_easy_strerror(r));
    strText.clear();
    return false;
  }
  return true;
}

double QZCurlClient::getTargetSize(const char* szUrl) {
  if (!isInitialised() || !szUrl) return 0;
  CURL* h = curl_easy_init();
  if (!h) return 0;
  curl_easy_setopt(h, CURLOPT_URL, szUrl);
  curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  apply_query_limits(h);
  curl_easy_perform(h);
  curl_off_t nLength = 0;
  double dSize = 0;
  // libcurl reports -1 when the length is unknown, so the result can be -1 as well as 0.
  CURLcode r = curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &nLength);
  if (r != CURLE_OK) {
    QZ_CURL_ERROR(" ... curl_easy_getinfo() failed: %s\n", curl_easy_strerror(r));
  } else {
    dSize = static_cast<double>(nLength);
  }
  curl_easy_cleanup(h);
  return dSize;
}

std::string QZCurlClient::versionInfo() {
  return curl_version();
}
