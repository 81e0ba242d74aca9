// The game-server connection: handshake, packet framing and the message
// queue between the network thread and the game thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>

#include "common/base/QZAutoLock.h"
#include "common/base/QZStreamBuffer.h"
#include "qznet/Encrypt.h"
#include "qznet/QZNetConfig.h"
#include "qznet/QZNetCycleBuffer.h"
#include "qznet/QZPacketHeader.h"
#include "qznet/QZTcpClient.h"

class QZNetParser : public QZTcpClient {
 public:
  enum {
    DEF_TAG_VALUE = 52462,  // 0xEE, 0xCC read as a little-endian 16-bit number
    DEF_HEADER_CHECK_SUM = QZNET::kRecvFiller,
    DEF_SEND_BUFFER_SIZE = 65536,
    DEF_RECV_BUFFER_SIZE = 65536,
    DEF_BUFFER_SIZE = 4096,
    DEF_MESSAGE_SIZE = 1024,
    DEF_MAX_BODY_SIZE = 65535,
    RESULT_OK = 0,
    RESULT_ERROR = -1,
    RECV_TYPE = 0,
    SEND_TYPE = 1,
  };

  // The one connection of the process, created on first use.
  static QZNetParser* shareInstance();

  QZNetParser();
  ~QZNetParser() override;

  // Game thread (and the keep-alive on the network thread): frames the body
  // and queues the packet. The caller keeps msg.
  bool pushMsg(QZStreamBuffer* msg);
  // Game thread: the next complete message, or null. Give it back with
  // clearMsg(RECV_TYPE) before the next peekMsg.
  QZStreamBuffer* peekMsg();
  // Game thread: the place in the incoming stream up to which bytes have
  // arrived so far, and peekMsg limited to the messages wholly before such
  // a place: a frame takes what arrived before it started and leaves later
  // arrivals to the next one.
  uint64_t receivedMark();
  QZStreamBuffer* peekMsgBefore(uint64_t mark);
  void clearMsg(int type);
  bool sendPulseMsg();
  int parseMsg();

  void enablePulse(bool on) { m_bPulse = on; }
  void enableCrevasse(bool on) { m_bCrevasse = on; }
  void enableEncypt(bool on) { m_bEncrypt = on; }
  void enableTrafficLog(bool on) { m_bTrafficLog = on; }

  bool encryptPacket(char* packet, unsigned short total);
  bool decryptPacket(char* body, char* header);
  bool sendSelfSalt();
  bool sendSessionKey(char* answer);

  static uint32_t getSendDataSize() { return s_nSendDataSize.load(); }
  static uint32_t getRecvDataSize() { return s_nRecvDataSize.load(); }

  // State callback, called on the network thread with the parser.
  int (*m_pNetCallback)(void*);

 protected:
  void onConnected() override;
  void onGetServerKey() override;
  void onFinishCheck() override;
  void onDisconnected() override;
  void onSendData() override;
  void onRecvData() override;
  void onKeepAlive() override;
  void onError(int code) override;
  bool onConnectAgain() override;
  void onHandshakeTimeout() override;
  bool hasDataToSend() override;
  bool canReceive() override;

  void notifyState();
  // Frames the packet at `packet` whose body of bodyLen bytes follows the header.
  bool framePacket(char* packet, unsigned bodyLen);
  // A reconnect (network thread): the whole packets the lost connection
  // left in the receive ring are still parsed, with its key, before
  // anything of the new one; its cut last packet is dropped.
  void endRecvConnection();
  // Everything received so far is dropped, and the parse starts over.
  void resetRecvSide();
  void resetParse();
  // The parse over the receive ring, under m_RecvLock (game thread).
  int parseUpTo(uint64_t limit);
  int parseStep(uint64_t limit);
  uint32_t recvLeft(uint64_t limit) const;
  int takeRecv(char* dst, int len);
  bool crossBoundary();
  static bool checkPacket(const Encrypt& key, char* body, char* header);

  QZStreamBuffer* m_pSendMsg;
  QZStreamBuffer* m_pRecvMsg;
  QZNetCycleBuffer* m_pSendBuffer;
  QZNetCycleBuffer* m_pRecvBuffer;
  Encrypt m_Encrypt;
  std::atomic<bool> m_bPulse;
  std::atomic<bool> m_bCrevasse;
  std::atomic<bool> m_bEncrypt;
  std::atomic<bool> m_bTrafficLog;

  QZMutex m_SendLock;  // the send ring
  QZMutex m_RecvLock;  // the receive ring and its generation
  // Pushes, and the handshake's changes to the key and the send ring; the
  // incoming check takes the key under it too.
  QZMutex m_PushLock;

  // The server's 16-byte answer, gathered across receives (network thread).
  unsigned char m_szServerAnswer[16];
  int m_nServerAnswerLen;

  // Where the bytes of an ended connection end in the incoming stream,
  // counted like m_nRecvTaken, and the key they were sent under.
  struct RecvBoundary {
    uint64_t end;
    Encrypt key;
  };
  // Guarded by m_RecvLock: the connections that ended with bytes still in
  // the ring, oldest first, and the bytes the parse took from the ring.
  std::deque<RecvBoundary> m_dqRecvBoundaries;
  uint64_t m_nRecvTaken;

  // Parse state (game thread).
  QZNET::QZPacketHeader m_Header;
  int m_nParseStage;
  int m_nBodyReceived;
  bool m_bMarkerHalf;  // the last byte searched was 0xEE

  // Hand-over state (game thread).
  char* m_pHandedPtr;
  int m_nHandedSize;
  bool m_bHandedOut;

  static std::atomic<uint32_t> s_nSendDataSize;
  static std::atomic<uint32_t> s_nRecvDataSize;
};
