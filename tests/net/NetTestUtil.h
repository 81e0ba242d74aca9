// Helpers shared by the network tests.
#pragma once

#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/base/QZStreamBuffer.h"
#include "qznet/QZNetParser.h"
#include "tests/support/QZTestGameServer.h"

namespace nettest {

using qztest::Bytes;

// A parser whose rings and state the tests can reach without a socket.
class TestParser : public QZNetParser {
 public:
  void setState(unsigned s) { m_nCurrNetStatus = s; }
  void setSalts(uint32_t self, uint32_t target) {
    m_Encrypt.reset();
    m_Encrypt.set_self_salt(self);
    m_Encrypt.set_target_salt(target);
  }
  Encrypt& encrypt() { return m_Encrypt; }
  // Bytes as if they had arrived from the socket.
  int feed(const Bytes& b) {
    QZAutoLock lock(&m_RecvLock);
    return m_pRecvBuffer->write(reinterpret_cast<const char*>(b.data()),
                                static_cast<int>(b.size()));
  }
  // Everything queued for sending, removed from the send ring.
  Bytes takeSent() {
    QZAutoLock lock(&m_SendLock);
    Bytes out(m_pSendBuffer->length());
    if (!out.empty())
      m_pSendBuffer->read(reinterpret_cast<char*>(out.data()), static_cast<int>(out.size()));
    return out;
  }
  int sendRingLength() {
    QZAutoLock lock(&m_SendLock);
    return static_cast<int>(m_pSendBuffer->length());
  }
  void newConnection() { endRecvConnection(); }
  void keepAlive() { onKeepAlive(); }
};

// Records every state the callback reports, per process.
struct StateLog {
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static std::vector<int>& states() {
    static std::vector<int> v;
    return v;
  }
  static int callback(void* parser) {
    std::lock_guard<std::mutex> lock(mutex());
    states().push_back(static_cast<QZNetParser*>(parser)->getCurNetworkState());
    return 0;
  }
  static void clear() {
    std::lock_guard<std::mutex> lock(mutex());
    states().clear();
  }
  static std::vector<int> get() {
    std::lock_guard<std::mutex> lock(mutex());
    return states();
  }
};

inline Bytes bytes_of(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

inline Bytes body_of(QZStreamBuffer* msg) {
  const char* p = msg->get_data_ptr();
  return Bytes(p, p + msg->get_data_size());
}

inline QZStreamBuffer* make_msg(const Bytes& body) {
  QZStreamBuffer* m = QZStreamBuffer::alloc_buffer(0);
  if (m && !body.empty())
    m->append(reinterpret_cast<const char*>(body.data()), static_cast<int>(body.size()));
  return m;
}

// Ceiling for waits on something that must happen: generous, since a busy
// machine can hold a thread back for seconds. A passing wait ends as soon as
// its condition holds.
const int kWaitMs = 10000;

// Polls cond every 2 ms until it holds or timeout_ms passed.
template <class F>
bool wait_for(F cond, int timeout_ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < end) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return cond();
}

// The next message from the parser within timeout_ms (copied, and given back).
inline bool next_message(QZNetParser& p, Bytes* out, int timeout_ms) {
  return wait_for(
      [&] {
        QZStreamBuffer* m = p.peekMsg();
        if (!m) return false;
        *out = body_of(m);
        p.clearMsg(QZNetParser::RECV_TYPE);
        return true;
      },
      timeout_ms);
}

}  // namespace nettest
