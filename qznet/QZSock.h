// One BSD socket (IPv4): TCP, UDP or raw ICMP.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <string>
#include <vector>

enum SOCK_TYPE {
  SOCK_TYPE_TCP = 1,
  SOCK_TYPE_UDP = 2,
  SOCK_TYPE_ICMP = 3,
};

enum SHUT_MODE {
  SHUT_MODE_RECV = 0,
  SHUT_MODE_SEND = 1,
  SHUT_MODE_BOTH = 2,
};

class QZSock {
 public:
  static const unsigned INVALID_HANDLE = 0xFFFFFFFFu;
  // Most local addresses getLocalIPList reports.
  static const int MAX_LOCAL_IPS = 16;

  explicit QZSock(unsigned handle = INVALID_HANDLE);
  virtual ~QZSock();
  QZSock(const QZSock&) = delete;
  QZSock& operator=(const QZSock&) = delete;

  // Replaces the handle without closing the old one.
  QZSock& operator=(unsigned handle);

  bool createSock(SOCK_TYPE type = SOCK_TYPE_TCP);
  void attachSock(unsigned handle);
  unsigned detatchSock();
  unsigned getHandle() const { return m_hSocket; }
  bool isOpen() const { return m_hSocket != INVALID_HANDLE; }
  int getError() const;

  virtual bool isUDP() const;
  virtual bool bindSock(unsigned short port);
  virtual bool listenSock(int backlog);
  virtual bool acceptSock(QZSock& client, char* ip);
  virtual bool connectServer(const char* host, unsigned short port);
  virtual bool connectServer(const char* host, unsigned short port, int seconds);
  virtual void closeSock();
  virtual int shutDown(SHUT_MODE how);
  virtual int sendData(const char* data, long len, int flags);
  virtual int recvData(char* buf, long size, int flags);
  virtual int readLine(char* buf, int len);
  virtual int sendTo(const char* data, int len, const sockaddr_in* to, int tolen);
  virtual int recvFrom(char* buf, int size, sockaddr_in* from, int* fromlen);

  bool getPeerAddr(std::string& ip, unsigned short& port) const;
  bool getLocalAddr(std::string& ip, unsigned short& port) const;

  // Options.
  bool setBlockMode(bool block);
  bool isBlockMode() const { return m_bBlock; }
  bool setTcpNoDelay();
  bool setKeepAlive();
  bool setReuse(bool on);
  bool setSendLimit(int bytes);
  bool setRecvLimit(int bytes);
  bool setSendBufferSize(int bytes);
  int getSendBufferSize() const;
  bool setRecvBufferSize(int bytes);
  int getRecvBufferSize() const;
  bool setBroadcast(bool on);
  bool setRouting(bool on);
  bool setMulticast(bool on);
  bool setLoopback(bool on);
  bool setTimeToLive(unsigned char ttl);
  int setTimeOut(int recv_ms, int send_ms, int linger_ms);

  // Readiness of this socket; seconds -1 waits without limit.
  bool isReadable(int seconds, int microseconds) const;
  bool isWriteable(int seconds, int microseconds) const;
  int isExceptionPending(int seconds, int microseconds) const;
  // Readable or writable (1), neither in time (0), failed wait (-1).
  int waitReadOrWrite(int ms, bool* readable, bool* writable) const;

  // Classification of the calling thread's last error number.
  bool isInterrupted() const;
  bool isAcceptInterrupted() const;
  bool isNoBuffers() const;
  bool isNetBlock() const;
  bool isConnectFailed() const;
  bool isConnectionRefused() const;
  bool isConnectInProgress() const;
  bool isConnectionLost() const;
  bool isNotConnected() const;
  static bool isNoMoreFds(int error);

  // Users of the network layer.
  static int initNet();
  static int cleanNet();
  static bool isNetworkInited();
  static bool ensureNetworkInited();

  // Addresses. The stored form has the first dotted field in its lowest
  // byte; the number form (StringToIP4) has it in its highest byte.
  static std::string IP4ToString(unsigned address);
  static unsigned StringToIP4(const std::string& text);
  static bool parseDNS(const char* domain, char* ip);
  static unsigned getIP4(unsigned handle);
  static unsigned short getPort(unsigned handle);
  static void getLocalIPList(std::vector<std::string>& list);
  static std::string getLocalIP();
  // First IPv4 address of host (stored form, in the socket address).
  static bool lookupIP4(const char* host, in_addr* out);

 protected:
  int fd() const { return static_cast<int>(m_hSocket); }
  int pollFor(short events, int ms, short* revents) const;
  // Whether `events` (or a hang-up or error) come within the wait; a
  // failed wait logs `error` and answers false.
  bool waitReady(short events, int seconds, int microseconds, const char* error) const;

  unsigned m_hSocket;
  SOCK_TYPE m_nSockType;
  bool m_bBlock;

  static std::atomic<int> s_nNetUsers;
};
