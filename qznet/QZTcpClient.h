// One TCP connection to the game server, kept alive on a thread of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "common/base/QZEvent.h"
#include "common/base/QZThread.h"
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
  const char* getHost() const { return m_szHost; }
  unsigned short getPort() const { return m_nPort; }

  static bool isReconnectEnabled() { return s_bReconnect.load(); }
  static int getReconnectCount() { return s_nReconnectCount.load(); }

  // For tests only: the millisecond tick that times the keep-alive, and a
  // divisor applied to the reconnect back-off and idle waits.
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

  bool onNetThread() const;
  // Waits ms (scaled for tests); stop and reconnect requests cut it short.
  void pause(unsigned ms, bool scaled);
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
  QZEvent m_Wake;
  std::atomic<std::thread::id> m_NetThreadId;

  uint32_t (*m_pfnTick)();
  std::atomic<unsigned> m_nWaitDivisor;

  static std::atomic<bool> s_bReconnect;
  static std::atomic<int> s_nReconnectCount;
};
