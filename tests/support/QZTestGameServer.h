// The server side of our game-server protocol, for tests and the demo server.
//
// Listens on 127.0.0.1 (a free port unless one is given), runs the salted
// handshake, verifies every client packet with its own CRC-16 and key code
// (independent of the client's), and sends framed server packets. It can
// split its writes into single bytes, send stray bytes and empty bodies, drop
// a connection mid-packet, refuse connections and count what it received.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace qztest {

using Bytes = std::vector<uint8_t>;

// CRC-16/KERMIT, bit by bit.
uint16_t crc16_kermit(const uint8_t* data, size_t len);
// Session key from the two salts, as the server derives it.
uint32_t derive_session_key(uint32_t client_salt, uint32_t server_salt);

// A client packet as the server saw it.
struct ReceivedPacket {
  Bytes header;  // the 16 bytes as received (scrambled)
  Bytes body;
  uint16_t counter = 0;  // the packet counter the server expected
  bool marker_ok = false;
  bool header_ok = false;  // header check matches the expected counter
  bool body_ok = false;    // body check matches the body
};

class QZTestGameServer {
 public:
  QZTestGameServer();
  ~QZTestGameServer();
  QZTestGameServer(const QZTestGameServer&) = delete;
  QZTestGameServer& operator=(const QZTestGameServer&) = delete;

  // Listens on 127.0.0.1:port (0: a free port) and starts serving.
  bool start(uint16_t port = 0);
  void stop();
  uint16_t port() const { return m_port; }

  // Options (set before the client connects).
  void setSplitHandshake(bool on, int gap_ms = 15) {
    m_splitHandshake = on;
    m_splitGapMs = gap_ms;
  }
  void setEcho(bool on) { m_echo = on; }
  // Leaves the client's salt unanswered (the client stays in state 1).
  void setSilent(bool on) { m_silent = on; }

  // Closes the listener so connections are refused; false listens again on
  // the same port.
  bool setRefuse(bool refuse);
  // Closes the current connection.
  void dropConnection();

  // Waits (bounded) until that many handshakes verified / packets arrived.
  bool waitHandshakes(int count, int timeout_ms);
  bool waitPackets(size_t count, int timeout_ms);
  bool waitConnections(int count, int timeout_ms);

  int connections() const { return m_connections.load(); }
  int handshakes() const { return m_handshakes.load(); }
  int badKeyChecks() const { return m_badKeyChecks.load(); }
  size_t bytesReceived() const { return m_bytesReceived.load(); }
  std::vector<ReceivedPacket> packets() const;
  void clearPackets();
  bool hasClient() const;
  uint32_t sessionKey() const;
  // Salts of the last handshake.
  uint32_t clientSalt() const;
  uint32_t serverSalt() const;

  // Frames a server packet: header check over the receive filler, checks
  // scrambled with the key.
  static Bytes frame(const Bytes& body, uint32_t key);
  Bytes frame(const Bytes& body) const { return frame(body, sessionKey()); }

  // Sends to the current client; one_byte writes each byte by itself with
  // a short pause. False without a client or on a failed write.
  bool sendRaw(const Bytes& bytes, bool one_byte = false, int gap_ms = 2);
  bool sendPacket(const Bytes& body, bool one_byte = false) {
    return sendRaw(frame(body), one_byte);
  }

 private:
  enum Stage { WAIT_SALT, WAIT_KEY_CHECK, PACKETS };

  void serve();
  bool openListener();
  static void closeNow(int fd);
  void closeClient();
  void onClientBytes();
  bool writeAll(int fd, const uint8_t* p, size_t n);

  std::thread m_thread;
  std::atomic<bool> m_running{false};
  uint16_t m_port = 0;

  mutable std::mutex m_mutex;  // client fd, key, packets, listener
  std::condition_variable m_cond;
  std::mutex m_writeMutex;  // serialises writes to the client
  int m_listenFd = -1;
  int m_clientFd = -1;
  Stage m_stage = WAIT_SALT;
  Bytes m_in;
  uint32_t m_clientSalt = 0;
  uint32_t m_serverSalt = 0;
  uint32_t m_key = 0;
  uint16_t m_expectCounter = 0;
  std::vector<ReceivedPacket> m_packets;

  std::atomic<bool> m_splitHandshake{false};
  std::atomic<int> m_splitGapMs{15};
  std::atomic<bool> m_echo{false};
  std::atomic<bool> m_silent{false};
  std::atomic<int> m_connections{0};
  std::atomic<int> m_handshakes{0};
  std::atomic<int> m_badKeyChecks{0};
  std::atomic<size_t> m_bytesReceived{0};
};

}  // namespace qztest
