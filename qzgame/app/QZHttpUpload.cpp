/*
 * Sends one POST per call and passes the reply to a script function. uploadPhoto checks and
 * formats the URL and then goes through uploadFile, which stores the handler and sends the
 * request; the reply comes back through onResponse to onHttpRequestCompleted. The handler belongs
 * to this object and not to the request, so overlapping uploads share it and the script has only
 * the tag to tell them apart.
 */
#include "qzgame/app/QZHttpUpload.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/log/QZLog.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/LuaEngine.h"
#include "platform/network/HttpClient.h"
#include "platform/network/HttpRequest.h"
#include "platform/network/HttpResponse.h"
#include "qzgame/app/QZScriptHandlerSlot.h"

QZHttpUpload* QZHttpUpload::create() {
  QZHttpUpload* upload = new QZHttpUpload();
  upload->autorelease();
  return upload;
}

QZHttpUpload::~QZHttpUpload() {
  setScriptHandler(0);
}

void QZHttpUpload::setScriptHandler(int handler) {
  replaceScriptHandler(&m_nScriptHandler, handler);
}

unsigned int QZHttpUpload::checkNumber(unsigned int first, int second) {
  // For first 10000 and second 5: a is 27, b is 5, and 27 * 36 + 32 gives 1004. The largest sum,
  // 9972 * 1027 + 88, fits 32 bits, so nothing wraps. A negative second is converted to unsigned
  // before the remainder: -1 gives 965.
  const unsigned int a = first % 9973u;
  const unsigned int b = static_cast<unsigned int>(second) % 997u;
  return (a * (b + 31u) + first % 89u) % 1000000u;
}

bool QZHttpUpload::isPhotoUrlFormat(const char* format) {
  if (!format) return false;
  int conversions = 0;
  // The format reaches snprintf with a single integer argument, so a "%s" or a second conversion
  // would read an argument that was never passed. "%06u" passes; "%lu", "%.3u" and "%*d" fail
  // because 'l', '.' and '*' are not among the accepted letters.
  for (const char* p = format; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    while (*p && std::strchr("-0+ #", *p)) ++p;
    while (*p >= '0' && *p <= '9') ++p;
    // The end of the text needs its own test: strchr also finds the terminating zero, so a format
    // ending in a bare "%" would otherwise count as a conversion.
    if (!*p || !std::strchr("diuxXo", *p)) return false;
    ++conversions;
  }
  return conversions == 1;
}

bool QZHttpUpload::uploadPhoto(const char* filePath, const char* urlFormat, const char* tag,
                               unsigned int first, int second, int handler) {
  if (!isPhotoUrlFormat(urlFormat)) {
    QZSingleton<QZLog>::get_instance().error(
        " ... QZHttpUpload:uploadPhoto refuses the URL format \"%.64s\"",
        urlFormat ? urlFormat : "");
    return false;
  }
  char url[kMaxPhotoUrl + 1];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  const int n = std::snprintf(url, sizeof url, urlFormat, checkNumber(first, second));
#pragma GCC diagnostic pop
  // snprintf returns the length it wanted to write, so a result of 128 or more means the URL was
  // cut; a wide format such as "%500u" ends here.
  if (n < 0 || n > kMaxPhotoUrl) {
    QZSingleton<QZLog>::get_instance().error(
        " ... QZHttpUpload:uploadPhoto URL of %d characters is longer than %d", n, kMaxPhotoUrl);
    return false;
  }
  return uploadFile(url, filePath, tag, handler);
}

bool QZHttpUpload::uploadFile(const char* url, const char* filePath, const char* tag, int handler) {
  if (!url || !*url) {
    QZSingleton<QZLog>::get_instance().error(" ... QZHttpUpload:uploadFile without a URL");
    return false;
  }
  engine::HttpRequest* request = engine::HttpRequest::create();
  request->setUrl(url);
  request->setRequestType(engine::HttpRequest::kHttpPost);
  request->setResponseCallback(this, httpresponse_selector(QZHttpUpload::onResponse));
  request->setTag(tag);
  unsigned long size = 0;
  unsigned char* bytes = nullptr;
  if (filePath && *filePath)
    bytes = engine::FileUtils::sharedFileUtils()->getFileData(filePath, "rb", &size);
  request->setRequestData(reinterpret_cast<const char*>(bytes), bytes ? size : 0);
  // getFileData leaves its new[] buffer to the caller; null, for no path or an unreadable file, is
  // fine to delete.
  delete[] bytes;
  // Stored only after the URL test, so a refused call leaves the earlier handler in place.
  setScriptHandler(handler);
  engine::HttpClient::getInstance()->send(request);
  return true;
}

void QZHttpUpload::onResponse(engine::Object* client, engine::Object* response) {
  // The cast gives null for a missing response or an object of another type, and both are reported
  // to the script as two nils.
  onHttpRequestCompleted(static_cast<engine::HttpClient*>(client),
                         dynamic_cast<engine::HttpResponse*>(response));
}

void QZHttpUpload::onHttpRequestCompleted(engine::HttpClient* client,
                                          engine::HttpResponse* response) {
  (void)client;
  engine::LuaStack* stack = engine::LuaEngine::defaultEngine()->getLuaStack();
  if (!response) {
    if (m_nScriptHandler) {
      stack->pushNil();
      stack->pushNil();
      stack->executeFunctionByHandler(m_nScriptHandler, 2);
      stack->clean();
    }
    return;
  }
  retain();  // the handler may drop the last other reference
  const engine::HttpRequest* request = response->getHttpRequest();
  const std::string tag = request ? request->getTag() : "";
  if (!tag.empty()) engine::engineLog(engine::kLogInfo, "%s completed", tag.c_str());
  const int code = response->getResponseCode();
  engine::engineLog(engine::kLogInfo, "HTTP Status Code: %d, tag = %s", code, tag.c_str());
  engine::engineLog(engine::kLogInfo, "response code: %d", code);
  if (response->isSucceed()) {
    const std::vector<char>& body = *response->getResponseData();
    if (m_nScriptHandler) {
      stack->pushString(tag.c_str());
      // The length is passed along because the body has no terminator and may contain zero bytes;
      // data() of an empty vector may be null, hence the literal.
      stack->pushString(body.empty() ? "" : body.data(), static_cast<int>(body.size()));
      stack->executeFunctionByHandler(m_nScriptHandler, 2);
      stack->clean();
    }
    // The precision in "%.*s" keeps the log inside the unterminated body: a reply of 200 bytes
    // shows 63 and then " ...".
    const int shown = body.size() < static_cast<size_t>(kLoggedReplyBytes)
                          ? static_cast<int>(body.size())
                          : kLoggedReplyBytes;
    engine::engineLog(engine::kLogInfo, "%.*s%s", shown, body.empty() ? "" : body.data(),
                      body.size() > static_cast<size_t>(shown) ? " ..." : "");
  } else {
    engine::engineLog(engine::kLogWarn, "error buffer: %s", response->getErrorBuffer());
    if (m_nScriptHandler) {
      stack->pushString(tag.c_str());
      stack->pushNil();
      stack->executeFunctionByHandler(m_nScriptHandler, 2);
      stack->clean();
    }
  }
  // Must stay last, since it may destroy this object.
  release();
}
