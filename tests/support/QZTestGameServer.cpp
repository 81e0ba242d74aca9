/*
 * Runs a one-client game server on loopback, with a thread that polls the listener and the client
 * and feeds received bytes to a small state machine. A connection passes through three stages: the
 * client's salt is answered with the server's, the client proves the derived key with a checksum,
 * and then packets are checked, recorded and perhaps echoed. Tests follow progress through the
 * wait calls, which the serving thread wakes. m_mutex guards the state and m_writeMutex the writes
 * to the client; where both are needed, m_mutex is taken first.
 */
#include "tests/support/QZTestGameServer.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "qznet/QZNetConfig.h"
#include "tests/support/LoopbackSocket.h"

namespace qztest {

namespace {

uint16_t le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t random_nonzero() {
  uint32_t v = 0;
  while (v == 0) {
    // If getrandom fails, a fixed value is used, which also ends the loop.
    if (getrandom(&v, sizeof(v), 0) != static_cast<ssize_t>(sizeof(v))) v = 0x2545F491u;
  }
  return v;
}

void sleep_ms(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

// CRC-16 processed low bit first with the reflected polynomial 0x8408, a start value of 0 and no
// final inversion. The digits "123456789" give 0x2189, and empty input gives 0.
uint16_t crc16_kermit(const uint8_t* data, size_t len) {
  uint16_t crc = 0;
  for (size_t i = 0; i < len; ++i) {
    crc ^= data[i];
    for (int b = 0; b < 8; ++b)
      crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0x8408) : (crc >> 1);
  }
  return crc;
}

// Unsigned arithmetic, so the sums wrap modulo 2^32.
uint32_t derive_session_key(uint32_t client_salt, uint32_t server_salt) {
  return (client_salt ^ server_salt) + client_salt + QZNET::kSessionKeyAddend;
}

QZTestGameServer::QZTestGameServer() {}

QZTestGameServer::~QZTestGameServer() {
  stop();
}

// The serving thread may be inside poll() on a descriptor we close: poll keeps
// the socket alive until it returns, so a listener would go on accepting and a
// client would see its FIN late. A shutdown first ends both at once.
void QZTestGameServer::closeNow(int fd) {
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
}

bool QZTestGameServer::openListener() {
  // Non-blocking: a readiness seen for a listener closed meanwhile never
  // blocks accept on the one that replaced it.
  int fd = qztest::listen_loopback(m_port, 8, true);
  if (fd < 0) return false;
  m_listenFd = fd;
  return true;
}

bool QZTestGameServer::start(uint16_t port) {
  if (m_running) return false;
  // Port 0 asks for a free one. openListener stores the number bound in m_port, so a listener
  // reopened by setRefuse gets the same port again.
  m_port = port;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!openListener()) return false;
  }
  // Set before the thread starts, because serve leaves its loop as soon as this is false.
  m_running = true;
  m_thread = std::thread([this] { serve(); });
  return true;
}

void QZTestGameServer::stop() {
  // The exchange lets a single caller do the shutdown; repeated calls, including the destructor's,
  // return here.
  if (!m_running.exchange(false)) return;
  // Joined before m_mutex is taken: the serving thread needs that lock to finish its round, so
  // holding it here would deadlock.
  if (m_thread.joinable()) m_thread.join();
  std::lock_guard<std::mutex> lock(m_mutex);
  closeClient();
  if (m_listenFd >= 0) closeNow(m_listenFd);
  m_listenFd = -1;
}

// Refusing closes the listener but leaves a connected client alone. Accepting again reopens it and
// returns false if that fails; calling it twice with the same value does no harm.
bool QZTestGameServer::setRefuse(bool refuse) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (refuse) {
    if (m_listenFd >= 0) closeNow(m_listenFd);
    m_listenFd = -1;
    return true;
  }
  return m_listenFd >= 0 || openListener();
}

void QZTestGameServer::closeClient() {
  // Caller holds m_mutex.
  std::lock_guard<std::mutex> wlock(m_writeMutex);
  // Holding the write lock means a sendRaw in progress finishes before its descriptor is closed
  // and the number can be reused.
  if (m_clientFd >= 0) closeNow(m_clientFd);
  m_clientFd = -1;
  m_in.clear();
  m_stage = WAIT_SALT;
}

void QZTestGameServer::dropConnection() {
  std::lock_guard<std::mutex> lock(m_mutex);
  closeClient();
  m_cond.notify_all();
}

bool QZTestGameServer::hasClient() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_clientFd >= 0;
}

uint32_t QZTestGameServer::sessionKey() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_key;
}

uint32_t QZTestGameServer::clientSalt() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_clientSalt;
}

uint32_t QZTestGameServer::serverSalt() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_serverSalt;
}

std::vector<ReceivedPacket> QZTestGameServer::packets() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_packets;
}

void QZTestGameServer::clearPackets() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_packets.clear();
}

// Returns true at once if the count was already reached, and false when the time runs out. The
// count is a running total, not the number since this call.
bool QZTestGameServer::waitHandshakes(int count, int timeout_ms) {
  std::unique_lock<std::mutex> lock(m_mutex);
  return m_cond.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                         [&] { return m_handshakes.load() >= count; });
}

bool QZTestGameServer::waitPackets(size_t count, int timeout_ms) {
  std::unique_lock<std::mutex> lock(m_mutex);
  return m_cond.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                         [&] { return m_packets.size() >= count; });
}

bool QZTestGameServer::waitConnections(int count, int timeout_ms) {
  std::unique_lock<std::mutex> lock(m_mutex);
  return m_cond.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                         [&] { return m_connections.load() >= count; });
}

// Builds a packet as a 16-byte header and a plain body, whose length must fit in 16 bits. Only
// header bytes 4 to 7, the two checksums, are combined with the key.
Bytes QZTestGameServer::frame(const Bytes& body, uint32_t key) {
  Bytes out(16 + body.size(), 0);
  uint8_t* h = out.data();
  h[0] = 0xEE;
  h[1] = 0xCC;
  put16(h + 2, static_cast<uint16_t>(body.size()));
  put16(h + 4, crc16_kermit(body.data(), body.size()));
  // The header checksum is computed with the filler standing in its own place, and then overwrites
  // it. The XOR comes last, since the checksum covers the plain header.
  put16(h + 6, QZNET::kRecvFiller);
  put16(h + 6, crc16_kermit(h, 16));
  uint8_t k[4];
  put32(k, key);
  for (int i = 0; i < 4; ++i) h[4 + i] ^= k[i];
  if (!body.empty()) memcpy(out.data() + 16, body.data(), body.size());
  return out;
}

bool QZTestGameServer::writeAll(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a SIGPIPE
    // that would end the test process.
    ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
    if (w < 0) {
      // An interrupted call or a full send buffer is retried after a short pause, with no limit on
      // the attempts.
      if (errno == EINTR || errno == EAGAIN) {
        sleep_ms(1);
        continue;
      }
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Takes only the write lock, so the serving thread can still receive during a slow byte-by-byte
// send. An echo or a close has to wait until it ends.
bool QZTestGameServer::sendRaw(const Bytes& bytes, bool one_byte, int gap_ms) {
  std::lock_guard<std::mutex> wlock(m_writeMutex);
  if (m_clientFd < 0) return false;
  if (!one_byte) return writeAll(m_clientFd, bytes.data(), bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (!writeAll(m_clientFd, &bytes[i], 1)) return false;
    if (gap_ms > 0) sleep_ms(gap_ms);
  }
  return true;
}

// Caller holds m_mutex.
void QZTestGameServer::onClientBytes() {
  // One read may bring several messages or part of one, so the loop handles each complete message
  // and returns when the rest is too short. The remainder stays in m_in for the next call.
  for (;;) {
    if (m_stage == WAIT_SALT) {
      // A silent server leaves the salt in the buffer and stays at this stage.
      if (m_in.size() < 4 || m_silent) return;
      m_clientSalt = le32(m_in.data());
      m_in.erase(m_in.begin(), m_in.begin() + 4);
      m_serverSalt = random_nonzero();
      m_key = derive_session_key(m_clientSalt, m_serverSalt);
      Bytes answer(16, 0);
      put32(answer.data(), m_serverSalt);
      // The 12 bytes after the salt are filler, running from 0xA4 to 0xAF.
      for (int i = 4; i < 16; ++i) answer[i] = static_cast<uint8_t>(0xA0 + i);
      m_stage = WAIT_KEY_CHECK;
      int fd = m_clientFd;
      std::lock_guard<std::mutex> wlock(m_writeMutex);
      // Sends the answer in single bytes with pauses, so a client has to cope with a handshake
      // that arrives in pieces.
      if (m_splitHandshake) {
        for (size_t i = 0; i < answer.size(); ++i) {
          writeAll(fd, &answer[i], 1);
          sleep_ms(m_splitGapMs);
        }
      } else {
        writeAll(fd, answer.data(), answer.size());
      }
      continue;
    }
    if (m_stage == WAIT_KEY_CHECK) {
      if (m_in.size() < 2) return;
      uint16_t check = le16(m_in.data());
      m_in.erase(m_in.begin(), m_in.begin() + 2);
      uint8_t k[4];
      put32(k, m_key);
      // The client shows that it derived the same key by sending the checksum of the key's four
      // little-endian bytes. A mismatch is just counted, and the connection still moves on to
      // packets.
      if (check == crc16_kermit(k, 4)) {
        ++m_handshakes;
      } else {
        ++m_badKeyChecks;
      }
      // Packet numbering starts again at 0 for each connection.
      m_expectCounter = 0;
      m_stage = PACKETS;
      m_cond.notify_all();
      continue;
    }
    // Packets.
    if (m_in.size() < 16) return;
    uint16_t len = le16(m_in.data() + 2);
    // The length field is not covered by the XOR, so it can be read directly. A body of 10 bytes
    // needs 26 in the buffer.
    if (m_in.size() < 16u + len) return;
    ReceivedPacket pkt;
    pkt.header.assign(m_in.begin(), m_in.begin() + 16);
    pkt.body.assign(m_in.begin() + 16, m_in.begin() + 16 + len);
    m_in.erase(m_in.begin(), m_in.begin() + 16 + len);
    pkt.counter = m_expectCounter++;
    pkt.marker_ok = pkt.header[0] == 0xEE && pkt.header[1] == 0xCC;
    // Decoded in a copy, so the recorded header keeps the bytes as they arrived.
    Bytes h = pkt.header;
    uint8_t k[4];
    put32(k, m_key);
    for (int i = 0; i < 4; ++i) h[4 + i] ^= k[i];
    // The received checksum has to be saved first, because the expected counter then takes its
    // place for the recalculation. A lost, repeated or reordered packet therefore fails the header
    // check even if its bytes are intact.
    uint16_t headerCheck = le16(h.data() + 6);
    put16(h.data() + 6, pkt.counter);
    pkt.header_ok = crc16_kermit(h.data(), 16) == headerCheck;
    pkt.body_ok = crc16_kermit(pkt.body.data(), pkt.body.size()) == le16(h.data() + 4);
    // Packets that fail a check are still recorded below, but get no echo.
    if (m_echo && pkt.marker_ok && pkt.header_ok && pkt.body_ok && m_clientFd >= 0) {
      Bytes out = frame(pkt.body, m_key);
      std::lock_guard<std::mutex> wlock(m_writeMutex);
      writeAll(m_clientFd, out.data(), out.size());
    }
    m_packets.push_back(std::move(pkt));
    m_cond.notify_all();
  }
}

void QZTestGameServer::serve() {
  uint8_t buf[4096];
  while (m_running) {
    pollfd fds[2];
    int n = 0;
    int lfd, cfd;
    {
      // The descriptors are copied under the lock and polled without it, so that other threads can
      // use the server meanwhile.
      std::lock_guard<std::mutex> lock(m_mutex);
      lfd = m_listenFd;
      cfd = m_clientFd;
    }
    if (lfd >= 0) fds[n++] = {lfd, POLLIN, 0};
    if (cfd >= 0) fds[n++] = {cfd, POLLIN, 0};
    if (n == 0) {
      sleep_ms(5);
      continue;
    }
    // The 20 ms limit is how soon the loop notices a stop or a listener opened during the wait.
    int r = ::poll(fds, static_cast<nfds_t>(n), 20);
    if (r <= 0) continue;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int i = 0; i < n; ++i) {
      if (!fds[i].revents) continue;
      // The listener may have been closed or replaced during the poll, so its result counts only
      // if the number is still the current one.
      if (fds[i].fd == lfd && lfd == m_listenFd) {
        // Accepting before the old client is closed gives the new one a different number. The old
        // client's entry, later in this array, then no longer matches m_clientFd and is skipped.
        int c = qztest::accept_nodelay(lfd);
        if (c < 0) continue;
        // One client at a time: a new connection replaces the old one.
        closeClient();
        m_clientFd = c;
        m_stage = WAIT_SALT;
        m_in.clear();
        m_key = 0;
        ++m_connections;
        m_cond.notify_all();
      } else if (fds[i].fd == cfd && cfd == m_clientFd) {
        // The client socket itself blocks, so MSG_DONTWAIT keeps an outdated readiness from
        // holding up the thread while it has m_mutex.
        ssize_t got = ::recv(cfd, buf, sizeof(buf), MSG_DONTWAIT);
        if (got > 0) {
          m_bytesReceived += static_cast<size_t>(got);
          m_in.insert(m_in.end(), buf, buf + got);
          onClientBytes();
        } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
          // Reached at the end of the stream or on a real error; an interrupted or empty read
          // leaves the client connected.
          closeClient();
          m_cond.notify_all();
        }
      }
    }
  }
}

}  // namespace qztest
