// ICMP echo ("ping") of one host from a thread of its own; each reply is
// logged with the time it took. A diagnostic tool: the game does not use it.
#pragma once

#include <netinet/in.h>

#include <atomic>

#include "common/base/QZSingleton.h"
#include "common/base/QZThread.h"
#include "qznet/QZSock.h"

class QZPing : public QZSingleton<QZPing>, public virtual IRunnable {
 public:
  enum {
    HOST_SIZE = 128,
    ECHO_SIZE = 45,  // the echo request: 8-byte ICMP header, a zero, the tick, 32 data bytes
    DATA_SIZE = 32,
    REPLY_SIZE = 321,  // most bytes of a reply that are read
  };

  QZPing();
  virtual ~QZPing();

  void run() override;
  virtual int doPing();

  bool Init();
  void startPing(unsigned count, const char* host);
  void stopPing();
  void Close();
  void setWaitTime(long seconds, long microseconds);
  void setDiffTime(unsigned ms) { m_nInterval = ms; }
  bool createTarget(const char* host);
  int sendEchoRequest();
  int waitForEchoReply();
  // Reads one datagram; the echoed tick of a reply to our last request, or
  // 0 (with *ttl 0) for anything else.
  unsigned recvEchoReply(unsigned handle, sockaddr_in* from, unsigned char* ttl);
  void recordError(const char* what);
  static unsigned short in_checksum(unsigned short* data, int len);

  // The host of the current target ("" when there is none).
  const char* getHost() const { return m_szHost; }
  // Replies to our requests received since the last startPing.
  unsigned getReplyCount() const { return m_nReplies.load(); }
  bool isRunning() const { return m_pPingThread && m_pPingThread->is_alive(); }

 private:
  int waitReadable(int ms);

  char m_szHost[HOST_SIZE];
  long m_nWaitSec;
  long m_nWaitUsec;
  QZSock m_Sock;
  sockaddr_in m_Target;
  unsigned m_nCount;
  unsigned m_nInterval;
  QZThread* m_pPingThread;

  // Identifier and sequence number of the last request sent.
  unsigned short m_wLastId;
  unsigned short m_wLastSeq;
  std::atomic<unsigned> m_nReplies;
};

char* echoMessage(char* text);

// Reachability report; on this platform the network is always usable.
class QZNetState {
 public:
  QZNetState() : m_nState(0), m_nMode(0) {}
  bool isInternetConnected();
  bool isNetworkAlive();
  int getNetState() const { return m_nState; }
  void printState();

 private:
  int m_nState;
  int m_nMode;
};
