#pragma once
// Reading the fields of a server message body: every field starts at 0 and
// stays 0 once the body has ended (a value cut by the end keeps the bytes
// that were there); a text follows the stream's text rule and is read only
// while bytes remain.
#include <string>

#include "common/base/QZStreamBuffer.h"
#include "platform/engine/Object.h"

namespace qzworld {

template <typename T>
inline T field(QZStreamBuffer* pBody) {
  T v = 0;
  *pBody >> v;
  return v;
}

inline unsigned long long id64(QZStreamBuffer* pBody) {
  return field<unsigned long long>(pBody);
}

inline std::string text(QZStreamBuffer* pBody) {
  std::string s;
  if (pBody->is_read_able()) *pBody >> s;
  return s;
}

// One reference of an autoreleased object for a posted message.
template <typename T>
inline T* handOver(T* pObject) {
  if (pObject != nullptr) pObject->retain();
  return pObject;
}

}  // namespace qzworld
