/*
 * Prepares a libcurl easy handle for one HTTP request at a time and moves the body bytes while the
 * transfer runs. A handle is made with its defaults, set up through curl_set_task, reset for
 * another request and finally cleaned up, and its HandleData lives through all of these. The
 * set-up leaves raw pointers to the request's body, the response or the open file in the handle,
 * so these must stay alive and in place until the transfer ends. Afterwards endedOverBodyLimit
 * turns an oversized answer into an error text, and finishBodyFile closes the file and settles a
 * download.
 */
#include "qznet/curl/QZCurlTransfer.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>

#include "qznet/curl/QZCurlClient.h"
#include "qznet/curl/QZCurlLog.h"
#include "qznet/curl/QZCurlRequest.h"
#include "qznet/curl/QZCurlResponse.h"

namespace {

// What each handle made here carries, reached through CURLOPT_PRIVATE.
struct HandleData {
  // libcurl writes into this array directly and requires room for CURL_ERROR_SIZE bytes, so the
  // struct sits on the heap and must outlive the handle.
  char m_szError[CURL_ERROR_SIZE];
};

// Gives null for a null handle and for one whose private pointer was never set, which is why the
// callers test the result before they touch the error text.
HandleData* handle_data(CURL* pHandle) {
  char* p = nullptr;
  if (!pHandle || curl_easy_getinfo(pHandle, CURLINFO_PRIVATE, &p) != CURLE_OK) return nullptr;
  return reinterpret_cast<HandleData*>(p);
}

const char kWebProtocols[] = "http,https";

// The defaults of a handle. False when libcurl refuses one of them.
bool apply_defaults(CURL* h, HandleData* pData) {
  // The results are gathered with &= and not with &&, so one refused option does not keep the
  // later ones from being set.
  bool ok = true;
  ok &= curl_easy_setopt(h, CURLOPT_PRIVATE, pData) == CURLE_OK;
  ok &= curl_easy_setopt(h, CURLOPT_ERRORBUFFER, pData->m_szError) == CURLE_OK;
  // Without this libcurl may use signals for its time-outs, which does not go well with several
  // threads.
  ok &= curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
  ok &= curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
  ok &= curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
  // This default expects a vector as its target. curl_set_task puts appendBodyBytes in its place
  // before a response becomes the write target.
  ok &= curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &QZCurlTransfer::appendBytes) == CURLE_OK;
  ok &= curl_easy_setopt(h, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_ANY)) == CURLE_OK;
  // Zero switches off the caching of resolved names, so a new connection looks its host up again.
  ok &= curl_easy_setopt(h, CURLOPT_DNS_CACHE_TIMEOUT, 0L) == CURLE_OK;
  // Matters just where the set-up turns on CURLOPT_FOLLOWLOCATION, that is for GET and DELETE: one
  // redirect is followed, and a second one ends the transfer with an error.
  ok &= curl_easy_setopt(h, CURLOPT_MAXREDIRS, 1L) == CURLE_OK;
  ok &= curl_easy_setopt(h, CURLOPT_TCP_KEEPALIVE, 1L) == CURLE_OK;
  // An HTTP client: no other scheme, neither asked for nor through a redirect.
  ok &= curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, kWebProtocols) == CURLE_OK;
  ok &= curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, kWebProtocols) == CURLE_OK;
  return ok;
}

// A clean error text and the defaults; a refused default is a fault of this
// build, logged (and caught in debug builds).
bool configure(CURL* h, HandleData* pData) {
  pData->m_szError[0] = '\0';
  if (apply_defaults(h, pData)) return true;
  assert(!"curl default option refused");
  QZ_CURL_ERROR(" ... QZCurlClient: libcurl refused a default option");
  return false;
}

bool set_ok(CURLcode c) {
  return c == CURLE_OK;
}

// The request's header lines as a list on the handle; with keep-alive the two
// keep-alive lines come first. No lines: no header option at all.
bool apply_headers(CURL* h, QZCurlRequest* pRequest, bool bKeepAlive, curl_slist** ppHeaders) {
  const std::vector<std::string>& lines = pRequest->getHeaders();
  if (lines.empty()) return true;
  curl_slist* list = nullptr;
  bool ok = true;
  auto add = [&](const char* line) {
    curl_slist* next = curl_slist_append(list, line);
    // A failed append returns null and leaves the old list intact. Keeping the old head means that
    // the lines added so far can still be freed by the owner of the list.
    if (!next)
      ok = false;
    else
      list = next;
  };
  if (bKeepAlive) {
    add("Connection: keep-alive");
    add("Keep-alive: 300");
  }
  for (const std::string& line : lines) add(line.c_str());
  *ppHeaders = list;
  // The list has been handed out before this point, so the caller can free it even if the option
  // is refused. libcurl keeps the pointer and makes no copy, so the list must not be freed before
  // the transfer is over.
  return ok && set_ok(curl_easy_setopt(h, CURLOPT_HTTPHEADER, list));
}

// What every method sets: the header lines, the URL and where the answer's
// body goes.
bool apply_request(CURL* h, QZCurlRequest* pRequest, bool bKeepAlive, void* pWriteTarget,
                   curl_slist** ppHeaders) {
  // The header lines go first, so their list has reached *ppHeaders whichever later step fails.
  // libcurl copies the URL string but keeps the write target as a bare pointer.
  return apply_headers(h, pRequest, bKeepAlive, ppHeaders) &&
         set_ok(curl_easy_setopt(h, CURLOPT_URL, pRequest->getURL().c_str())) &&
         set_ok(curl_easy_setopt(h, CURLOPT_WRITEDATA, pWriteTarget));
}

// A transfer slower than 100 bytes a second for 5 seconds is given up.
bool apply_low_speed(CURL* h) {
  return set_ok(curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 100L)) &&
         set_ok(curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 5L));
}

// The header lines of the answer are collected as raw bytes through the same callback that fills a
// vector. A null target sets nothing; curl_set_task passes null for each method.
bool apply_header_target(CURL* h, std::vector<unsigned char>* pHeaderTarget) {
  if (!pHeaderTarget) return true;
  return set_ok(curl_easy_setopt(h, CURLOPT_HEADERDATA, pHeaderTarget)) &&
         set_ok(curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &QZCurlTransfer::appendBytes));
}

// The answer's body goes to the response, within the request's bound;
// libcurl also refuses an answer whose announced length is beyond it. A GET
// into a file (whose set-up replaces the write function) is not bound.
bool apply_memory_body(CURL* h, const QZCurlRequest* pRequest, QZCurlResponse* pResponse) {
  const uint64_t nLimit = QZCurlTransfer::memoryBodyLimit(pRequest);
  pResponse->setBodyLimit(nLimit);
  // A mark left by an earlier attempt with the same response would make endedOverBodyLimit blame
  // the limit for an unrelated failure.
  pResponse->setBodyOverLimit(false);
  if (!set_ok(curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &QZCurlTransfer::appendBodyBytes)))
    return false;
  if (pRequest->getRequestType() == QZCurlRequest::HTTP_GET &&
      pRequest->getDataStreamType() == QZCurlRequest::STREAM_FILE)
    return true;
  // The option takes a signed 64-bit number. A limit of UINT64_MAX would turn into -1 in the cast,
  // so it is first cut to INT64_MAX.
  const uint64_t nMax = std::min<uint64_t>(nLimit, static_cast<uint64_t>(INT64_MAX));
  return set_ok(curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(nMax)));
}

// Opens the request's body file unless it is open already.
FILE* open_body_file(QZCurlRequest* pRequest, const std::string& strPath, const char* szMode) {
  // A file that is already open is returned as it stands: it is not opened again, and its position
  // is not moved.
  if (pRequest->getBodyFile()) return pRequest->getBodyFile();
  FILE* f = fopen(strPath.c_str(), szMode);
  if (!f) {
    QZ_CURL_ERROR(" ... QZCurlClient: cannot open body file %s", strPath.c_str());
    return nullptr;
  }
  // From here on the request holds the file, and finishBodyFile takes it back and closes it.
  pRequest->setBodyFile(f);
  return f;
}

}  // namespace

// The handle owns its HandleData through the private pointer, so it has to be freed with
// curl_easy_cleanup_configure; a plain curl_easy_cleanup would leak the struct.
CURL* QZCurlTransfer::curl_easy_init_configure() {
  CURL* h = curl_easy_init();
  if (!h) return nullptr;
  HandleData* pData = new HandleData();
  if (!configure(h, pData)) {
    // The handle goes before the data, since libcurl may still write to the error buffer while it
    // cleans up.
    curl_easy_cleanup(h);
    delete pData;
    return nullptr;
  }
  return h;
}

void QZCurlTransfer::curl_easy_reset_configure(CURL* pHandle) {
  if (!pHandle) return;
  // Has to be read before the reset, which clears the private pointer along with the other
  // options. configure then stores the same struct again.
  HandleData* pData = handle_data(pHandle);
  // A full reset, so nothing of the previous transfer (method, upload, body,
  // credentials, callbacks) carries over; then the defaults again.
  curl_easy_reset(pHandle);
  if (pData) configure(pHandle, pData);
}

void QZCurlTransfer::curl_easy_cleanup_configure(CURL* pHandle) {
  if (!pHandle) return;
  // Fetched while the handle is still valid, and deleted after the clean-up because the error
  // buffer lies inside it.
  HandleData* pData = handle_data(pHandle);
  curl_easy_cleanup(pHandle);
  delete pData;
}

// The text is not copied: the pointer is good until the handle is cleaned up, and the content is
// emptied by the next set-up or reset. Copy it to keep it longer.
const char* QZCurlTransfer::curl_error_text(CURL* pHandle) {
  HandleData* pData = handle_data(pHandle);
  return pData ? pData->m_szError : "";
}

// nRead and nConnect are in seconds, nPerform is in milliseconds. A zero skips its option and
// leaves the value the handle already has. With nRead 30 and nPerform 600000 the whole transfer
// may take 600 seconds, not 30.
bool QZCurlTransfer::curl_easy_timeout_configure(CURL* pHandle, uint32_t nRead, uint32_t nConnect,
                                                 uint32_t nPerform) {
  if (!pHandle) return false;
  bool ok = true;
  if (nRead != 0)
    ok &= set_ok(curl_easy_setopt(pHandle, CURLOPT_TIMEOUT, static_cast<long>(nRead)));
  if (nConnect != 0)
    ok &= set_ok(curl_easy_setopt(pHandle, CURLOPT_CONNECTTIMEOUT, static_cast<long>(nConnect)));
  // libcurl keeps one whole-transfer limit: this one, set last, holds.
  if (nPerform != 0)
    ok &= set_ok(curl_easy_setopt(pHandle, CURLOPT_TIMEOUT_MS, static_cast<long>(nPerform)));
  assert(ok && "curl time-out option refused");
  return ok;
}

bool QZCurlTransfer::curl_set_task(CURL* pHandle, QZCurlRequest* pRequest,
                                   QZCurlResponse* pResponse, curl_slist** ppHeaders) {
  if (ppHeaders) *ppHeaders = nullptr;
  if (!pHandle || !pRequest || !pResponse) return false;
  // libcurl writes this buffer when something goes wrong, so without the reset a text from an
  // earlier transfer could be taken for this one's.
  if (HandleData* pData = handle_data(pHandle)) pData->m_szError[0] = '\0';
  curl_slist* list = nullptr;
  // Must run before the set-up by method. A GET into a file replaces the write function with
  // writeFileBytes; in the other order appendBodyBytes would be handed a FILE as if it were a
  // response.
  const bool bBody = apply_memory_body(pHandle, pRequest, pResponse);
  bool ok = false;
  switch (pRequest->getRequestType()) {
    case QZCurlRequest::HTTP_GET:
      ok = curl_set_get_task(pHandle, pRequest, pResponse, nullptr, &list);
      break;
    case QZCurlRequest::HTTP_POST:
      ok = curl_set_post_task(pHandle, pRequest, pResponse, nullptr, &list);
      break;
    case QZCurlRequest::HTTP_PUT:
      ok = curl_set_put_task(pHandle, pRequest, pResponse, nullptr, &list);
      break;
    case QZCurlRequest::HTTP_DELETE:
      ok = curl_set_delete_task(pHandle, pRequest, pResponse, nullptr, &list);
      break;
    case QZCurlRequest::HTTP_UNUSED:
      ok = false;
      break;
    default:
      QZ_CURL_DEBUG(" ... QZCurlClient: unknown request type, only GET and POSt are supported");
      ok = false;
      break;
  }
  ok = ok && bBody;
  const int nPerform = pRequest->getTimeoutForPerform();
  // A perform limit below 30000 ms is not used and gives way to ten minutes: 30000 stays 30000,
  // while 29999, 0 or a negative value becomes 600000. The limit passed on is therefore never
  // zero.
  const uint32_t nLimit = nPerform > 29999 ? static_cast<uint32_t>(nPerform) : 600000u;
  curl_easy_timeout_configure(pHandle, static_cast<uint32_t>(pRequest->getTimeoutForRead()),
                              static_cast<uint32_t>(pRequest->getTimeoutForConnect()), nLimit);
  if (ppHeaders)
    *ppHeaders = list;
  else
    curl_slist_free_all(list);
  return ok;
}

// For a file download pWriteTarget is ignored and the open part file takes its place; opening it
// in mode "wb" empties any leftover of the same name. The header, URL, redirect, method and
// low-speed options must all be accepted for the set-up to succeed.
bool QZCurlTransfer::curl_set_get_task(CURL* h, QZCurlRequest* pRequest, void* pWriteTarget,
                                       std::vector<unsigned char>* pHeaderTarget,
                                       curl_slist** ppHeaders) {
  if (!h || !pRequest) return false;
  void* pTarget = pWriteTarget;
  if (pRequest->getDataStreamType() == QZCurlRequest::STREAM_FILE) {
    if (!set_ok(curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &QZCurlTransfer::writeFileBytes)))
      return false;
    // The download goes to a temporary sibling; the target stays as it is
    // until the download has succeeded.
    FILE* f = open_body_file(pRequest, partPath(pRequest->getLocalPath()), "wb");
    if (!f) return false;
    // writeFileBytes treats its user pointer as a FILE, so the target has to change together with
    // the callback.
    pTarget = f;
  }
  if (!apply_request(h, pRequest, true, pTarget, ppHeaders) ||
      !set_ok(curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L)) ||
      !set_ok(curl_easy_setopt(h, CURLOPT_HTTPGET, 1L)) || !apply_low_speed(h))
    return false;
  if (!apply_header_target(h, pHeaderTarget)) return false;
  // Optional steps: the first that fails ends the set-up, which still counts.
  if (pRequest->getProgressCallback() && !applyProgress(h, pRequest->getProgressCallback()))
    return true;
  applyOptionalSteps(h, pRequest);
  return true;
}

// Unlike in a GET or PUT, a refused progress, proxy, account or verbose step makes this set-up
// fail. Redirects are not followed, and a resume range is not applied.
bool QZCurlTransfer::curl_set_post_task(CURL* h, QZCurlRequest* pRequest, void* pWriteTarget,
                                        std::vector<unsigned char>* pHeaderTarget,
                                        curl_slist** ppHeaders) {
  if (!h || !pRequest) return false;
  if (!apply_request(h, pRequest, false, pWriteTarget, ppHeaders) ||
      !set_ok(curl_easy_setopt(h, CURLOPT_POST, 1L)))
    return false;
  if (pRequest->getDataStreamType() != QZCurlRequest::STREAM_MEMORY) {
    FILE* f = open_body_file(pRequest, pRequest->getLocalPath(), "rb");
    if (!f) return false;
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    // CURLOPT_UPLOAD on its own would send the request as a PUT, so the method name is put back to
    // POST here.
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "POST");
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &QZCurlTransfer::readFileBytes);
    curl_easy_setopt(h, CURLOPT_READDATA, f);
  } else {
    // An empty body is posted as empty: without fields libcurl would read the
    // body from the standard input.
    static const char kEmpty[] = "";
    // libcurl does not copy the fields; it reads them from the request's memory during the
    // transfer, so the body must not be changed or freed before the end. The explicit size lets
    // the body contain zero bytes.
    const void* pData = pRequest->getRequestData();
    if (!set_ok(curl_easy_setopt(h, CURLOPT_POSTFIELDS, pData ? pData : kEmpty)) ||
        !set_ok(curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE,
                                 static_cast<curl_off_t>(pRequest->getRequestDataSize()))))
      return false;
  }
  if (!apply_header_target(h, pHeaderTarget)) return false;
  bool ok = applyProgress(h, pRequest->getProgressCallback());
  if (pRequest->getProxyInfo()) ok = ok && applyProxyInfo(h, pRequest->getProxyInfo());
  if (pRequest->getAccountInfo()) ok = ok && applyAccountInfo(h, pRequest->getAccountInfo());
  if (pRequest->isVerbose()) ok = ok && applyVerbose(h);
  return ok;
}

bool QZCurlTransfer::curl_set_put_task(CURL* h, QZCurlRequest* pRequest, void* pWriteTarget,
                                       std::vector<unsigned char>* pHeaderTarget,
                                       curl_slist** ppHeaders) {
  if (!h || !pRequest) return false;
  if (!apply_request(h, pRequest, true, pWriteTarget, ppHeaders) ||
      !set_ok(curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "PUT")) ||
      !set_ok(curl_easy_setopt(h, CURLOPT_UPLOAD, 1L)) || !apply_low_speed(h))
    return false;
  curl_off_t nSize = 0;
  if (pRequest->getDataStreamType() != QZCurlRequest::STREAM_MEMORY) {
    FILE* f = open_body_file(pRequest, pRequest->getLocalPath(), "rb");
    if (!f) return false;
    // The size is found by seeking to the end and asking for the position. Seeking back afterwards
    // is essential: the reads would otherwise start at the end of the file and send nothing. It
    // also rewinds a file that was open already.
    if (fseeko(f, 0, SEEK_END) != 0) return false;
    off_t nEnd = ftello(f);
    if (nEnd < 0 || fseeko(f, 0, SEEK_SET) != 0) return false;
    nSize = static_cast<curl_off_t>(nEnd);
    if (!set_ok(curl_easy_setopt(h, CURLOPT_READFUNCTION, &QZCurlTransfer::readFileBytes)) ||
        !set_ok(curl_easy_setopt(h, CURLOPT_READDATA, f)))
      return false;
  } else {
    // The cursor reads the request's body from its first byte without
    // changing it, so every attempt sends the whole body.
    QZCurlRequest::UploadCursor* pCursor = pRequest->rewindUpload();
    nSize = static_cast<curl_off_t>(pRequest->getRequestDataSize());
    if (!set_ok(curl_easy_setopt(h, CURLOPT_READFUNCTION, &QZCurlTransfer::readBodyBytes)) ||
        !set_ok(curl_easy_setopt(h, CURLOPT_READDATA, pCursor)))
      return false;
  }
  // This becomes the announced length of the upload, so it has to match what the read callback
  // delivers: 10 for a body of 10 bytes.
  if (!set_ok(curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, nSize))) return false;
  if (!apply_header_target(h, pHeaderTarget)) return false;
  if (!applyProgress(h, pRequest->getProgressCallback())) return true;
  applyOptionalSteps(h, pRequest);
  return true;
}

// The custom method name also stays in force for a redirected request, so the DELETE is repeated
// at the new place. Proxy and account are the only optional steps here; progress, range and
// verbose are not looked at.
bool QZCurlTransfer::curl_set_delete_task(CURL* h, QZCurlRequest* pRequest, void* pWriteTarget,
                                          std::vector<unsigned char>* pHeaderTarget,
                                          curl_slist** ppHeaders) {
  if (!h || !pRequest) return false;
  if (!apply_request(h, pRequest, false, pWriteTarget, ppHeaders) ||
      !set_ok(curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "DELETE")) ||
      !set_ok(curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L)))
    return false;
  if (!apply_header_target(h, pHeaderTarget)) return false;
  if (pRequest->getProxyInfo() && !applyProxyInfo(h, pRequest->getProxyInfo())) return true;
  if (pRequest->getAccountInfo()) applyAccountInfo(h, pRequest->getAccountInfo());
  return true;
}

void QZCurlTransfer::applyOptionalSteps(CURL* h, QZCurlRequest* pRequest) {
  if (pRequest->getProxyInfo() && !applyProxyInfo(h, pRequest->getProxyInfo())) return;
  if (pRequest->getAccountInfo() && !applyAccountInfo(h, pRequest->getAccountInfo())) return;
  if (pRequest->isResume() && !applyRange(h, pRequest->getRangeFrom(), pRequest->getRangeTo()))
    return;
  if (pRequest->isVerbose()) applyVerbose(h);
}

// libcurl calls a progress function only while CURLOPT_NOPROGRESS is 0, so both options are
// needed. A null callback switches progress off and is no failure.
bool QZCurlTransfer::applyProgress(CURL* h, curl_xferinfo_callback pfnProgress) {
  if (!h) return false;
  if (pfnProgress) {
    return set_ok(curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, pfnProgress)) &&
           set_ok(curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L));
  }
  return set_ok(curl_easy_setopt(h, CURLOPT_NOPROGRESS, 1L));
}

bool QZCurlTransfer::applyProxyInfo(CURL* h, const ProxyInfo* pProxy) {
  if (!h || !pProxy) return false;
  // Mode 1 sets nothing, and mode 0 sets nothing unless m_bEnabled is true; both count as success.
  // Any other mode applies the proxy whatever m_bEnabled says.
  if (pProxy->m_nUseMode == 1) return true;
  if (pProxy->m_nUseMode == 0 && !pProxy->m_bEnabled) return true;
  long nType;
  switch (pProxy->m_nProxyType) {
    case 0:
      nType = CURLPROXY_HTTP;
      break;
    case 4:
      nType = CURLPROXY_SOCKS4;
      break;
    case 5:
      nType = CURLPROXY_SOCKS5;
      break;
    default:
      return false;
  }
  bool ok = set_ok(curl_easy_setopt(h, CURLOPT_PROXYTYPE, nType));
  if (nType == CURLPROXY_HTTP) {
    const std::string& s = pProxy->m_strAuthScheme;
    // The names are compared exactly, with case: "basic" selects Basic, while "Basic" or an
    // unknown name stays at CURLAUTH_ANY, which leaves the choice to libcurl.
    unsigned long nAuth = CURLAUTH_ANY;
    if (s == "basic")
      nAuth = CURLAUTH_BASIC;
    else if (s == "digest")
      nAuth = CURLAUTH_DIGEST;
    else if (s == "gss-negotiate")
      nAuth = CURLAUTH_NEGOTIATE;
    else if (s == "ntlm")
      nAuth = CURLAUTH_NTLM;
    ok = ok && set_ok(curl_easy_setopt(h, CURLOPT_PROXYAUTH, nAuth));
  }
  ok = ok && set_ok(curl_easy_setopt(h, CURLOPT_PROXY, pProxy->m_strHost.c_str()));
  ok = ok && set_ok(curl_easy_setopt(h, CURLOPT_PROXYPORT, static_cast<long>(pProxy->m_wPort)));
  if (!ok) return false;
  if (pProxy->m_strUser.empty()) return true;
  char szUserPwd[512];
  snprintf(szUserPwd, sizeof(szUserPwd), "%s:%s", pProxy->m_strUser.c_str(),
           pProxy->m_strPassword.c_str());
  ok = set_ok(curl_easy_setopt(h, CURLOPT_PROXYAUTH, static_cast<unsigned long>(CURLAUTH_BASIC))) &&
       set_ok(curl_easy_setopt(h, CURLOPT_PROXYUSERPWD, szUserPwd));
  // libcurl has its own copy by now. explicit_bzero is used because a plain memset of a buffer
  // that is not read again may be optimised away, leaving the password on the stack.
  explicit_bzero(szUserPwd, sizeof(szUserPwd));
  return ok;
}

bool QZCurlTransfer::applyAccountInfo(CURL* h, const AccountInfo* pAccount) {
  if (!h || !pAccount) return false;
  // Without a user name the handle keeps its default of CURLAUTH_ANY and gets no credentials, and
  // this counts as success.
  if (pAccount->m_strUser.empty()) return true;
  unsigned long nAuth = pAccount->m_bBasic ? CURLAUTH_BASIC : CURLAUTH_DIGEST;
  return set_ok(curl_easy_setopt(h, CURLOPT_HTTPAUTH, nAuth)) &&
         set_ok(curl_easy_setopt(h, CURLOPT_USERNAME, pAccount->m_strUser.c_str())) &&
         set_ok(curl_easy_setopt(h, CURLOPT_PASSWORD, pAccount->m_strPassword.c_str()));
}

bool QZCurlTransfer::applyRange(CURL* h, int64_t nFrom, int64_t nTo) {
  if (!h || nFrom < 0) return false;
  if (nFrom == 0 && nTo != -1) return true;
  // An nTo of -1 means no end: with nFrom 100 the server is asked for everything from byte 100 on.
  if (nTo == -1 || nFrom >= nTo)
    return set_ok(curl_easy_setopt(h, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(nFrom)));
  // nTo is exclusive while an HTTP range includes its last byte: 100 and 200 give "100-199", which
  // is 100 bytes. At this point nFrom is at least 1 and below nTo, so the range cannot be
  // inverted, and two 64-bit numbers fit the buffer easily.
  char szRange[64];
  snprintf(szRange, sizeof(szRange), "%lld-%lld", static_cast<long long>(nFrom),
           static_cast<long long>(nTo - 1));
  return set_ok(curl_easy_setopt(h, CURLOPT_RANGE, szRange));
}

// The debug function is set before verbose output is turned on; without it libcurl would print the
// trace to the standard error stream.
bool QZCurlTransfer::applyVerbose(CURL* h) {
  if (!h) return false;
  return set_ok(curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, &QZCurlTransfer::logCurlDebug)) &&
         set_ok(curl_easy_setopt(h, CURLOPT_DEBUGDATA, nullptr)) &&
         set_ok(curl_easy_setopt(h, CURLOPT_VERBOSE, 1L));
}

// libcurl takes a return value other than the number of bytes offered as a write error and ends
// the transfer. That is how a null vector stops it.
size_t QZCurlTransfer::appendBytes(char* pBytes, size_t nSize, size_t nCount, void* pVector) {
  const size_t n = nSize * nCount;
  auto* pVec = static_cast<std::vector<unsigned char>*>(pVector);
  if (!pVec) return 0;
  if (n > 0) pVec->insert(pVec->end(), pBytes, pBytes + n);
  return n;
}

size_t QZCurlTransfer::appendBodyBytes(char* pBytes, size_t nSize, size_t nCount, void* pResponse) {
  auto* pRes = static_cast<QZCurlResponse*>(pResponse);
  if (!pRes) return 0;
  const size_t n = nSize * nCount;
  std::vector<unsigned char>& body = pRes->getResponseData();
  const uint64_t nLimit = pRes->getBodyLimit();
  const uint64_t nHave = body.size();
  // The first test keeps the unsigned subtraction from wrapping, and subtracting avoids an
  // overflow that nHave + n could have. With a limit of 1000 and 900 bytes held, 100 more are
  // accepted and 101 are refused. A refused chunk is dropped whole.
  if (nHave > nLimit || n > nLimit - nHave) {
    // The write error alone does not tell why the transfer stopped; this mark lets
    // endedOverBodyLimit tell the limit from other causes.
    pRes->setBodyOverLimit(true);
    return 0;  // libcurl ends the transfer with a write error
  }
  if (n > 0) body.insert(body.end(), pBytes, pBytes + n);
  return n;
}

uint64_t QZCurlTransfer::memoryBodyLimit(const QZCurlRequest* pRequest) {
  const uint64_t nClient = QZCurlClient::getMemoryBodyLimit();
  const uint64_t nOwn = pRequest ? pRequest->getMaxBodySize() : 0;
  // An own bound of 0 means none. With a client bound of 1000, an own bound of 500 gives 500,
  // while 2000 or 0 gives 1000.
  return nOwn != 0 && nOwn < nClient ? nOwn : nClient;
}

bool QZCurlTransfer::endedOverBodyLimit(QZCurlResponse* pResponse, CURLcode eResult) {
  if (!pResponse) return false;
  // When the announced length is too large libcurl stops by itself, before appendBodyBytes could
  // set the mark. Setting it here brings both cases onto one path.
  if (eResult == CURLE_FILESIZE_EXCEEDED) pResponse->setBodyOverLimit(true);
  if (!pResponse->isBodyOverLimit()) return false;
  const QZCurlRequest* pRequest = pResponse->getCurlRequest();
  const unsigned long long nLimit = pResponse->getBodyLimit();
  QZ_CURL_ERROR(" ... QZCurlClient: the answer of %s is longer than the %llu bytes allowed",
                pRequest ? pRequest->getURL().c_str() : "", nLimit);
  char szText[96];
  snprintf(szText, sizeof(szText), "answer body over its bound of %llu bytes", nLimit);
  pResponse->setErrorBuffer(szText);
  // Swapping with an empty vector frees the memory at once; clear() would keep the capacity.
  std::vector<unsigned char>().swap(pResponse->getResponseData());
  return true;
}

// libcurl passes an nSize of 1, so the item count from fwrite is also the byte count. A short
// write, as on a full disk, therefore ends the transfer.
size_t QZCurlTransfer::writeFileBytes(char* pBytes, size_t nSize, size_t nCount, void* pFile) {
  if (!pFile) return 0;
  return fwrite(pBytes, nSize, nCount, static_cast<FILE*>(pFile));
}

size_t QZCurlTransfer::readFileBytes(char* pBuffer, size_t nSize, size_t nCount, void* pFile) {
  FILE* f = static_cast<FILE*>(pFile);
  // Returning 0 would mean the end of the upload, and a truncated file would look complete. When a
  // read fails partway, that call still returns the bytes it got, and the stream's error flag
  // makes the next call abort.
  if (!f || ferror(f)) return CURL_READFUNC_ABORT;
  return fread(pBuffer, 1, nSize * nCount, f);
}

size_t QZCurlTransfer::readBodyBytes(char* pBuffer, size_t nSize, size_t nCount, void* pCursor) {
  auto* pCur = static_cast<QZCurlRequest::UploadCursor*>(pCursor);
  if (!pCur || !pCur->m_pBody) return 0;
  // The min keeps the subtraction from wrapping should the offset lie beyond the body. With 10
  // bytes, an offset of 8 and room for 4, 2 bytes are copied and the offset becomes 10; the next
  // call returns 0, which ends the upload.
  const size_t nLeft = pCur->m_pBody->size() - std::min(pCur->m_nOffset, pCur->m_pBody->size());
  const size_t n = std::min(nSize * nCount, nLeft);
  if (n > 0) memcpy(pBuffer, pCur->m_pBody->data() + pCur->m_nOffset, n);
  pCur->m_nOffset += n;
  return n;
}

int QZCurlTransfer::logCurlDebug(CURL* pHandle, curl_infotype eKind, char* pText, size_t nLength,
                                 void*) {
  // Body bytes are left out of the log; the other kinds of trace data pass through.
  if (eKind == CURLINFO_DATA_IN || eKind == CURLINFO_DATA_OUT) return 0;
  // The text from libcurl has no terminating zero, so the length is passed as the print precision,
  // cut to 900 characters.
  const int n = nLength > 900 ? 900 : static_cast<int>(nLength);
  QZ_CURL_DEBUG(" ... curl %0x debug info:%.*s",
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(pHandle)), n, pText);
  return 0;
}

// Adding the suffix keeps the file in the target's directory, so that the later rename stays
// within one file system: "a.bin" is written as "a.bin.part".
std::string QZCurlTransfer::partPath(const std::string& strLocalPath) {
  return strLocalPath + ".part";
}

bool QZCurlTransfer::finishBodyFile(QZCurlRequest* pRequest, bool bSucceeded) {
  if (!pRequest) return bSucceeded;
  FILE* f = pRequest->getBodyFile();
  if (!f) return bSucceeded;
  // Taking the file off the request first means that a second call finds none and returns its
  // argument unchanged, so the file is not closed twice.
  pRequest->setBodyFile(nullptr);
  // Decided from the request's type and stream, so these must still be as they were at the set-up
  // when this runs.
  const bool bDownload = pRequest->getRequestType() == QZCurlRequest::HTTP_GET &&
                         pRequest->getDataStreamType() == QZCurlRequest::STREAM_FILE;
  bool ok = bSucceeded;
  // Buffered bytes may reach the disk only here, so a full disk can show up after the transfer
  // itself succeeded. Such a download must not replace the target.
  if (fflush(f) != 0 && bDownload) ok = false;
  if (fclose(f) != 0 && bDownload) ok = false;
  if (!bDownload) return bSucceeded;
  const std::string strPart = partPath(pRequest->getLocalPath());
  // The rename comes after the close, when the part file is complete, and it replaces an existing
  // target in one step.
  if (ok && rename(strPart.c_str(), pRequest->getLocalPath().c_str()) != 0) {
    QZ_CURL_ERROR(" ... QZCurlClient: cannot move %s over %s", strPart.c_str(),
                  pRequest->getLocalPath().c_str());
    ok = false;
  }
  // Covers a failed transfer, a failed flush or close and a failed rename alike, so no part file
  // is left behind and the old target stays untouched.
  if (!ok) remove(strPart.c_str());
  return ok;
}
