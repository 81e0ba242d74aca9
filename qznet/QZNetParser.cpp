#include "qznet/QZNetParser.h"

#include <errno.h>
#include <string.h>

#include <cstdlib>

#include "common/base/time_help.h"
#include "qznet/QZNetLog.h"

using QZNET::QZPacketHeader;

std::atomic<uint32_t> QZNetParser::s_nSendDataSize{0};
std::atomic<uint32_t> QZNetParser::s_nRecvDataSize{0};

QZNetParser* QZNetParser::shareInstance() {
  // Lives until the process ends.
  static QZNetParser* s_pInstance = new QZNetParser();
  return s_pInstance;
}

QZNetParser::QZNetParser()
    : m_pNetCallback(nullptr),
      m_pSendMsg(nullptr),
      m_pRecvMsg(nullptr),
      m_pSendBuffer(nullptr),
      m_pRecvBuffer(nullptr),
      m_bPulse(true),
      m_bCrevasse(false),
      m_bEncrypt(true),
      m_bTrafficLog(true),
      m_nServerAnswerLen(0),
      m_nRecvTaken(0),
      m_nParseStage(0),
      m_nBodyReceived(0),
      m_bMarkerHalf(false),
      m_pHandedPtr(nullptr),
      m_nHandedSize(0),
      m_bHandedOut(false) {
  memset(m_szServerAnswer, 0, sizeof(m_szServerAnswer));
  m_pSendMsg = QZStreamBuffer::alloc_buffer(DEF_MESSAGE_SIZE);
  m_pRecvMsg = QZStreamBuffer::alloc_buffer(DEF_MESSAGE_SIZE);
  m_pSendBuffer = new QZNetCycleBuffer(DEF_SEND_BUFFER_SIZE, &m_SendLock);
  m_pRecvBuffer = new QZNetCycleBuffer(DEF_RECV_BUFFER_SIZE, &m_RecvLock);
  if (!m_pSendMsg || !m_pRecvMsg) {
    qznet_log().error(" ... QZNetParser: no message buffer");
    abort();
  }
}

QZNetParser::~QZNetParser() {
  // The network thread calls into this object: it must end first.
  stop();
  if (m_bHandedOut) clearMsg(RECV_TYPE);
  m_pSendMsg->release();
  m_pRecvMsg->release();
  delete m_pSendBuffer;
  delete m_pRecvBuffer;
  m_pSendBuffer = m_pRecvBuffer = nullptr;
}

void QZNetParser::notifyState() {
  if (m_pNetCallback) m_pNetCallback(this);
}

// ---- sending ---------------------------------------------------------------

bool QZNetParser::pushMsg(QZStreamBuffer* msg) {
  if (!msg) {
    qznet_log().error(" ... QZNetParser push message failure: pMsgBuff is null.");
    return false;
  }
  QZAutoLock push(&m_PushLock);
  unsigned state = m_nCurrNetStatus.load();
  if (state == NET_STATE_LOST || state == NET_STATE_DROPPED) {
    qznet_log().error(" ... QZNetParser push message failure: m_nCurrNetStatus is disconnect.");
    return false;
  }
  if (state < NET_STATE_KEYED) {
    // The send ring is emptied when the handshake starts: the packet would be lost.
    qznet_log().error(" ... QZNetParser push message failure: m_nCurrNetStatus is not connected.");
    return false;
  }
  int n = msg->get_data_size();
  if (n <= 0) return false;
  if (n > DEF_MAX_BODY_SIZE) {
    qznet_log().error(" ... QZNetParser push message failure: body of %d bytes is too large.", n);
    return false;
  }
  const int total = QZPacketHeader::SIZE + n;
  int room;
  {
    QZAutoLock lock(&m_SendLock);
    room = DEF_SEND_BUFFER_SIZE - static_cast<int>(m_pSendBuffer->length());
  }
  if (room < total) {
    qznet_log().error(" ... QZNetParser push message failure: nRes!= nPackSize");
    return false;
  }
  m_pSendMsg->clear();
  QZPacketHeader header;
  if (m_pSendMsg->append(reinterpret_cast<const char*>(header.m_szData), QZPacketHeader::SIZE) !=
          QZPacketHeader::SIZE ||
      m_pSendMsg->append(msg->get_data_ptr(), n) != n) {
    m_pSendMsg->clear();
    qznet_log().error(" ... QZNetParser push message failure: no memory for the packet.");
    return false;
  }
  char* packet = m_pSendMsg->get_dynamic_data_ptr();
  if (m_bEncrypt.load()) framePacket(packet, static_cast<unsigned>(n));
  int written;
  {
    QZAutoLock lock(&m_SendLock);
    written = m_pSendBuffer->write(packet, total);
  }
  m_pSendMsg->clear();
  if (written != total) {
    qznet_log().error(" ... QZNetParser push message failure: nRes!= nPackSize");
    return false;
  }
  wake();  // the network thread sends it now, not after its next time-out
  return true;
}

bool QZNetParser::framePacket(char* packet, unsigned bodyLen) {
  if (!packet || bodyLen > DEF_MAX_BODY_SIZE) return false;
  unsigned char* p = reinterpret_cast<unsigned char*>(packet);
  p[0] = QZPacketHeader::MARKER0;
  p[1] = QZPacketHeader::MARKER1;
  QZNET::put_le16(p + QZPacketHeader::OFF_LENGTH, static_cast<uint16_t>(bodyLen));
  QZNET::put_le16(p + QZPacketHeader::OFF_BODY_CHECK,
                  Encrypt::crc16(p + QZPacketHeader::SIZE, bodyLen));
  QZNET::put_le16(p + QZPacketHeader::OFF_HEADER_CHECK, m_Encrypt.get_check_sum());
  QZNET::put_le16(p + QZPacketHeader::OFF_HEADER_CHECK, Encrypt::crc16(p, QZPacketHeader::SIZE));
  char* checks = packet + QZPacketHeader::OFF_BODY_CHECK;
  m_Encrypt.encode(checks, 4, checks);
  m_Encrypt.increase_check_sum();
  return true;
}

bool QZNetParser::encryptPacket(char* packet, unsigned short total) {
  if (!packet || total < QZPacketHeader::SIZE) return false;
  return framePacket(packet, static_cast<unsigned>(total) - QZPacketHeader::SIZE);
}

bool QZNetParser::sendPulseMsg() {
  QZStreamBuffer* buf = QZStreamBuffer::alloc_buffer(0);
  if (!buf) return false;
  *buf << static_cast<unsigned char>(0xFF) << static_cast<unsigned char>(0x80)
       << static_cast<unsigned int>(get_time_ms());
  pushMsg(buf);
  buf->release();
  return true;
}

// ---- handshake (network thread) ---------------------------------------------

bool QZNetParser::sendSelfSalt() {
  QZAutoLock push(&m_PushLock);
  unsigned char salt[4];
  int written;
  {
    QZAutoLock lock(&m_SendLock);
    m_pSendBuffer->clear();
    m_Encrypt.reset();
    m_Encrypt.set_self_salt(Encrypt::genSalt());
    QZNET::put_le32(salt, m_Encrypt.get_self_salt());
    written = m_pSendBuffer->write(reinterpret_cast<char*>(salt), 4);
  }
  if (written != 4) {
    qznet_log().error(" ... send self salt error.");
    return false;
  }
  return true;
}

bool QZNetParser::sendSessionKey(char* answer) {
  if (!answer) return false;
  m_Encrypt.set_target_salt(QZNET::get_le32(reinterpret_cast<unsigned char*>(answer)));
  // The salts stay out of the log: with them anyone could derive the key.
  qznet_log().debug(" ... server key received, key_crc = %d ", m_Encrypt.get_key_crc());
  unsigned char check[2];
  QZNET::put_le16(check, m_Encrypt.get_key_crc());
  int written;
  {
    QZAutoLock lock(&m_SendLock);
    written = m_pSendBuffer->write(reinterpret_cast<char*>(check), 2);
  }
  if (written != 2) {
    qznet_log().error(" ... send session Key error.");
    return false;
  }
  return true;
}

void QZNetParser::onGetServerKey() {
  // The answer may come in pieces: gather exactly its 16 bytes, so that the
  // first packet byte is never taken for part of it.
  int want = static_cast<int>(sizeof(m_szServerAnswer)) - m_nServerAnswerLen;
  int got =
      m_Sock.recvData(reinterpret_cast<char*>(m_szServerAnswer) + m_nServerAnswerLen, want, 0);
  if (got < 0) {
    qznet_log().error(" ... QZNetParser::onGetServerKey():recv data SOCKET_ERROR.");
    onDisconnected();
    return;
  }
  if (got == 0) return;
  m_nServerAnswerLen += got;
  if (m_nServerAnswerLen < static_cast<int>(sizeof(m_szServerAnswer))) return;
  {
    // The key check goes into the ring before any game packet can.
    QZAutoLock push(&m_PushLock);
    sendSessionKey(reinterpret_cast<char*>(m_szServerAnswer));
    QZTcpClient::onGetServerKey();
  }
  memset(m_szServerAnswer, 0, sizeof(m_szServerAnswer));
  notifyState();
}

// ---- receiving (game thread) --------------------------------------------------

void QZNetParser::resetParse() {
  m_Header = QZPacketHeader();
  m_nParseStage = 0;
  m_nBodyReceived = 0;
  m_bMarkerHalf = false;
  if (!m_bHandedOut) m_pRecvMsg->clear();
}

void QZNetParser::endRecvConnection() {
  // The key of the connection that ends: the new one's handshake resets it.
  RecvBoundary mark;
  {
    QZAutoLock push(&m_PushLock);
    mark.key = m_Encrypt;
  }
  QZAutoLock lock(&m_RecvLock);
  mark.end = m_nRecvTaken + m_pRecvBuffer->length();
  // A connection that brought nothing adds no boundary of its own; the first
  // one always goes in, so that a parse inside a cut packet starts over.
  if (!m_dqRecvBoundaries.empty() && m_dqRecvBoundaries.back().end == mark.end) return;
  m_dqRecvBoundaries.push_back(mark);
}

void QZNetParser::resetRecvSide() {
  QZAutoLock lock(&m_RecvLock);
  m_pRecvBuffer->clear();
  m_dqRecvBoundaries.clear();
  // Where the parse stands now: it starts over at its next step.
  RecvBoundary mark;
  mark.end = m_nRecvTaken;
  m_dqRecvBoundaries.push_back(mark);
}

uint32_t QZNetParser::recvLeft(uint64_t limit) const {
  uint64_t left = m_pRecvBuffer->length();
  if (!m_dqRecvBoundaries.empty() && m_dqRecvBoundaries.front().end - m_nRecvTaken < left)
    left = m_dqRecvBoundaries.front().end - m_nRecvTaken;
  const uint64_t beforeLimit = limit > m_nRecvTaken ? limit - m_nRecvTaken : 0;
  return static_cast<uint32_t>(left < beforeLimit ? left : beforeLimit);
}

int QZNetParser::takeRecv(char* dst, int len) {
  int n = dst ? m_pRecvBuffer->read(dst, len) : m_pRecvBuffer->skip(len);
  if (n > 0) m_nRecvTaken += static_cast<uint64_t>(n);
  return n;
}

bool QZNetParser::crossBoundary() {
  bool crossed = false;
  while (!m_dqRecvBoundaries.empty() && m_dqRecvBoundaries.front().end == m_nRecvTaken) {
    // What is left of the ended connection's last packet is dropped.
    resetParse();
    m_dqRecvBoundaries.pop_front();
    crossed = true;
  }
  return crossed;
}

bool QZNetParser::checkPacket(const Encrypt& connectionKey, char* body, char* header) {
  Encrypt key = connectionKey;
  unsigned char* h = reinterpret_cast<unsigned char*>(header);
  key.decode(header + QZPacketHeader::OFF_BODY_CHECK, 4, header + QZPacketHeader::OFF_BODY_CHECK);
  uint16_t check = QZNET::get_le16(h + QZPacketHeader::OFF_HEADER_CHECK);
  QZNET::put_le16(h + QZPacketHeader::OFF_HEADER_CHECK, QZNET::kRecvFiller);
  if (Encrypt::crc16(h, QZPacketHeader::SIZE) != check) return false;
  unsigned len = QZNET::get_le16(h + QZPacketHeader::OFF_LENGTH);
  return Encrypt::crc16(body, len) == QZNET::get_le16(h + QZPacketHeader::OFF_BODY_CHECK);
}

bool QZNetParser::decryptPacket(char* body, char* header) {
  qznet_log().debug(" ... crevasseBuffer...");
  if (!body || !header) return false;
  // The network thread changes the key under the push lock (a new connection
  // resets it, the server's answer derives it): take it whole from there.
  Encrypt key;
  {
    QZAutoLock push(&m_PushLock);
    key = m_Encrypt;
  }
  return checkPacket(key, body, header);
}

int QZNetParser::parseMsg() {
  return parseUpTo(UINT64_MAX);
}

int QZNetParser::parseUpTo(uint64_t limit) {
  if (m_bHandedOut) return RESULT_ERROR;
  QZAutoLock lock(&m_RecvLock);
  for (;;) {
    crossBoundary();
    if (parseStep(limit) == RESULT_OK) return RESULT_OK;
    // Stopped at the end of an ended connection's bytes: the next one's
    // may follow at once.
    if (m_dqRecvBoundaries.empty() || m_dqRecvBoundaries.front().end != m_nRecvTaken ||
        m_nRecvTaken >= limit)
      return RESULT_ERROR;
  }
}

int QZNetParser::parseStep(uint64_t limit) {
  uint32_t left = recvLeft(limit);
  if (left == 0 && m_nParseStage != 4) return RESULT_ERROR;
  unsigned char* hdr = m_Header.m_szData;

  if (m_nParseStage == 0) {
    // Search the marker byte by byte, so any stray bytes are passed over.
    bool found = false;
    unsigned char b;
    while (left > 0 && takeRecv(reinterpret_cast<char*>(&b), 1) == 1) {
      --left;
      if (m_bMarkerHalf && b == QZPacketHeader::MARKER1) {
        found = true;
        break;
      }
      m_bMarkerHalf = (b == QZPacketHeader::MARKER0);
    }
    if (!found) return RESULT_ERROR;
    m_bMarkerHalf = false;
    m_Header = QZPacketHeader();
    hdr[0] = QZPacketHeader::MARKER0;
    hdr[1] = QZPacketHeader::MARKER1;
    m_nParseStage = 1;
  }
  if (m_nParseStage == 1) {
    if (left < 2) return RESULT_ERROR;
    left -= takeRecv(reinterpret_cast<char*>(hdr + QZPacketHeader::OFF_LENGTH), 2);
    m_nParseStage = 2;
  }
  if (m_nParseStage == 2) {
    if (left < 4) return RESULT_ERROR;
    left -=
        takeRecv(m_bCrevasse.load() ? reinterpret_cast<char*>(hdr + QZPacketHeader::OFF_BODY_CHECK)
                                    : nullptr,
                 4);
    m_nParseStage = 3;
  }
  if (m_nParseStage == 3) {
    if (left < 8) return RESULT_ERROR;
    left -= takeRecv(reinterpret_cast<char*>(hdr + QZPacketHeader::OFF_RESERVED), 8);
    m_nParseStage = 4;
    m_nBodyReceived = 0;
  }
  // Stage 4: the body.
  const int bodyLen = QZNET::get_le16(hdr + QZPacketHeader::OFF_LENGTH);
  if (bodyLen > 0) {
    if (m_pRecvMsg->get_data_size() != 0) m_pRecvMsg->clear();
    if (!m_pRecvMsg->check_append_able(bodyLen)) {
      m_pRecvMsg->clear();
      return RESULT_ERROR;
    }
    int want = bodyLen - m_nBodyReceived;
    if (static_cast<uint32_t>(want) > left) want = static_cast<int>(left);
    int got = want > 0 ? takeRecv(m_pRecvMsg->get_dynamic_data_ptr() + m_nBodyReceived, want) : 0;
    if (got > 0) m_nBodyReceived += got;
    if (m_nBodyReceived < bodyLen) return RESULT_ERROR;
  }
  m_pRecvMsg->set_data_length(bodyLen);
  m_nParseStage = 0;
  m_nBodyReceived = 0;
  if (m_bCrevasse.load()) {
    // A packet of an ended connection is checked with that connection's key.
    char* body = m_pRecvMsg->get_dynamic_data_ptr();
    char* header = reinterpret_cast<char*>(hdr);
    bool ok;
    if (m_dqRecvBoundaries.empty()) {
      ok = decryptPacket(body, header);
    } else {
      qznet_log().debug(" ... crevasseBuffer...");
      ok = checkPacket(m_dqRecvBoundaries.front().key, body, header);
    }
    if (!ok) {
      m_pRecvMsg->clear();
      return RESULT_ERROR;
    }
  }
  return RESULT_OK;
}

uint64_t QZNetParser::receivedMark() {
  QZAutoLock lock(&m_RecvLock);
  return m_nRecvTaken + m_pRecvBuffer->length();
}

QZStreamBuffer* QZNetParser::peekMsg() {
  return peekMsgBefore(UINT64_MAX);
}

QZStreamBuffer* QZNetParser::peekMsgBefore(uint64_t mark) {
  // A message handed out stays untouched until clearMsg gives it back.
  if (m_bHandedOut) return nullptr;
  if (parseUpTo(mark) != RESULT_OK) return nullptr;
  m_pHandedPtr = m_pRecvMsg->get_dynamic_data_ptr();
  m_nHandedSize = m_pRecvMsg->get_buffer_size();
  m_pRecvMsg->set_status(0);
  m_bHandedOut = true;
  return m_pRecvMsg;
}

void QZNetParser::clearMsg(int type) {
  if (type == RECV_TYPE) {
    if (m_bHandedOut) {
      m_pRecvMsg->set_stream(m_pHandedPtr, m_nHandedSize);
      m_pRecvMsg->clear();
      m_pRecvMsg->set_status(1);
      m_bHandedOut = false;
    } else {
      m_pRecvMsg->clear();
    }
  } else if (type == SEND_TYPE) {
    QZAutoLock push(&m_PushLock);
    m_pSendMsg->clear();
  }
}

// ---- network thread -------------------------------------------------------------

void QZNetParser::onConnected() {
  // From state 0 a session starts (the first connect after startup, the
  // owner's cleanup before it): nothing of an earlier one is handed on. Any
  // other state is a reconnect, after which the game still gets what the
  // lost connection brought.
  const bool freshSession = m_nCurrNetStatus.load() == NET_STATE_IDLE;
  QZTcpClient::onConnected();
  if (freshSession)
    resetRecvSide();
  else
    endRecvConnection();
  m_nServerAnswerLen = 0;
  qznet_log().info(" ... connect server ok! ");
  sendSelfSalt();
  notifyState();
}

void QZNetParser::onFinishCheck() {
  QZTcpClient::onFinishCheck();
  notifyState();
}

void QZNetParser::onDisconnected() {
  int e = errno;
  QZTcpClient::onDisconnected();
  qznet_log().info(" ... onDisconnected: error=%d ", e);
  notifyState();
}

void QZNetParser::onHandshakeTimeout() {
  QZTcpClient::onHandshakeTimeout();
  notifyState();
}

void QZNetParser::onError(int code) {
  qznet_log().debug(" ... net error code: %d", code);
  notifyState();
}

void QZNetParser::onSendData() {
  {
    QZAutoLock lock(&m_SendLock);
    if (m_pSendBuffer->empty()) return;
  }
  int n = m_pSendBuffer->send_to(&m_Sock, DEF_BUFFER_SIZE);
  if (n < 0) {
    qznet_log().debug(" ... QZNetParser::onSendData():SOCKET_ERROR");
    onDisconnected();
    return;
  }
  if (m_bTrafficLog.load()) s_nSendDataSize += static_cast<uint32_t>(n);
}

bool QZNetParser::hasDataToSend() {
  QZAutoLock lock(&m_SendLock);
  return !m_pSendBuffer->empty();
}

bool QZNetParser::canReceive() {
  QZAutoLock lock(&m_RecvLock);
  return !m_pRecvBuffer->full();
}

void QZNetParser::onRecvData() {
  int n = m_pRecvBuffer->read_from(&m_Sock, DEF_BUFFER_SIZE);
  if (n < 0) {
    qznet_log().debug(" ... QZNetParser::onRecvData():SOCKET_ERROR");
    onDisconnected();
    return;
  }
  if (m_bTrafficLog.load()) s_nRecvDataSize += static_cast<uint32_t>(n);
}

void QZNetParser::onKeepAlive() {
  if (m_bPulse.load() && m_nCurrNetStatus.load() == NET_STATE_VERIFIED) sendPulseMsg();
  if (m_bTrafficLog.load()) {
    qznet_log().info(" ... QZNetParser network flow : s_nSendDataSize: %lu , s_nRecvDataSize: %lu ",
                     static_cast<unsigned long>(s_nSendDataSize.load()),
                     static_cast<unsigned long>(s_nRecvDataSize.load()));
  }
}

bool QZNetParser::onConnectAgain() {
  // The receive ring keeps the whole packets received before the drop for
  // the game (see endRecvConnection); only what waits to be sent goes.
  {
    QZAutoLock push(&m_PushLock);
    QZAutoLock lock(&m_SendLock);
    m_pSendBuffer->clear();
  }
  return QZTcpClient::onConnectAgain();
}
