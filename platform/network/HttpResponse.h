// The answer to one HttpRequest, handed to the request's callback on the
// main thread: whether the transfer succeeded with a status below 400, the
// status code (0 when no answer arrived), the body bytes and an error text.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Object.h"

namespace engine {

class HttpRequest;

class HttpResponse : public Object {
 public:
  // Retains the request.
  explicit HttpResponse(HttpRequest* request);
  ~HttpResponse() override;

  HttpRequest* getHttpRequest() const { return m_pRequest; }
  bool isSucceed() const { return m_bSucceed; }
  int getResponseCode() const { return m_nResponseCode; }
  std::vector<char>* getResponseData() { return &m_vResponseData; }
  const char* getErrorBuffer() const { return m_strError.c_str(); }

  void setSucceed(bool succeed) { m_bSucceed = succeed; }
  void setResponseCode(int code) { m_nResponseCode = code; }
  void setResponseData(std::vector<char> data) { m_vResponseData = std::move(data); }
  void setErrorBuffer(const std::string& error) { m_strError = error; }

 private:
  HttpRequest* m_pRequest;
  bool m_bSucceed = false;
  int m_nResponseCode = 0;
  std::vector<char> m_vResponseData;
  std::string m_strError;
};

}  // namespace engine
