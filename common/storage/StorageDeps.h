// What the asset store takes from the foundation (locks, the path hash and
// its crypt table, file tests, the local-time text) and its log line helper.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/archive/PathHash.h"

#include "common/base/QZAutoLock.h"
#include "common/base/QZMutex.h"

// How long a connection to a storage file waits for a lock another
// connection holds (another process's, or this one's during recovery)
// before it fails.
const int kStorageBusyTimeoutMs = 5000;

// The word of a key by hash kind (0, 1, 2).
inline uint32_t storage_key_word(const PathHash& key, int kind) {
  return key.m_value.m_uHash[kind];
}
inline void storage_set_key(PathHash& key, uint32_t kind0, uint32_t kind1, uint32_t kind2) {
  key.m_value.m_uHash[0] = kind0;
  key.m_value.m_uHash[1] = kind1;
  key.m_value.m_uHash[2] = kind2;
}

// A debug line on the system log under the tag "ANDROID_D", formatted into a
// bounded buffer. The asset store does not write through the logger.
void storage_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// True when the path names a regular file.
bool storage_is_file(const char* path);
// Local date and time without milliseconds: "YYYY-MM-DD, hh:mm:ss ".
void storage_local_time(char* out, size_t size);
