// The game-server connection: handshake, packet framing and the message
// queue between the network thread and the game thread.
#pragma once

#include <atomic>
#include <cstdint>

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
  // A new connection starts: fresh receive ring, and the parse starts over.
  void resetRecvSide();
  void resetParse();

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

  // Connections seen by the receive ring (guarded by m_RecvLock).
  unsigned m_nRecvGeneration;

  // Parse state (game thread).
  QZNET::QZPacketHeader m_Header;
  int m_nParseStage;
  int m_nBodyReceived;
  bool m_bMarkerHalf;  // the last byte searched was 0xEE
  unsigned m_nParseGeneration;

  // Hand-over state (game thread).
  char* m_pHandedPtr;
  int m_nHandedSize;
  bool m_bHandedOut;

  static std::atomic<uint32_t> s_nSendDataSize;
  static std::atomic<uint32_t> s_nRecvDataSize;
};
