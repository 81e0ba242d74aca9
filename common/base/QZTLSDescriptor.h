#pragma once
// One thread-local slot; the key is created on first use, once, even when
// several threads get there at the same time.
#include <pthread.h>

#include <mutex>

class QZTLSDescriptor {
 public:
  QZTLSDescriptor() = default;
  ~QZTLSDescriptor();
  QZTLSDescriptor(const QZTLSDescriptor&) = delete;
  QZTLSDescriptor& operator=(const QZTLSDescriptor&) = delete;

  bool initialize();  // whether the key exists
  void* get_value();  // null when unset or without a key
  bool set_value(void* value);

 private:
  pthread_key_t m_Key{};
  bool m_bCreated = false;
  std::once_flag m_Once;
};
