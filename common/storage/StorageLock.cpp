#include "common/storage/StorageLock.h"

void StorageLock::lock() {
  std::unique_lock<std::mutex> guard(m_mutex);
  const uint64_t ticket = m_nNextTicket++;
  m_cvTurn.wait(guard, [&] { return m_nServing == ticket; });
}

void StorageLock::unlock() {
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    ++m_nServing;
  }
  // Every waiter looks whether it is its turn; there are only a few (the
  // main thread, the file worker, the download worker).
  m_cvTurn.notify_all();
}
