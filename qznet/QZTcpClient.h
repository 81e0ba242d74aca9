// One TCP connection to the game server, kept alive on a thread of its own.
//
// The thread sleeps in one poll on the socket and on a wake-up descriptor:
// it wakes when bytes arrive, when bytes queued for sending can go, when
// another thread asks for something (a push, stop, a reconnect) and when the
// next timed step (keep-alive, back-off) is due; a quiet verified connection
// costs no wake-ups between keep-alives.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "common/base/QZEvent.h"
#include "common/base/QZThread.h"
#include "qznet/QZNetWake.h"
#include "qznet/QZSock.h"

// Connection states.
enum {
  NET_STATE_IDLE = 0,       // not connected; the loop connects
  NET_STATE_CONNECTED = 1,  // TCP up, client salt sent, waiting for the server's key
  NET_STATE_KEYED = 2,      // server key read, key check queued
  NET_STATE_VERIFIED = 3,   // packets flow
  NET_STATE_LOST = 4,       // lost before it was verified; no automatic reconnect
  NET_STATE_DROPPED = 5,    // lost after it was verified; automatic reconnect
};

class QZTcpClient : public virtual IRunnable {
 public:
  enum {
    HOST_SIZE = 128,
    CONNECT_SECONDS = 3,
    KEEPALIVE_MS = 60000,
    MAX_RECONNECTS = 5,
    HANDSHAKE_MS = 10000,          // longest wait in state 1 for the server's key
    RECONNECT_OFF_PAUSE_MS = 200,  // while reconnecting is off or used up
    TEST_TICK_POLL_MS = 10,
    FULL_RING_RETRY_MS = 10,  // the receive ring is full: look again after this
  };

  QZTcpClient();
  QZTcpClient(const QZTcpClient&) = delete;
  QZTcpClient& operator=(const QZTcpClient&) = delete;

  void run() override;
  virtual ~QZTcpClient();

  void setServerInfo(const char* host, unsigned short port);
  int startup();
  int cleanup();
  void stop();
  static void emitReconnect();
  bool connectAgain();
  const char* getLocalIP();
  int getCurNetworkState() const { return static_cast<int>(m_nCurrNetStatus.load()); }
  // Stores a state value as the client's current state (the scripts' way).
  void setCurNetworkState(unsigned state) { m_nCurrNetStatus.store(state); }
  const char* getHost() const { return m_szHost; }
  unsigned short getPort() const { return m_nPort; }

  static bool isReconnectEnabled() { return s_bReconnect.load(); }
  static int getReconnectCount() { return s_nReconnectCount.load(); }

  // For tests only: the millisecond tick that times the keep-alive, and a
  // divisor applied to the reconnect back-off and idle waits. A tick of the
  // test's own can move without waking the loop: the loop then looks at it
  // at least every TEST_TICK_POLL_MS.
  void setTimingForTest(uint32_t (*tick)(), unsigned waitDivisor);

 protected:
  virtual void onConnected();
  virtual void onGetServerKey();
  virtual void onFinishCheck();
  virtual void onDisconnected();
  virtual void onSendData() = 0;
  virtual void onRecvData() = 0;
  virtual void onKeepAlive() = 0;
  virtual void onError(int code) = 0;
  virtual bool onConnectAgain();
  // State 1 lasted HANDSHAKE_MS: the connection is closed and taken as lost
  // after verification (state 5), so the reconnect path with its back-off
  // takes over.
  virtual void onHandshakeTimeout();

  // Whether the loop has bytes to send (it then waits for the socket to be
  // writable too) and room to receive into (else it leaves the socket unread).
  virtual bool hasDataToSend();
  virtual bool canReceive();

  bool onNetThread() const;
  // Any thread: the loop's wait ends at once (the next one when it is not
  // waiting), so it looks at its requests and rings again.
  void wake() { m_Wake.signal(); }
  // Waits ms (scaled for tests); a wake-up cuts it short.
  void pause(unsigned ms, bool scaled);
  // One wait of at most ms on the wake-up descriptor and, when open, on the
  // socket (for reading when wantRead, for writing when wantWrite). A
  // hang-up or error reads as readable, and as writable when writing was
  // asked for. False when nothing on the socket is ready.
  bool waitEvents(int ms, bool wantRead, bool wantWrite, bool* readable, bool* writable);
  // Longest wait before the next timed step after now: keep-alive due at
  // mark + KEEPALIVE_MS, and in state 1 the handshake time-out.
  int timeToNextStep(uint32_t now, uint32_t mark) const;
  void serveReconnectRequest();

  QZSock m_Sock;
  QZThread* m_pNetThread;
  std::atomic<unsigned> m_nCurrNetStatus;
  char m_szHost[HOST_SIZE];
  char m_szLocalIP[HOST_SIZE];
  unsigned short m_nPort;
  std::atomic<bool> m_bConnected;

  // Reconnect asked for by another thread, served by the loop.
  std::atomic<bool> m_bReconnectRequest;
  std::atomic<bool> m_bReconnectResult;
  QZEvent m_ReconnectDone;
  QZNetWake m_Wake;
  std::atomic<std::thread::id> m_NetThreadId;

  // Tick at which the current connection entered state 1.
  std::atomic<uint32_t> m_nHandshakeMark;

  uint32_t (*m_pfnTick)();
  std::atomic<unsigned> m_nWaitDivisor;

  static std::atomic<bool> s_bReconnect;
  static std::atomic<int> s_nReconnectCount;
};
