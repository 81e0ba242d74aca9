// One request of the engine's HTTP client: method, URL, body, tag and the
// member callback that receives its response. The request retains its
// response target until it is released, so a target lives until its answer
// was delivered.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Object.h"

namespace engine {

class HttpRequest : public Object {
 public:
  enum Type { kHttpGet, kHttpPost, kHttpPut, kHttpDelete, kHttpUnknown };

  // A new request (GET, no URL), autoreleased.
  static HttpRequest* create();
  HttpRequest() = default;
  ~HttpRequest() override;

  void setRequestType(Type type) { m_eRequestType = type; }
  Type getRequestType() const { return m_eRequestType; }
  void setUrl(const char* url) { m_strUrl = url ? url : ""; }
  const char* getUrl() const { return m_strUrl.c_str(); }
  // The body is copied.
  void setRequestData(const char* data, size_t length);
  const char* getRequestData() const { return m_vRequestData.data(); }
  size_t getRequestDataSize() const { return m_vRequestData.size(); }
  void setTag(const char* tag) { m_strTag = tag ? tag : ""; }
  const char* getTag() const { return m_strTag.c_str(); }
  // Header lines ("Name: value") sent besides the client's own.
  void setHeaders(const std::vector<std::string>& headers) { m_vHeaders = headers; }
  const std::vector<std::string>& getHeaders() const { return m_vHeaders; }

  // Retains the target (releasing the one before).
  void setResponseCallback(Object* target, SEL_HttpResponse selector);
  Object* getTarget() const { return m_pTarget; }
  SEL_HttpResponse getSelector() const { return m_pSelector; }

 private:
  Type m_eRequestType = kHttpGet;
  std::string m_strUrl;
  std::vector<char> m_vRequestData;
  std::string m_strTag;
  std::vector<std::string> m_vHeaders;
  Object* m_pTarget = nullptr;
  SEL_HttpResponse m_pSelector = nullptr;
};

}  // namespace engine
