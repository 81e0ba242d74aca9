// What the asset store takes from the foundation (locks, the path hash and
// its crypt table, file tests, the local-time text) and its log line helper.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/archive/PathHash.h"

#if __has_include("common/base/QZAutoLock.h")
#include "common/base/QZAutoLock.h"
#include "common/base/QZMutex.h"
#else
#include <mutex>
// Stand-in until the foundation's locks are in the tree.
namespace storage_shim {
class QZMutex {
public:
    int lock() { m_mutex.lock(); return 0; }
    int unlock() { m_mutex.unlock(); return 0; }
private:
    std::mutex m_mutex;
};
class QZAutoLock {
public:
    explicit QZAutoLock(QZMutex* m) : m_pMutex(m) { if (m_pMutex) m_pMutex->lock(); }
    virtual ~QZAutoLock() { if (m_pMutex) m_pMutex->unlock(); }
private:
    QZMutex* m_pMutex;
};
} // namespace storage_shim
using storage_shim::QZMutex;
using storage_shim::QZAutoLock;
#endif

// The word of a key by hash kind (0, 1, 2).
inline uint32_t storage_key_word(const PathHash& key, int kind) { return key.m_value.m_uHash[kind]; }
inline void storage_set_key(PathHash& key, uint32_t kind0, uint32_t kind1, uint32_t kind2)
{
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
