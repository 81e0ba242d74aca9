/*
 * Wraps a pthread key created on demand: get_value and set_value both pass through initialize,
 * whose call_once also makes a failed creation final.
 */
#include "common/base/QZTLSDescriptor.h"

QZTLSDescriptor::~QZTLSDescriptor() {
  if (m_bCreated) pthread_key_delete(m_Key);
}

bool QZTLSDescriptor::initialize() {
  std::call_once(m_Once, [this] { m_bCreated = pthread_key_create(&m_Key, nullptr) == 0; });
  return m_bCreated;
}

void* QZTLSDescriptor::get_value() {
  return initialize() ? pthread_getspecific(m_Key) : nullptr;
}

bool QZTLSDescriptor::set_value(void* value) {
  return initialize() && pthread_setspecific(m_Key, value) == 0;
}
