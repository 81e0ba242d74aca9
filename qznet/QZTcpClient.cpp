#include "qznet/QZTcpClient.h"

#include <errno.h>
#include <poll.h>
#include <string.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "common/base/time_help.h"
#include "qznet/QZNetLog.h"

std::atomic<bool> QZTcpClient::s_bReconnect{true};
std::atomic<int> QZTcpClient::s_nReconnectCount{0};

namespace {
uint32_t default_tick() {
  return static_cast<uint32_t>(get_tick_count());
}

// Longest a reconnect asked for by another thread may take: a pass of the
// loop that is itself connecting, then our own connect.
const unsigned kReconnectRequestMs = (2 * QZTcpClient::CONNECT_SECONDS + 2) * 1000;

// The clients of the process, so that emitReconnect can wake their loops.
std::mutex& clients_lock() {
  static std::mutex m;
  return m;
}
std::vector<QZTcpClient*>& clients() {
  static std::vector<QZTcpClient*> v;
  return v;
}
}  // namespace

QZTcpClient::QZTcpClient()
    : m_Sock(),
      m_pNetThread(nullptr),
      m_nCurrNetStatus(NET_STATE_IDLE),
      m_nPort(0),
      m_bConnected(false),
      m_bReconnectRequest(false),
      m_bReconnectResult(false),
      m_ReconnectDone(false, false),
      m_NetThreadId(std::thread::id()),
      m_nHandshakeMark(0),
      m_pfnTick(default_tick),
      m_nWaitDivisor(1) {
  memset(m_szHost, 0, sizeof(m_szHost));
  memset(m_szLocalIP, 0, sizeof(m_szLocalIP));
  m_pNetThread = new QZThread(this, 0);
  if (!m_pNetThread) {
    qznet_log().error(" ... QZTcpClient: can't create the network thread object");
    abort();
  }
  std::lock_guard<std::mutex> lock(clients_lock());
  clients().push_back(this);
}

QZTcpClient::~QZTcpClient() {
  {
    std::lock_guard<std::mutex> lock(clients_lock());
    std::vector<QZTcpClient*>& v = clients();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
  stop();
  delete m_pNetThread;
  m_pNetThread = nullptr;
  m_Sock.closeSock();
}

void QZTcpClient::setTimingForTest(uint32_t (*tick)(), unsigned waitDivisor) {
  m_pfnTick = tick ? tick : default_tick;
  m_nWaitDivisor = waitDivisor ? waitDivisor : 1;
}

void QZTcpClient::setServerInfo(const char* host, unsigned short port) {
  memset(m_szHost, 0, sizeof(m_szHost));
  memset(m_szLocalIP, 0, sizeof(m_szLocalIP));
  m_nPort = port;
  if (!host) {
    qznet_log().error(" ... QZTcpClient::setServerInfo: host is null");
    return;
  }
  size_t len = strlen(host);
  if (len >= sizeof(m_szHost)) {
    // Cutting the name would connect somewhere else: refuse it instead.
    qznet_log().error(" ... QZTcpClient::setServerInfo: host name of %u characters is too long",
                      static_cast<unsigned>(len));
    return;
  }
  memcpy(m_szHost, host, len + 1);
}

int QZTcpClient::startup() {
  QZSock::initNet();
  // The last run may still be ending (a failed first connect is reported
  // before the socket is closed): let it finish first, or it would close the
  // socket kept here for the new run.
  if (m_pNetThread->get_thread_handle()) stop();
  if (!m_Sock.isOpen()) {
    if (!m_Sock.createSock(SOCK_TYPE_TCP)) {
      qznet_log().error(" ... Can't create socket");
      return -1;
    }
    m_Sock.setReuse(true);
  }
  if (m_pNetThread->start() != 0) {
    qznet_log().warn(" ... QZTcpClient::startup net communicate thread error");
    return -1;
  }
  return 0;
}

int QZTcpClient::cleanup() {
  qznet_log().debug(" ... QZTcpClient::Cleanup");
  stop();
  m_Sock.closeSock();
  m_bConnected = false;
  QZSock::cleanNet();
  m_nCurrNetStatus = NET_STATE_IDLE;
  return 0;
}

void QZTcpClient::stop() {
  if (!m_pNetThread) return;
  if (onNetThread()) {
    // The loop cannot wait for itself; it ends at the start of its next pass.
    m_pNetThread->interrupt();
    return;
  }
  m_pNetThread->interrupt();
  wake();
  m_pNetThread->stop();
}

void QZTcpClient::emitReconnect() {
  s_bReconnect = true;
  s_nReconnectCount = 0;
  std::lock_guard<std::mutex> lock(clients_lock());
  for (QZTcpClient* c : clients()) c->wake();
}

bool QZTcpClient::onNetThread() const {
  return m_NetThreadId.load() == std::this_thread::get_id();
}

bool QZTcpClient::connectAgain() {
  if (onNetThread() || !m_pNetThread->is_alive()) {
    // Nobody else is using the socket and the rings.
    return onConnectAgain();
  }
  // The network thread owns the socket: ask it, and wait for its answer.
  m_ReconnectDone.reset();
  m_bReconnectRequest = true;
  wake();
  if (m_ReconnectDone.wait(kReconnectRequestMs) != 0) {
    qznet_log().error(" ... QZTcpClient::connectAgain: no answer from the network thread");
    return false;
  }
  return m_bReconnectResult.load();
}

void QZTcpClient::serveReconnectRequest() {
  bool ok = onConnectAgain();
  m_bReconnectResult = ok;
  m_ReconnectDone.set();
}

const char* QZTcpClient::getLocalIP() {
  std::string ip = QZSock::IP4ToString(QZSock::getIP4(m_Sock.getHandle()));
  memset(m_szLocalIP, 0, sizeof(m_szLocalIP));
  memcpy(m_szLocalIP, ip.c_str(),
         ip.size() < sizeof(m_szLocalIP) ? ip.size() : sizeof(m_szLocalIP) - 1);
  return m_szLocalIP;
}

void QZTcpClient::onConnected() {
  m_nHandshakeMark = m_pfnTick();
  m_nCurrNetStatus = NET_STATE_CONNECTED;
  m_bConnected = true;
  s_bReconnect = true;
}

void QZTcpClient::onGetServerKey() {
  m_nCurrNetStatus = NET_STATE_KEYED;
}

void QZTcpClient::onFinishCheck() {
  // A reconnect has succeeded once the new connection is verified: one the
  // server takes but never answers counts as failed (see onHandshakeTimeout).
  s_nReconnectCount = 0;
  m_nCurrNetStatus = NET_STATE_VERIFIED;
}

void QZTcpClient::onDisconnected() {
  unsigned state = m_nCurrNetStatus.load();
  m_nCurrNetStatus = state == NET_STATE_VERIFIED ? NET_STATE_DROPPED : NET_STATE_LOST;
  m_bConnected = false;
  int e = errno;
  m_Sock.closeSock();
  errno = e;
}

void QZTcpClient::onHandshakeTimeout() {
  qznet_log().error(" ... QZTcpClient: no key from server %s:%d within %d ms, connection closed",
                    m_szHost, m_nPort, static_cast<int>(HANDSHAKE_MS));
  m_bConnected = false;
  m_Sock.closeSock();
  m_nCurrNetStatus = NET_STATE_DROPPED;
}

bool QZTcpClient::onConnectAgain() {
  qznet_log().debug(" ... QZTcpClient::connectAgain");
  // A live connection is left first: connecting its socket again would keep
  // the old stream, and the new handshake would go down it unanswered. Should
  // the new one fail, the old one counts as lost.
  if (m_bConnected.exchange(false)) {
    unsigned state = m_nCurrNetStatus.load();
    m_nCurrNetStatus = state == NET_STATE_VERIFIED ? NET_STATE_DROPPED : NET_STATE_LOST;
  }
  m_Sock.closeSock();
  if (!m_Sock.createSock(SOCK_TYPE_TCP)) {
    qznet_log().error(" ... Can't create socket");
    return false;
  }
  m_Sock.setReuse(true);
  if (m_Sock.connectServer(m_szHost, m_nPort, CONNECT_SECONDS)) {
    onConnected();
    return true;
  }
  int e = errno;
  qznet_log().error(" ... Can't connect server,ip:%s, port:%d", m_szHost, m_nPort);
  onError(e);
  m_Sock.closeSock();
  return false;
}

bool QZTcpClient::hasDataToSend() {
  return false;
}

bool QZTcpClient::canReceive() {
  return true;
}

void QZTcpClient::pause(unsigned ms, bool scaled) {
  if (scaled) ms /= m_nWaitDivisor.load();
  if (ms == 0) ms = 1;
  waitEvents(static_cast<int>(std::min(ms, 0x7FFFFFFFu)), false, false, nullptr, nullptr);
}

bool QZTcpClient::waitEvents(int ms, bool wantRead, bool wantWrite, bool* readable,
                             bool* writable) {
  if (readable) *readable = false;
  if (writable) *writable = false;
  // Without a wake-up descriptor requests are seen at the latest after the
  // shortest of the old pauses.
  if (!m_Wake.isOpen() && (ms < 0 || ms > TEST_TICK_POLL_MS)) ms = TEST_TICK_POLL_MS;
  pollfd p[2];
  nfds_t n = 0;
  p[n++] = {m_Wake.fd(), POLLIN, 0};  // a negative descriptor is passed over
  const bool withSocket = m_Sock.isOpen() && (wantRead || wantWrite);
  if (withSocket) {
    short events = static_cast<short>((wantRead ? POLLIN : 0) | (wantWrite ? POLLOUT : 0));
    p[n++] = {static_cast<int>(m_Sock.getHandle()), events, 0};
  }
  int r = ::poll(p, n, ms);
  if (r <= 0) return false;  // time-out, or a signal: the loop looks again
  if (p[0].revents) m_Wake.drain();
  if (!withSocket || !p[1].revents) return false;
  const short rev = p[1].revents;
  const bool broken = (rev & (POLLHUP | POLLERR | POLLNVAL)) != 0;
  if (readable) *readable = wantRead && ((rev & POLLIN) || broken);
  if (writable) *writable = wantWrite && ((rev & POLLOUT) || broken);
  return (readable && *readable) || (writable && *writable);
}

int QZTcpClient::timeToNextStep(uint32_t now, uint32_t mark) const {
  // The keep-alive check runs before the wait, so less than a minute passed.
  uint32_t since = now - mark;
  int ms = since < KEEPALIVE_MS ? static_cast<int>(KEEPALIVE_MS - since) : 1;
  if (m_nCurrNetStatus.load() == NET_STATE_CONNECTED) {
    uint32_t waited = now - m_nHandshakeMark.load();
    ms = std::min(ms, waited < HANDSHAKE_MS ? static_cast<int>(HANDSHAKE_MS - waited) : 1);
  }
  // A tick of the test's own moves without telling the loop.
  if (m_pfnTick != default_tick) ms = std::min(ms, static_cast<int>(TEST_TICK_POLL_MS));
  return ms;
}

void QZTcpClient::run() {
  m_NetThreadId = std::this_thread::get_id();
  qznet_log().debug(" ... QZTcpClient::startup net communicate thread");
  uint32_t mark = m_pfnTick();
  QZThread* self = QZThread::get_tls_value();
  for (;;) {
    if (!self || self->is_interrupted()) break;

    if (m_bReconnectRequest.exchange(false)) serveReconnectRequest();

    unsigned state = m_nCurrNetStatus.load();
    if (state == NET_STATE_IDLE) {
      if (!m_Sock.connectServer(m_szHost, m_nPort, CONNECT_SECONDS)) {
        int e = errno;
        qznet_log().error(" ... Can't connect server:%s and net communicate thread exit", m_szHost);
        onError(e);
        m_Sock.closeSock();
        break;
      }
      onConnected();
    } else if (state == NET_STATE_DROPPED) {
      if (s_bReconnect.load() && s_nReconnectCount.load() < MAX_RECONNECTS) {
        // The count starts over once the new connection is verified.
        if (!connectAgain()) {
          int count = ++s_nReconnectCount;
          pause(static_cast<unsigned>(count) * 1000, true);
          continue;
        }
      } else {
        pause(RECONNECT_OFF_PAUSE_MS, true);
        continue;
      }
    }

    uint32_t now = m_pfnTick();
    if (m_nCurrNetStatus.load() == NET_STATE_CONNECTED &&
        static_cast<uint32_t>(now - m_nHandshakeMark.load()) >= HANDSHAKE_MS) {
      // Taken as a failed reconnect: the same back-off, the same limit.
      onHandshakeTimeout();
      int count = ++s_nReconnectCount;
      pause(static_cast<unsigned>(count) * 1000, true);
      continue;
    }

    // Keep-alive after a quiet minute (unsigned difference: wraps safely).
    if (static_cast<uint32_t>(now - mark) > KEEPALIVE_MS - 1) {
      mark = now;
      onKeepAlive();
    }
    int wait = timeToNextStep(now, mark);

    // Closed socket (state 4) or no connection: only a request or the
    // keep-alive ends the wait.
    if (!m_Sock.isOpen() || !m_bConnected.load()) {
      waitEvents(wait, false, false, nullptr, nullptr);
      continue;
    }
    bool wantRead = canReceive();
    if (!wantRead) wait = std::min(wait, static_cast<int>(FULL_RING_RETRY_MS));
    bool readable = false, writable = false;
    if (!waitEvents(wait, wantRead, hasDataToSend(), &readable, &writable)) continue;
    if (!m_bConnected.load()) continue;

    state = m_nCurrNetStatus.load();
    if (readable) {
      if (state == NET_STATE_CONNECTED) {
        onGetServerKey();
        continue;
      }
      if (state == NET_STATE_KEYED) {
        onFinishCheck();
      } else if (state == NET_STATE_VERIFIED) {
        mark = m_pfnTick();
        onRecvData();
      }
    }
    // Sending follows in the same pass: an answer can go while more arrives.
    if (writable && m_bConnected.load() && m_Sock.isOpen()) {
      if (m_nCurrNetStatus.load() == NET_STATE_KEYED) onFinishCheck();
      onSendData();
    }
  }
  m_NetThreadId = std::thread::id();
}
