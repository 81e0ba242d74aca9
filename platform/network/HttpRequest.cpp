/*
 * Holds the reference counting of requests and responses: a request keeps its target alive, and a
 * response keeps its request alive, each until its own destruction.
 */
#include "platform/network/HttpRequest.h"

#include "platform/network/HttpResponse.h"

namespace engine {

HttpRequest* HttpRequest::create() {
  HttpRequest* request = new HttpRequest();
  request->autorelease();
  return request;
}

HttpRequest::~HttpRequest() {
  safeRelease(m_pTarget);
}

void HttpRequest::setRequestData(const char* data, size_t length) {
  if (data && length > 0)
    m_vRequestData.assign(data, data + length);
  else
    m_vRequestData.clear();
}

void HttpRequest::setResponseCallback(Object* target, SEL_HttpResponse selector) {
  // Retained before the old target is released, so setting the same target again cannot destroy it
  // in between.
  if (target) target->retain();
  safeRelease(m_pTarget);
  m_pTarget = target;
  m_pSelector = selector;
}

HttpResponse::HttpResponse(HttpRequest* request) : m_pRequest(request) {
  if (m_pRequest) m_pRequest->retain();
}

HttpResponse::~HttpResponse() {
  safeRelease(m_pRequest);
}

}  // namespace engine
